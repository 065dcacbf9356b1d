#include "simulation/ClickPanel.h"

#include <QMouseEvent>

#include "config/Palette.h"

ClickPanel::ClickPanel(const QString& caption, const QString& hint, QWidget* parent)
    : QLabel(caption, parent) {
    setToolTip(hint);
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    // Until the first read the panel has the colour of a plain button.
    setColour(palette().color(QPalette::Button));
}

void ClickPanel::setColour(const QColor& colour) {
    config::FillBackground(this, colour);
}

QColor ClickPanel::colour() const {
    return palette().color(QPalette::Window);
}

void ClickPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
    QLabel::mousePressEvent(event);
}

void ClickPanel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click) emit clicked();
}
