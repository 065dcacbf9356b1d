/*
 * Draws a horizontal slider with a flat channel of its own and highlights a band between two
 * stored values. The style then draws its tick marks and handle on top. setSelection stores the
 * two ends and repaints. paintEvent fills the track from channelRect and the band from
 * selectionRect, which maps the ends to pixels with a half-handle offset added to the style's
 * slider position.
 */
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

namespace {
constexpr int kChannelHeight = 6;
}

QRect SelectionSlider::channelRect() const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    // The channel is 6 pixels high, centred on the style's groove and set one pixel lower.
    return QRect(groove.left(), groove.center().y() - kChannelHeight / 2 + 1, groove.width(),
                 kChannelHeight);
}

QRect SelectionSlider::selectionRect() const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = channelRect();
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    // The span is the distance the handle's left edge can travel. For example, a 161-pixel channel
    // and an 11-pixel handle give 150.
    const int span = groove.width() - handle.width();
    if (span <= 0) return {};
    // The ends are sorted and clamped, so out-of-range or reversed values still give a band inside
    // the track. With a range of 0..100 and a span of 150, the value 10 lies 15 pixels past the
    // centre offset.
    const int low = std::clamp(std::min(selStart_, selEnd_), minimum(), maximum());
    const int high = std::clamp(std::max(selStart_, selEnd_), minimum(), maximum());
    const int centre = handle.width() / 2 + groove.x();
    const int left = centre + QStyle::sliderPositionFromValue(minimum(), maximum(), low, span);
    const int right = centre + QStyle::sliderPositionFromValue(minimum(), maximum(), high, span);
    // The band sits one pixel inside the channel's top and bottom border.
    return QRect(left, groove.top() + 1, right - left, groove.height() - 2);
}

void SelectionSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);

    // A plain sunken channel rather than the style's groove, which some styles fill up to
    // the thumb: only the selection band is coloured in this track.
    const QRect channel = channelRect();
    painter.fillRect(channel, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(channel.adjusted(0, 0, -1, -1));

    const QRect band = selectionRect();
    // Equal ends give a zero-width band, so neither the fill nor the end marks are drawn.
    if (band.width() > 0) {
        const QColor colour = palette().color(QPalette::Highlight);
        painter.fillRect(band, colour);
        // Marks at both ends, as a track bar shows its selection range.
        painter.setPen(colour.darker(130));
        painter.drawLine(band.left(), channel.top() - 4, band.left(), channel.top() - 1);
        painter.drawLine(band.right(), channel.top() - 4, band.right(), channel.top() - 1);
    }

    // The groove is left out here so that the style does not paint over the channel and the band.
    opt.subControls = QStyle::SC_SliderTickmarks | QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &painter, this);
}
