#include "simulation/SimText.h"

#include <algorithm>

namespace sim {

QString ScaledPosition(int position, int divisor, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(static_cast<double>(position) / divisor, 'g', 15);
}

QString WaterTankLevelText(int position) {
    return SliderName(620) + ": " + QString::number(position) + "%";
}
QString BufferH2O2LevelText(int position) {
    return SliderName(621) + ": " + QString::number(position) + "%";
}
QString BufferFALevelText(int position) {
    return SliderName(622) + ": " + QString::number(position) + "%";
}
QString ReactorLevelText(int position) {
    return SliderName(623) + ": " + QString::number(position) + "%";
}
QString StorageH2O2PressureText(int position, const QLocale& locale) {
    return SliderName(604) + ": " + ScaledPosition(position, 100, locale) + "Bar";
}
QString StorageFAPressureText(int position, const QLocale& locale) {
    return SliderName(605) + ": " + ScaledPosition(position, 100, locale) + "Bar";
}
QString WaterSupplyPressureText(int position, const QLocale& locale) {
    return SliderName(603) + ": " + ScaledPosition(position, 10, locale) + "Bar";
}
QString ReactionTankTempText(int position, const QLocale& locale) {
    return SliderName(600) + ": " + ScaledPosition(position, 10, locale) + "C";
}
QString H2O2TankTempText(int position, const QLocale& locale) {
    return SliderName(601) + ": " + ScaledPosition(position, 10, locale) + "C";
}
QString FATankTempText(int position, const QLocale& locale) {
    return SliderName(602) + ": " + ScaledPosition(position, 10, locale) + "C";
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

QString SliderName(int registerAddress) {
    switch (registerAddress) {
        case 620:
            return "Water tank level";
        case 621:
            return "Buffer H2O2 tank level";
        case 622:
            return "Buffer FA tank level";
        case 623:
            return "Reactor tank level";
        case 600:
            return "Temp. Reaction tank";
        case 601:
            return "Temp. H2O2 tank";
        case 602:
            return "Temp. FA tank";
        case 603:
            return "Water druk supply";
        case 604:
            return "Storage H2O2 tank druk";
        case 605:
            return "Storage FA tank druk";
        default:
            return QString("R%1").arg(registerAddress);
    }
}

QString PanelStateText(const QColor& colour) {
    if (colour == kFlagSetColour) return "on";
    if (colour == kFlagClearColour) return "off";
    return "unknown";
}

}  // namespace sim
