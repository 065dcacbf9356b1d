/*
 * Parses spin-box text into a 32-bit whole number and clamps it into a range. From that, it
 * derives the corrected text, the value taken and the result of an arrow step. FixUp, Take and
 * Step all go through ParseWhole and then Clamp, so they agree on what counts as a number and on
 * the range. AcceptsEdit stands apart: it judges an edit only by its length and by how many
 * characters other than digits and signs it holds.
 */
#include "settings/SpinRules.h"

#include <algorithm>
#include <limits>

namespace spin {

namespace {

bool IsTypable(QChar c) {
    return c.isDigit() || c == '+' || c == '-';
}

qsizetype ForeignChars(const QString& text) {
    return std::count_if(text.begin(), text.end(), [](QChar c) { return !IsTypable(c); });
}

}  // namespace

std::optional<int32_t> ParseWhole(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    // A leading sign is consumed here, so an empty string or a lone "+" or "-" reaches the check
    // below with nothing left and is rejected.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    if (i == t.size()) return std::nullopt;
    int64_t magnitude = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        // The cap is one above the 32-bit maximum, so "-2147483648" still parses; the 64-bit
        // magnitude stops long before it could overflow.
        if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    // Rejects "+2147483648", which passed the cap only because its negative is valid.
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(value);
}

int32_t Clamp(int64_t value, int32_t minimum, int32_t maximum) {
    if (minimum == maximum) {
        return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    }
    return static_cast<int32_t>(std::clamp<int64_t>(value, minimum, maximum));
}

QString FixUp(const QString& text, int32_t minimum, int32_t maximum) {
    const std::optional<int32_t> value = ParseWhole(text);
    if (!value) return text;
    const int32_t kept = Clamp(*value, minimum, maximum);
    // Text that is already in range is returned unchanged, so " 07" keeps its blank and zero.
    return kept == *value ? text : QString::number(kept);
}

int32_t Take(const QString& text, int32_t minimum, int32_t maximum) {
    const std::optional<int32_t> value = ParseWhole(text);
    return value ? Clamp(*value, minimum, maximum) : minimum;
}

int32_t Step(const QString& text, int steps, int32_t step, int32_t minimum, int32_t maximum) {
    // The sum is formed in 64 bits: from 2147483647 with one step of 1, it gives 2147483648, which
    // Clamp then brings back.
    return Clamp(int64_t{Take(text, minimum, maximum)} + int64_t{steps} * step, minimum, maximum);
}

bool AcceptsEdit(const QString& before, const QString& after, int maxChars) {
    // The length limit bites only when an edit grows the text, so text that is already too long
    // may still be shortened.
    if (after.size() > maxChars && after.size() > before.size()) return false;
    return ForeignChars(after) <= ForeignChars(before);
}

}  // namespace spin
