/*
 * Implements the small widgets of the process picture. PicturePanel paints a bevelled colour block
 * and passes its colour through the stateOf callback to get the ElementState that assistive
 * technology reads. Once made a push button, it turns Space and accessible actions into the same
 * pressed and released signals that a mouse button gives every panel. MakeFrameSheet turns each
 * frame's corner colour transparent so that PictureAnimation can show one shared still by its
 * number. PictureText reports only real text changes, and PictureValueLabel keeps its right edge
 * fixed while it narrows its font to the room on its left.
 */
#include "monitor/PictureWidgets.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "config/Fonts.h"
#include "resources/picture/PictureLayout.h"

namespace picture {

namespace {
constexpr const char* kPressAction = "Press";
}

PicturePanel::PicturePanel(const QString& name, QWidget* parent) : QWidget(parent) {
    a11y::InstallFactory();
    setObjectName(name);
    setFont(config::PixelFont("MS Sans Serif", 11));
    // KeyHold marks Space going down and coming up; both set keyHeld_ and emit the same signals as
    // the mouse, so listeners cannot tell the two apart.
    connect(&spaceHold_, &config::KeyHold::started, this, [this] {
        setHeld(keyHeld_, true);
        emit pressed();
    });
    connect(&spaceHold_, &config::KeyHold::ended, this, [this] {
        setHeld(keyHeld_, false);
        emit released();
    });
}

void PicturePanel::setColor(const QColor& colour) {
    // An unchanged colour returns here, with no repaint and no notification.
    if (colour_ == colour) return;
    // The state is taken before and after because stateOf_ maps colours to meanings: two colours
    // with one meaning change nothing for assistive technology.
    const ElementState before = state();
    colour_ = colour;
    update();
    const ElementState after = state();
    // A push button tells pressed, not checked.
    if (after != before)
        a11y::NotifyShownChanged(this, !pushButton_ && after.active != before.active);
}

void PicturePanel::describe(const QString& accessibleName, StateOf stateOf) {
    setAccessibleName(accessibleName);
    stateOf_ = std::move(stateOf);
}

void PicturePanel::makePushButton(const QString& description) {
    pushButton_ = true;
    setAccessibleDescription(description);
    // Tab reaches it; a click does not take the focus, so the mouse sees no change.
    setFocusPolicy(Qt::TabFocus);
}

// Until describe() is called, every colour reads as a default ElementState.
ElementState PicturePanel::state() const {
    return stateOf_ ? stateOf_(colour_) : ElementState{};
}

QAccessible::Role PicturePanel::accessibleRole() const {
    return pushButton_ ? QAccessible::Button : QAccessible::StaticText;
}

QString PicturePanel::accessibleValue() const {
    return state().text;
}

void PicturePanel::addAccessibleState(QAccessible::State& s) const {
    if (pushButton_)
        s.pressed = isHeld();
    else
        s.checked = state().active;
}

QStringList PicturePanel::accessibleActions() const {
    if (!pushButton_) return {};
    return {kPressAction};
}

// A press from assistive technology is a short push: pressed, then released.
void PicturePanel::doAccessibleAction(const QString& name) {
    if (!pushButton_ || name != kPressAction) return;
    emit pressed();
    emit released();
}

// Held is the OR of the mouse and key flags, and the pressed notification goes out only when that
// OR flips. For example, a mouse press while Space is already held sets mouseHeld_, but isHeld()
// stays true, so nothing is sent.
void PicturePanel::setHeld(bool& which, bool held) {
    const bool before = isHeld();
    which = held;
    if (isHeld() == before) return;
    QAccessible::State changed;
    changed.pressed = true;
    a11y::NotifyStateChanged(this, changed);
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
    // The -3 offsets the pixel that drawRect's outline adds past right() and bottom(). On a
    // 40-pixel-wide panel, right() is 39 and is adjusted to 36, and the outline reaches 37, two
    // pixels inside like the left side.
    if (hasFocus()) {
        // With no caption colour set, the focus frame falls back to black.
        p.setPen(QPen(textColour_.isValid() ? textColour_ : Qt::black, 1, Qt::DotLine));
        p.drawRect(r.adjusted(2, 2, -3, -3));
    }
}

// Any mouse button presses and releases the panel (the alarm light resets on any button).
void PicturePanel::mousePressEvent(QMouseEvent* event) {
    // No pushButton_ check is made here, so a click on any panel emits pressed and released.
    event->accept();
    setHeld(mouseHeld_, true);
    emit pressed();
}

void PicturePanel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    setHeld(mouseHeld_, false);
    emit released();
}

