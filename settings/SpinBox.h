// The spin box of the settings window: a whole number within a range, stepped by the
// arrows, with a limit on what the operator types. The box keeps its text as the
// operator left it; the rules live in SpinRules.h.
#pragma once

#include <QAbstractSpinBox>
#include <cstdint>

class SpinBox : public QAbstractSpinBox {
    Q_OBJECT
    // Read by assistive technology as the box's value and range.
    Q_PROPERTY(int value READ value WRITE setValue)
    Q_PROPERTY(int minimum READ lowest)
    Q_PROPERTY(int maximum READ highest)
    Q_PROPERTY(int singleStep READ singleStep)
  public:
    SpinBox(int32_t minimum, int32_t maximum, int32_t step, int maxChars,
            QWidget* parent = nullptr);

    int32_t minimum() const { return minimum_; }
    int32_t maximum() const { return maximum_; }
    int32_t singleStep() const { return step_; }
    int maxChars() const { return maxChars_; }
    // The values the box can take: its range, or any whole number when its minimum
    // equals its maximum.
    int32_t lowest() const;
    int32_t highest() const;

    // The system sets a value: brought into the range first.
    void setValue(int64_t value);
    // The value the system takes: a non-number counts as the minimum.
    int32_t value() const;
    // The text as shown, which may be anything a stored value or the operator left.
    QString boxText() const;
    // Puts text into the box unchanged (a stored scale), without bringing it into range.
    void setBoxText(const QString& text);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

  protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    int32_t minimum_;
    int32_t maximum_;
    int32_t step_;
    int maxChars_;
    // Text as it stood before the edit under validation, and whether the system is the
    // one changing it (no typing rules apply then).
    QString acceptedText_;
    bool systemEdit_ = false;
};
