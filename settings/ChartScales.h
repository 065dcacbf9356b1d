// The maximum values of the five chart axes, kept as text in the user's registry
// ("Software\Toravel", section "Scale") from one run to the next.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace settings {

struct ChartScale {
    const char* label;
    const char* unit;
    int32_t minimum;
    int32_t maximum;
    int32_t step;
    int maxChars;
    const char* hint;
    const char* valueName;    // registry value under "Scale"
    const char* defaultText;  // when the section or the value is missing
};

inline constexpr int kScaleCount = 5;
inline constexpr const char* kScaleSection = "Scale";

// Temperature, sewage flow, redox, pressure, flow: the order of loading and storing.
const std::array<ChartScale, kScaleCount>& ChartScales();

// The five stored texts, unchanged; a missing value (or one that is not text) yields
// its default.
QStringList LoadScaleTexts();
// Writes the five texts as they stand, empty ones included.
void StoreScaleTexts(const QStringList& texts);

}  // namespace settings
