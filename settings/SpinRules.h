// The rules every spin box of the settings window follows, as plain functions: how a
// value is brought into range, what the operator may type, how the text is corrected
// when the operator leaves the box and what value the system takes from the text.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace spin {

// The text as a whole number: optional sign and decimal digits, surrounding blanks
// ignored, within 32 bits. Anything else (empty, a lone sign, letters) is no number.
std::optional<int32_t> ParseWhole(const QString& text);

// Below the minimum becomes the minimum, above the maximum the maximum. A box whose
// minimum equals its maximum has no range and takes any value.
int32_t Clamp(int64_t value, int32_t minimum, int32_t maximum);

// What the box shows after the operator leaves it: a number outside the range is
// replaced by the nearest bound; text that is not a whole number stays as typed.
QString FixUp(const QString& text, int32_t minimum, int32_t maximum);

// The value the system takes from the box: a number brought into the range, anything
// else counts as the minimum.
int32_t Take(const QString& text, int32_t minimum, int32_t maximum);

// One step of the arrows from what the box shows, kept within the range.
int32_t Step(const QString& text, int steps, int32_t step, int32_t minimum, int32_t maximum);

// Whether an edit by the operator may stand. Typing may not grow the text beyond
// maxChars, nor bring in characters other than digits and signs. Text the system put
// there (a long value, a stored scale) may still be shortened or corrected freely.
bool AcceptsEdit(const QString& before, const QString& after, int maxChars);

}  // namespace spin
