#include "config/Accessible.h"

#include <QAccessibleWidget>
#include <QDateTimeEdit>
#include <QWidget>

namespace a11y {
namespace {

class DescribedInterface : public QAccessibleWidget {
  public:
    DescribedInterface(QWidget* widget, Described* described)
        : QAccessibleWidget(widget, described->accessibleRole()), described_(described) {}

    // Asked each time: an interface may be made (by an event) before the widget is done.
    QAccessible::Role role() const override { return described_->accessibleRole(); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return described_->accessibleValue();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        described_->addAccessibleState(s);
        return s;
    }
    QStringList actionNames() const override {
        return described_->accessibleActions() + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (described_->accessibleActions().contains(name))
            described_->doAccessibleAction(name);
        else
            QAccessibleWidget::doAction(name);
    }

  private:
    Described* described_;
};

// A time editor read as a spin box whose value is the time it shows ("14:30"); the
// toolkit's own answer would be a number range of [0, 0].
class TimeEditInterface : public QAccessibleWidget {
  public:
    explicit TimeEditInterface(QDateTimeEdit* edit)
        : QAccessibleWidget(edit, QAccessible::SpinBox), edit_(edit) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return edit_->text();
        return QAccessibleWidget::text(t);
    }

  private:
    QDateTimeEdit* edit_;
};

// Qt asks once for each class of the object's chain, most derived first: only the most
// derived answers, so a class further up keeps its usual interface for other widgets.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (className != QLatin1String(object->metaObject()->className())) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (auto* described = dynamic_cast<Described*>(widget))
        return new DescribedInterface(widget, described);
    if (auto* edit = qobject_cast<QDateTimeEdit*>(widget)) return new TimeEditInterface(edit);
    // A window built on a plain QWidget would be an anonymous client area.
    if (widget->isWindow() && object->metaObject()->superClass() == &QWidget::staticMetaObject)
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

EventObserver gObserver = nullptr;

void Send(QAccessibleEvent* event) {
    if (gObserver) gObserver(event);
    QAccessible::updateAccessibility(event);
}

}  // namespace

void SetEventObserver(EventObserver observer) {
    gObserver = observer;
}

void InstallFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

void NotifyValueChanged(QWidget* widget, const QString& value, bool checkedChanged) {
    QAccessibleValueChangeEvent valueEvent(widget, value);
    Send(&valueEvent);
    if (checkedChanged) {
        QAccessible::State changed;
        changed.checked = true;
        NotifyStateChanged(widget, changed);
    }
}

void NotifyStateChanged(QWidget* widget, QAccessible::State changed) {
    QAccessibleStateChangeEvent event(widget, changed);
    Send(&event);
}

}  // namespace a11y
