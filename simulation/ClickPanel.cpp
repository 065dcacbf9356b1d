#include "simulation/ClickPanel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "config/Palette.h"
#include "simulation/SimText.h"

namespace {
constexpr const char* kToggleAction = "Toggle";
}

ClickPanel::ClickPanel(const QString& caption, const QString& hint, QWidget* parent)
    : QLabel(caption, parent) {
    a11y::InstallFactory();
    setAccessibleName(caption.trimmed());
    setToolTip(hint);
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    // Tab reaches it; a click does not take the focus, so the mouse sees no change.
    setFocusPolicy(Qt::TabFocus);
    // Until the first read the panel has the colour of a plain button.
    setColour(palette().color(QPalette::Button));
    connect(&spaceHold_, &config::KeyHold::ended, this, &ClickPanel::clicked);
}

void ClickPanel::setColour(const QColor& colour) {
    const QString before = accessibleValue();
    config::FillBackground(this, colour);
    const QString after = accessibleValue();
    if (after != before) a11y::NotifyShownChanged(this, true);
}

QColor ClickPanel::colour() const {
    return palette().color(QPalette::Window);
}

QString ClickPanel::accessibleValue() const {
    return sim::PanelStateText(colour());
}

void ClickPanel::addAccessibleState(QAccessible::State& state) const {
    state.checkable = true;
    state.checked = colour() == sim::kFlagSetColour;
    // Before the first read the flag is neither.
    state.checkStateMixed = !state.checked && colour() != sim::kFlagClearColour;
}

QStringList ClickPanel::accessibleActions() const {
    return {kToggleAction};
}

void ClickPanel::doAccessibleAction(const QString& name) {
    if (name == kToggleAction) emit clicked();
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

// Space clicks as a button does: on its release, once however long it was held and
// whatever its key repeat sends.
void ClickPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space) return QLabel::keyPressEvent(event);
    event->accept();
    spaceHold_.press(*event);
}

void ClickPanel::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space) return QLabel::keyReleaseEvent(event);
    event->accept();
    spaceHold_.release(*event);
}

// As a button, a panel that loses the focus while Space is down is not clicked.
void ClickPanel::focusOutEvent(QFocusEvent* event) {
    spaceHold_.cancel();
    QLabel::focusOutEvent(event);
}

void ClickPanel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    p.drawRect(rect().adjusted(2, 2, -3, -3));
}
