// What assistive technology (screen readers, UI automation) learns about the station's own
// widgets: a widget that draws its state itself tells its role, its state in words and
// the actions it offers; the station's plain top-level windows are announced as windows.
//
// A screen reader on the Linux desktop hears the accessibility bus, which carries an
// element's name, role and a fixed set of states, but not the value text of an element
// without a number range. So a live element's name carries what it shows ("Heater: on",
// "Water temperature in reaction tank: 27.3 °C"), and its changes are sent as name changes.
#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace a11y {

// Implemented by a widget that shows a state assistive technology cannot see by itself
// (a colour, a frame of the clip). The name comes from the widget's accessibleName().
class Described {
  public:
    virtual ~Described() = default;
    virtual QAccessible::Role accessibleRole() const = 0;
    // What the element shows, in words ("alarm", "running", "23.5 °C").
    virtual QString accessibleValue() const = 0;
    // Whether the name carries the value. False where a state the bus carries says it all
    // (a check box's checked state).
    virtual bool valueInName() const { return true; }
    // Adds what the element's look says to the widget's own state (checked, pressed).
    virtual void addAccessibleState(QAccessible::State& state) const { (void)state; }
    // Actions beyond focusing ("Press", "Toggle"), run by doAccessibleAction.
    virtual QStringList accessibleActions() const { return {}; }
    virtual void doAccessibleAction(const QString& name) { (void)name; }
};

// The name of a live element: its own name and what it shows, "Heater: on"; either alone
// when the other is empty.
QString NameWithValue(const QString& name, const QString& value);

// Installs, once per process, the factory that gives Described widgets and the station's
// plain top-level windows their interface. Every window calls it before it builds itself.
void InstallFactory();

// Tells assistive technology that what a Described widget shows changed: its name, where
// the name carries the value, and its checked state when `checkedChanged`.
void NotifyShownChanged(QWidget* widget, bool checkedChanged = false);
// Tells assistive technology that the given states of a widget changed.
void NotifyStateChanged(QWidget* widget, QAccessible::State changed);

// A notification a screen reader speaks as it comes ("Emergency stop: alarm"), without the
// focus moving: an element without size, named by the message, that shows itself anew for
// each message. Its parent's window must be shown for the message to be heard.
class Notice : public QWidget {
    Q_OBJECT
  public:
    explicit Notice(QWidget* parent);
    // The notification's name is the message; the last one stays until the next.
    void announce(const QString& message);
    QString message() const { return message_; }

  private:
    QString message_;
};

// Qt hands events on only while a screen reader listens; an observer (tests) sees every
// event these functions send, listening or not. Null removes it.
using EventObserver = void (*)(QAccessibleEvent* event);
void SetEventObserver(EventObserver observer);

}  // namespace a11y