// Space held is the mouse button held: one press when it goes down, one release when it
// comes up; the key's repeat adds nothing, whether or not its events say they repeat.
void PicturePanel::keyPressEvent(QKeyEvent* event) {
    // Other keys, and any panel that is not a push button, get QWidget's default handling.
    if (!pushButton_ || event->key() != Qt::Key_Space) return QWidget::keyPressEvent(event);
    event->accept();
    spaceHold_.press(*event);
}

void PicturePanel::keyReleaseEvent(QKeyEvent* event) {
    if (!pushButton_ || event->key() != Qt::Key_Space) return QWidget::keyReleaseEvent(event);
    event->accept();
    spaceHold_.release(*event);
}

void PicturePanel::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

// Focus that leaves while Space is held would lose the key's release: the push ends here.
void PicturePanel::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
    // A hold that cancel() reports as ended gets its release here, so each pressed still has a
    // released.
    if (spaceHold_.cancel()) {
        setHeld(keyHeld_, false);
        emit released();
    }
}

FrameSheet MakeFrameSheet(const std::vector<QImage>& frames) {
    auto sheet = std::make_shared<std::vector<QImage>>();
    for (const QImage& frame : frames) {
        // ARGB32 makes every pixel one QRgb, which lets scanLine be read as a QRgb row. Pixel
        // (0,0) is taken as the background, and each pixel equal to it becomes 0, which is fully
        // transparent.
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

PictureAnimation::PictureAnimation(const QString& name, Anim kind, QWidget* parent)
    : QWidget(parent), kind_(kind) {
    a11y::InstallFactory();
    setObjectName(name);
    setAccessibleName(AnimationName(kind));
}

void PictureAnimation::setSheet(FrameSheet sheet) {
    sheet_ = std::move(sheet);
    // Clearing image_ makes the next showFrame see a changed image and repaint from the new sheet.
    image_ = QImage();
    update();
}

bool PictureAnimation::showFrame(int number) {
    // The state depends on kind_ and the frame number alone, so it is announced even when no still
    // exists.
    const ElementState before = state();
    frame_ = number;
    const ElementState after = state();
    if (after != before) a11y::NotifyShownChanged(this, after.active != before.active);
    // Frames count from 1: number 3 picks index 2. A number of 0 or less, or one past the sheet's
    // size, gives a null image and false.
    const bool have = sheet_ && number >= 1 && number <= int(sheet_->size());
    QImage next = have ? (*sheet_)[size_t(number - 1)] : QImage();
    // The same shared still keeps its cacheKey, so showing the frame again skips the repaint.
    if (next.cacheKey() != image_.cacheKey()) {
        image_ = next;
        update();
    }
    return have;
}

void PictureAnimation::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    // A still drawn at twice the size takes the room of one of normal size; between 100 and
    // 200 % it is shrunk smoothly.
    if (image_.devicePixelRatio() > 1) p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 64-pixel-wide still at ratio 2 takes 32 logical pixels; it is centred by (width() - 32) /
    // 2 and set at the top.
    const int shownWidth = qRound(image_.deviceIndependentSize().width());
    p.drawImage((width() - shownWidth) / 2, 0, image_);
}

PictureText::PictureText(const QString& name, const char* unit, QWidget* parent)
    : QLabel(parent), unit_(unit) {
    a11y::InstallFactory();
    setObjectName(name);
}

void PictureText::setShownText(const QString& shown) {
    // Unchanged text returns before any notification.
    if (shown == text()) return;
    setText(shown);
    a11y::NotifyShownChanged(this);
}

QString PictureText::accessibleValue() const {
    // A label made with a null unit, like the status label, reads as its bare text.
    return unit_ ? ValueState(text(), unit_) : text();
}

PictureValueLabel::PictureValueLabel(const QString& name, const char* unit, int rightEdge, int top,
                                     QWidget* parent)
    : PictureText(name, unit, parent), rightEdge_(rightEdge) {
    baseFont_ = config::PixelFont("MS Sans Serif", 11, true);
    setFont(baseFont_);
    setAlignment(Qt::AlignRight | Qt::AlignTop);
    move(rightEdge, top);
}

void PictureValueLabel::setValueText(const QString& text) {
    setShownText(text);
    // The font is fitted from baseFont_ each time, so a shorter text gets the full size back. With
    // a right edge of 200 and a limit of 150, the room is 49 pixels.
    const QFont font = config::FittingFont(baseFont_, text, rightEdge_ - leftLimit_ - 1);
    if (font != this->font()) setFont(font);
    // The width is the text's advance plus 1 and x is rightEdge_ minus that width. A text 30
    // pixels wide at a right edge of 200 gets x 169 and width 31.
    const int w = fontMetrics().horizontalAdvance(text) + 1;
    setGeometry(rightEdge_ - w, y(), w, fontMetrics().height());
}

}  // namespace picture
