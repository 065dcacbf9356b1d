// Plain rules of the simulation window that need no widget: the slider label texts and
// panel hover texts from the skid's points, the clamping of PLC values into a slider's
// range, the toggle of a flag and a panel's colour.
#pragma once

#include <QColor>
#include <QLocale>
#include <QString>
#include <cstdint>

#include "skid/Points.h"

namespace sim {

// A slider position divided by divisor, in the shortest general form (at most 15
// significant digits, the locale's decimal separator, no trailing zeros, no grouping).
QString ScaledPosition(int position, int divisor, const QLocale& locale = QLocale());

// A slider's label: the name of the register it sets, the position at the register's scale
// and its unit, with no blank before the unit ("Temp. FA tank: 34.5C").
QString SliderText(const skid::Point& point, int position, const QLocale& locale = QLocale());

// Label texts as the operator reads them above the sliders.
QString WaterTankLevelText(int position);
QString BufferH2O2LevelText(int position);
QString BufferFALevelText(int position);
QString ReactorLevelText(int position);
QString StorageH2O2PressureText(int position, const QLocale& locale = QLocale());
QString StorageFAPressureText(int position, const QLocale& locale = QLocale());
QString WaterSupplyPressureText(int position, const QLocale& locale = QLocale());
QString ReactionTankTempText(int position, const QLocale& locale = QLocale());
QString H2O2TankTempText(int position, const QLocale& locale = QLocale());
QString FATankTempText(int position, const QLocale& locale = QLocale());

// A register value as a slider position: negative values give 0, values above the
// slider's maximum give the maximum.
int ClampToSlider(int32_t value, int maximum);

// The character to write when toggling a flag that read as `current`: a set flag ("1") is
// cleared, anything else is set.
const char* ToggledFlag(char current);

// Panel colours: lime for a set flag, pale green for any other character.
QColor PanelColour(char flag);
inline const QColor kFlagSetColour{0x00, 0xFF, 0x00};
inline const QColor kFlagClearColour{0xC0, 0xDC, 0xC0};
// A panel's hover text: the card output it stands for and its flag ("O84 - F614").
QString PanelHint(const skid::Point& point);

// A panel's flag in words, by its colour: "on", "off", or "unknown" before the first read.
QString PanelStateText(const QColor& colour);

}  // namespace sim
