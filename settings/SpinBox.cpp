#include "settings/SpinBox.h"

#include <limits>

#include <QLineEdit>

#include "settings/SpinRules.h"

SpinBox::SpinBox(int32_t minimum, int32_t maximum, int32_t step, int maxChars, QWidget* parent)
    : QAbstractSpinBox(parent),
      minimum_(minimum),
      maximum_(maximum),
      step_(step),
      maxChars_(maxChars) {
    setAccelerated(false);
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        acceptedText_ = text;
        update();  // the arrows follow the value
    });
    setValue(minimum);
}

void SpinBox::setValue(int64_t value) {
    setBoxText(QString::number(spin::Clamp(value, minimum_, maximum_)));
}

int32_t SpinBox::value() const {
    return spin::Take(boxText(), minimum_, maximum_);
}

QString SpinBox::boxText() const {
    return lineEdit()->text();
}

void SpinBox::setBoxText(const QString& text) {
    systemEdit_ = true;
    lineEdit()->setText(text);
    systemEdit_ = false;
    acceptedText_ = lineEdit()->text();
}

void SpinBox::stepBy(int steps) {
    if (isReadOnly()) return;
    setValue(spin::Step(boxText(), steps, step_, minimum_, maximum_));
    lineEdit()->selectAll();
}

QValidator::State SpinBox::validate(QString& input, int&) const {
    // Intermediate, never Acceptable: the text is this box's own and the base class
    // must not turn it into a value of its own.
    if (systemEdit_ || spin::AcceptsEdit(acceptedText_, input, maxChars_))
        return QValidator::Intermediate;
    return QValidator::Invalid;
}

void SpinBox::fixup(QString&) const {
    // Corrections happen only when the operator leaves the box (focusOutEvent).
}

QAbstractSpinBox::StepEnabled SpinBox::stepEnabled() const {
    if (isReadOnly()) return StepNone;
    // Only a box standing exactly at a bound has nowhere to go in that direction; any
    // other text (empty, out of range) is brought into the range by the step.
    const std::optional<int32_t> now = spin::ParseWhole(boxText());
    const bool ranged = minimum_ != maximum_;
    StepEnabled enabled = StepNone;
    if (!ranged || now != maximum_) enabled |= StepUpEnabled;
    if (!ranged || now != minimum_) enabled |= StepDownEnabled;
    return enabled;
}

void SpinBox::focusOutEvent(QFocusEvent* event) {
    QAbstractSpinBox::focusOutEvent(event);
    const QString fixed = spin::FixUp(boxText(), minimum_, maximum_);
    if (fixed != boxText()) setBoxText(fixed);
}

int32_t SpinBox::lowest() const {
    return minimum_ == maximum_ ? std::numeric_limits<int32_t>::min() : minimum_;
}

int32_t SpinBox::highest() const {
    return minimum_ == maximum_ ? std::numeric_limits<int32_t>::max() : maximum_;
}
