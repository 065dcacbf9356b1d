/*
 * Builds the simulation window's texts and colours from the skid's point rows. SliderText joins a
 * point's name, its slider position scaled by the point's divisor, and its unit. Each named label
 * function passes one fixed point to SliderText. The flag helpers work on single characters read
 * from the PLC, and PanelStateText reads a panel's state back from the colour that PanelColour
 * gave it.
 */
#include "simulation/SimText.h"

#include <algorithm>

namespace sim {

QString ScaledPosition(int position, int divisor, const QLocale& locale) {
    QLocale plain = locale;
    // Grouping is switched off on a copy, so the caller's locale keeps its own options; with
    // grouping on, position 12345 at divisor 10 could come out as "1,234.5".
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    // Format 'g' at precision 15 drops trailing zeros: position 345 at divisor 10 gives 34.5, and
    // 340 gives 34.
    return plain.toString(static_cast<double>(position) / divisor, 'g', 15);
}

QString SliderText(const skid::Point& point, int position, const QLocale& locale) {
    // A whole-unit position is written plainly; a scaled one in the locale's form.
    const QString value = point.divisor == 1 ? QString::number(position)
                                             : ScaledPosition(position, point.divisor, locale);
    // The unit follows the value with no blank. Name and unit are read as UTF-8, so non-ASCII
    // units in the catalogue keep their characters.
    return QString::fromUtf8(point.name) + ": " + value + QString::fromUtf8(point.unit);
}

// The four level points have divisor 1, so their labels take the plain integer branch and need no
// locale.
QString WaterTankLevelText(int position) {
    return SliderText(skid::points::SimWaterTankLevel, position);
}
QString BufferH2O2LevelText(int position) {
    return SliderText(skid::points::SimH2o2BufferLevel, position);
}
QString BufferFALevelText(int position) {
    return SliderText(skid::points::SimFaBufferLevel, position);
}
QString ReactorLevelText(int position) {
    return SliderText(skid::points::SimReactionLevel, position);
}
// The pressure and temperature points have divisor 10 or 100, so the passed locale decides their
// decimal separator.
QString StorageH2O2PressureText(int position, const QLocale& locale) {
    return SliderText(skid::points::SimH2o2Pressure, position, locale);
}
QString StorageFAPressureText(int position, const QLocale& locale) {
    return SliderText(skid::points::SimFaPressure, position, locale);
}
QString WaterSupplyPressureText(int position, const QLocale& locale) {
    return SliderText(skid::points::SimWaterPressure, position, locale);
}
QString ReactionTankTempText(int position, const QLocale& locale) {
    return SliderText(skid::points::SimReactionTemp, position, locale);
}
QString H2O2TankTempText(int position, const QLocale& locale) {
    return SliderText(skid::points::SimH2o2Temp, position, locale);
}
QString FATankTempText(int position, const QLocale& locale) {
    return SliderText(skid::points::SimFaTemp, position, locale);
}

int ClampToSlider(int32_t value, int maximum) {
    // Clamping happens in 32 bits before narrowing: -5 gives 0, and 1200 with maximum 1000 gives
    // 1000. std::clamp needs a maximum that is not negative.
    return static_cast<int>(std::clamp<int32_t>(value, 0, maximum));
}

const char* ToggledFlag(char current) {
    // Only '1' counts as set, so '0' and any unread character both give "1". The result is a
    // string literal and stays valid.
    return current == '1' ? "0" : "1";
}

QColor PanelColour(char flag) {
    return flag == '1' ? kFlagSetColour : kFlagClearColour;
}

QString PanelHint(const skid::Point& point) {
    // RinseSwitch gives "O84 - F614"; DosingAutoSwitch, with its own separator, gives "O83- F613".
    return "O" + QString::number(point.output) + QString::fromUtf8(point.outputSeparator) + "F" +
           QString::number(point.address);
}

QString PanelStateText(const QColor& colour) {
    // The colour is compared exactly against the two constants, so any other colour, including a
    // default QColor, reads "unknown".
    if (colour == kFlagSetColour) return "on";
    if (colour == kFlagClearColour) return "off";
    return "unknown";
}

}  // namespace sim
