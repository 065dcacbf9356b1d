#include "monitor/PictureWidgets.h"

#include <QMouseEvent>
#include <QPainter>

#include "config/Fonts.h"
#include "resources/picture/PictureLayout.h"

namespace picture {

PicturePanel::PicturePanel(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    setFont(config::PixelFont("MS Sans Serif", 11));
}

void PicturePanel::setColor(const QColor& colour) {
    if (colour_ == colour) return;
    colour_ = colour;
    update();
}

void PicturePanel::setCaption(const QString& caption, const QColor& textColour) {
    caption_ = caption;
    textColour_ = textColour;
    update();
}

void PicturePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, colour_);
    // One-pixel raised bevel.
    p.setPen(colour_.lighter(160));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(colour_.darker(170));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    if (!caption_.isEmpty()) {
        p.setPen(textColour_);
        p.drawText(r, Qt::AlignCenter, caption_);
    }
}

// Any mouse button presses and releases the panel (the alarm light resets on any button).
void PicturePanel::mousePressEvent(QMouseEvent* event) {
    event->accept();
    emit pressed();
}

void PicturePanel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    emit released();
}

FrameSheet MakeFrameSheet(const std::vector<QImage>& frames) {
    auto sheet = std::make_shared<std::vector<QImage>>();
    for (const QImage& frame : frames) {
        QImage keyed = frame.convertToFormat(QImage::Format_ARGB32);
        const QRgb background = keyed.pixel(0, 0);
        for (int y = 0; y < keyed.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
            for (int x = 0; x < keyed.width(); ++x)
                if (row[x] == background) row[x] = 0;
        }
        sheet->push_back(keyed);
    }
    return sheet;
}

PictureAnimation::PictureAnimation(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
}

void PictureAnimation::setSheet(FrameSheet sheet) {
    sheet_ = std::move(sheet);
    image_ = QImage();
    update();
}

bool PictureAnimation::showFrame(int number) {
    frame_ = number;
    const bool have = sheet_ && number >= 1 && number <= int(sheet_->size());
    QImage next = have ? (*sheet_)[size_t(number - 1)] : QImage();
    if (next.cacheKey() != image_.cacheKey()) {
        image_ = next;
        update();
    }
    return have;
}

void PictureAnimation::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.drawImage((width() - image_.width()) / 2, 0, image_);
}

PictureValueLabel::PictureValueLabel(const QString& name, int rightEdge, int top, QWidget* parent)
    : QLabel(parent), rightEdge_(rightEdge) {
    setObjectName(name);
    setFont(config::PixelFont("MS Sans Serif", 11, true));
    setAlignment(Qt::AlignRight | Qt::AlignTop);
    move(rightEdge, top);
}

void PictureValueLabel::setValueText(const QString& text) {
    setText(text);
    const int w = fontMetrics().horizontalAdvance(text) + 1;
    setGeometry(rightEdge_ - w, y(), w, fontMetrics().height());
}

}  // namespace picture
