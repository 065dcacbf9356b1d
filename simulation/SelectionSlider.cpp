#include "simulation/SelectionSlider.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

SelectionSlider::SelectionSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void SelectionSlider::setSelection(int start, int end) {
    selStart_ = start;
    selEnd_ = end;
    update();
}

QRect SelectionSlider::selectionRect() const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    const int span = groove.width() - handle.width();
    if (span <= 0) return {};
    const int low = std::clamp(std::min(selStart_, selEnd_), minimum(), maximum());
    const int high = std::clamp(std::max(selStart_, selEnd_), minimum(), maximum());
    const int centre = handle.width() / 2 + groove.x();
    const int left = centre + QStyle::sliderPositionFromValue(minimum(), maximum(), low, span);
    const int right = centre + QStyle::sliderPositionFromValue(minimum(), maximum(), high, span);
    const int height = std::max(3, groove.height() / 2);
    return QRect(left, groove.center().y() - height / 2, right - left, height);
}

void SelectionSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);

    // Track and tick marks first, then the band, then the thumb on top of it.
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &painter, this);

    const QRect band = selectionRect();
    if (band.width() > 0) {
        const QColor colour = palette().color(QPalette::Highlight);
        painter.fillRect(band, colour);
        // Small marks under the ends, as on a track bar with a selection range.
        painter.setPen(colour.darker(130));
        const int y = band.bottom() + 3;
        painter.drawLine(band.left(), band.top() - 3, band.left(), y);
        painter.drawLine(band.right(), band.top() - 3, band.right(), y);
    }

    opt.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &painter, this);
}
