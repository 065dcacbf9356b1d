// What each block of the poll tick means for the process picture, worked out without any
// widget: texts, bar positions, colours and frames. The picture only applies the results.
#pragma once

#include <QColor>
#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "resources/picture/PictureLayout.h"

namespace picture {

// Colours of the panels.
inline const QColor kRed{0xFF, 0x00, 0x00};
inline const QColor kMaroon{0x80, 0x00, 0x00};
inline const QColor kLime{0x00, 0xFF, 0x00};
inline const QColor kGreen{0x00, 0x80, 0x00};
inline const QColor kMoneyGreen{0xC0, 0xDC, 0xC0};
inline const QColor kGray{0x80, 0x80, 0x80};
inline const QColor kSilver{0xC0, 0xC0, 0xC0};

inline constexpr const char* kNoValueText = "----";
inline constexpr const char* kStatusDesignText = "Status skid";
inline constexpr const char* kPlcStoppedText = "PLC stopped";

// A flag is set on "1" only; a level switch is tripped on "0" only.
constexpr bool FlagSet(char c) {
    return c == '1';
}
constexpr bool Tripped(char c) {
    return c == '0';
}

// A register as the operator reads it: the 32 bits taken as a signed value (a redox of
// -250 mV must not show as 4294967046), divided by the label's divisor, in general format
// with at most 15 significant digits, the locale's decimal separator, no thousands separator.
QString FormatRegister(int32_t raw, int divisor, const QLocale& locale);

// Bar positions are kept inside the bar's range 0..100 whatever the register holds.
int ClampBar(int64_t position);
// A storage tank level in tenths of a percent (R110, R111): the integer quotient by 10.
int BarFromTenths(int32_t raw);
// A tank level from its high and low switch: high tripped 95, else low tripped 10, else 50.
int LevelFromSwitches(char high, char low);

// R100..R117 (R118..R121 arrive too and are not shown).
struct ValueLook {
    std::array<QString, kValueLabelCount> texts;
    int barH = 0;
    int barF = 0;
};
ValueLook DecodeValues(const int32_t* r100, const QLocale& locale);

// F670..F691.
struct EquipmentLook {
    QColor heater, agitator, cooler;
    // Frames of the pump and valve animations, indexed by Anim (kPompW..kKlep2).
    std::array<int, kKlep2 + 1> frames{};
};
EquipmentLook DecodeEquipment(const char* f670);

// F610..F614: frames of AnimProces, AnimTrP, AnimDPm, AnimDPa.
std::array<int, 4> DecodeControlSwitches(const char* f610);

// F620..F627. Colours are indexed by LevelSwitch (Rtank_HHL is not part of this block and
// keeps an invalid colour). The three bars follow the switches only while the PLC is not
// simulating; then `bars` is empty.
struct LevelSwitchLook {
    std::array<QColor, kLevelSwitchCount> panels;
    std::optional<std::array<int, 3>> bars;  // PrBarW, PrBarH2, PrBarF2
};
LevelSwitchLook DecodeLevelSwitches(const char* f620, bool simActive);

// R620..R622, unscaled: PrBarW, PrBarH2, PrBarF2.
std::array<int, 3> DecodeSimulatedLevels(const int32_t* r620);

// F630..F637: the colour of Rtank_HHL (F637).
QColor DecodeHighHigh(const char* f630);

// F100..F121: the status text (none when F100..F104 are all clear, so the label keeps its
// text) and the colours of P105..P121.
struct StatusLook {
    std::optional<QString> text;
    std::array<QColor, kIndicatorCount> indicators;
};
StatusLook DecodeStatus(const char* f100);

}  // namespace picture
