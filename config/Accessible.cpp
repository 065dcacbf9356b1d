#include "config/Accessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace a11y {
namespace {

class DescribedInterface : public QAccessibleWidget {
  public:
    DescribedInterface(QWidget* widget, Described* described)
        : QAccessibleWidget(widget, described->accessibleRole()), described_(described) {}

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

// Qt asks once for each class of the object's chain, most derived first: only the most
// derived answers, so a class further up keeps its usual interface for other widgets.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (className != QLatin1String(object->metaObject()->className())) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (auto* described = dynamic_cast<Described*>(widget))
        return new DescribedInterface(widget, described);
    // A window built on a plain QWidget would be an anonymous client area.
    if (widget->isWindow() && object->metaObject()->superClass() == &QWidget::staticMetaObject)
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

}  // namespace

void InstallFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

void NotifyValueChanged(QWidget* widget, const QString& value, bool checkedChanged) {
    QAccessibleValueChangeEvent valueEvent(widget, value);
    QAccessible::updateAccessibility(&valueEvent);
    if (checkedChanged) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent stateEvent(widget, changed);
        QAccessible::updateAccessibility(&stateEvent);
    }
}

}  // namespace a11y
