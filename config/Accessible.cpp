#include "config/Accessible.h"

#include <QAccessibleWidget>
#include <QDateTimeEdit>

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
        if (t == QAccessible::Name && described_->valueInName())
            return NameWithValue(QAccessibleWidget::text(t), described_->accessibleValue());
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

class NoticeInterface : public QAccessibleWidget {
  public:
    explicit NoticeInterface(Notice* notice)
        : QAccessibleWidget(notice, QAccessible::Notification), notice_(notice) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return notice_->message();
        return QAccessibleWidget::text(t);
    }

  private:
    Notice* notice_;
};

// Qt asks for each class of the object's chain, most derived first, every factory in turn,
// and takes the first answer. Described widgets and time editors are answered at their own
// class. A window is answered only when Qt asks at QWidget itself, that is when no class
// further down had an interface of its own: a popup menu keeps its menu and its items.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String(object->metaObject()->className())) {
        if (auto* described = dynamic_cast<Described*>(widget))
            return new DescribedInterface(widget, described);
        if (auto* edit = qobject_cast<QDateTimeEdit*>(widget)) return new TimeEditInterface(edit);
        if (auto* notice = qobject_cast<Notice*>(widget)) return new NoticeInterface(notice);
    }
    // A window built on a plain QWidget would be an anonymous client area.
    if (className == QLatin1String(QWidget::staticMetaObject.className()) && widget->isWindow())
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

EventObserver gObserver = nullptr;

void Send(QAccessibleEvent* event) {
    if (gObserver) gObserver(event);
    QAccessible::updateAccessibility(event);
}

}  // namespace

QString NameWithValue(const QString& name, const QString& value) {
    if (value.isEmpty()) return name;
    if (name.isEmpty()) return value;
    return name + QStringLiteral(": ") + value;
}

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

void NotifyShownChanged(QWidget* widget, bool checkedChanged) {
    auto* described = dynamic_cast<Described*>(widget);
    // A value change without a number range is dropped by the bus (and logged each time):
    // the name that carries the value is what changed.
    if (described && described->valueInName()) {
        QAccessibleEvent nameEvent(widget, QAccessible::NameChanged);
        Send(&nameEvent);
    }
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

Notice::Notice(QWidget* parent) : QWidget(parent) {
    InstallFactory();
    setObjectName("Notice");
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// A screen reader speaks a notification when it starts showing: the element stays on
// screen (it has no size) and tells that it was hidden and is shown again.
void Notice::announce(const QString& message) {
    message_ = message;
    QAccessibleEvent named(this, QAccessible::NameChanged);
    Send(&named);
    QAccessibleEvent hidden(this, QAccessible::ObjectHide);
    Send(&hidden);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    Send(&shown);
}

}  // namespace a11y
