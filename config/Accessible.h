// What assistive technology (screen readers, UI automation) learns about the station's own
// widgets: a widget that draws its state itself tells its role, its state in words and
// the actions it offers; the station's plain top-level windows are announced as windows.
#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>

class QWidget;

namespace a11y {

// Implemented by a widget that shows a state assistive technology cannot see by itself
// (a colour, a frame of the clip). The name comes from the widget's accessibleName().
class Described {
  public:
    virtual ~Described() = default;
    virtual QAccessible::Role accessibleRole() const = 0;
    // What the element shows, in words ("alarm", "running", "23.5 °C").
    virtual QString accessibleValue() const = 0;
    // Adds what the element's look says to the widget's own state (checked, pressed).
    virtual void addAccessibleState(QAccessible::State& state) const { (void)state; }
    // Actions beyond focusing ("Press", "Toggle"), run by doAccessibleAction.
    virtual QStringList accessibleActions() const { return {}; }
    virtual void doAccessibleAction(const QString& name) { (void)name; }
};

// Installs, once per process, the factory that gives Described widgets and the station's
// plain top-level windows their interface. Every window calls it before it builds itself.
void InstallFactory();

// Tells assistive technology that what a widget shows changed: its value text, and its
// checked state when `checkedChanged`.
void NotifyValueChanged(QWidget* widget, const QString& value, bool checkedChanged = false);
// Tells assistive technology that the given states of a widget changed.
void NotifyStateChanged(QWidget* widget, QAccessible::State changed);

// Qt hands events on only while a screen reader listens; an observer (tests) sees every
// event these functions send, listening or not. Null removes it.
using EventObserver = void (*)(QAccessibleEvent* event);
void SetEventObserver(EventObserver observer);

}  // namespace a11y
