#include "simulation/SimText.h"

#include <algorithm>

namespace sim {

QString ScaledPosition(int position, int divisor, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(static_cast<double>(position) / divisor, 'g', 15);
}

QString WaterTankLevelText(int position) {
    return "Water tank level: " + QString::number(position) + "%";
}
QString BufferH2O2LevelText(int position) {
    return "Buffer H2O2 tank level: " + QString::number(position) + "%";
}
QString BufferFALevelText(int position) {
    return "Buffer FA tank level: " + QString::number(position) + "%";
}
QString ReactorLevelText(int position) {
    return "Reactor tank level: " + QString::number(position) + "%";
}
QString StorageH2O2PressureText(int position, const QLocale& locale) {
    return "Storage H2O2 tank druk: " + ScaledPosition(position, 100, locale) + "Bar";
}
QString StorageFAPressureText(int position, const QLocale& locale) {
    return "Storage FA tank druk: " + ScaledPosition(position, 100, locale) + "Bar";
}
QString WaterSupplyPressureText(int position, const QLocale& locale) {
    return "Water druk supply: " + ScaledPosition(position, 10, locale) + "Bar";
}
QString ReactionTankTempText(int position, const QLocale& locale) {
    return "Temp. Reaction tank: " + ScaledPosition(position, 10, locale) + "C";
}
QString H2O2TankTempText(int position, const QLocale& locale) {
    return "Temp. H2O2 tank: " + ScaledPosition(position, 10, locale) + "C";
}
QString FATankTempText(int position, const QLocale& locale) {
    return "Temp. FA tank: " + ScaledPosition(position, 10, locale) + "C";
}

int ClampToSlider(int32_t value, int maximum) {
    return static_cast<int>(std::clamp<int32_t>(value, 0, maximum));
}

const char* ToggledFlag(char current) {
    return current == '1' ? "0" : "1";
}

QColor PanelColour(char flag) {
    return flag == '1' ? kFlagSetColour : kFlagClearColour;
}

QString PanelStateText(const QColor& colour) {
    if (colour == kFlagSetColour) return "on";
    if (colour == kFlagClearColour) return "off";
    return "unknown";
}

}  // namespace sim
