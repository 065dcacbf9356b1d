#include "monitor/PictureDecode.h"

#include <algorithm>

namespace picture {

namespace {
const QColor& SwitchColour(char c) {
    return Tripped(c) ? kRed : kMoneyGreen;
}
int PumpFrame(char c) {
    return FlagSet(c) ? kPumpRunning : kPumpStopped;
}
int ValveFrame(char c) {
    return FlagSet(c) ? kValveOpen : kValveClosed;
}
}  // namespace

QString FormatRegister(int32_t raw, int divisor, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    const double value = divisor > 1 ? static_cast<double>(raw) / divisor : raw;
    return plain.toString(value, 'g', 15);
}

int ClampBar(int64_t position) {
    return static_cast<int>(std::clamp<int64_t>(position, 0, 100));
}

int BarFromTenths(int32_t raw) {
    return ClampBar(raw / 10);
}

int LevelFromSwitches(char high, char low) {
    if (Tripped(high)) return 95;
    if (Tripped(low)) return 10;
    return 50;
}

ValueLook DecodeValues(const int32_t* r100, const QLocale& locale) {
    ValueLook look;
    for (int i = 0; i < kValueLabelCount; ++i)
        look.texts[i] = FormatRegister(r100[i], kValueLabels[i].divisor, locale);
    look.barH = BarFromTenths(r100[10]);  // R110
    look.barF = BarFromTenths(r100[11]);  // R111
    return look;
}

EquipmentLook DecodeEquipment(const char* f670) {
    auto flag = [f670](int address) { return f670[address - 670]; };
    EquipmentLook look;
    look.heater = FlagSet(flag(670)) ? kRed : kMaroon;
    look.agitator = FlagSet(flag(684)) ? kLime : kGreen;
    look.cooler = FlagSet(flag(685)) ? kLime : kGreen;
    look.frames[kPompW] = PumpFrame(flag(671));
    look.frames[kPompH1] = PumpFrame(flag(672));
    look.frames[kPompF1] = PumpFrame(flag(673));
    // One flag runs both dosing pumps; F675 is not looked at.
    look.frames[kPompH2] = PumpFrame(flag(674));
    look.frames[kPompF2] = PumpFrame(flag(674));
    look.frames[kRinse] = ValveFrame(flag(687));
    look.frames[kKlep2] = ValveFrame(flag(688));
    look.frames[kKlep1] = ValveFrame(flag(689));
    return look;
}

std::array<int, 4> DecodeControlSwitches(const char* f610) {
    std::array<int, 4> frames{};
    for (int i = 0; i < 4; ++i) frames[i] = FlagSet(f610[i]) ? kSwitchOn : kSwitchOff;
    return frames;
}

LevelSwitchLook DecodeLevelSwitches(const char* f620, bool simActive) {
    LevelSwitchLook look;
    look.panels[kRtankHL] = SwitchColour(f620[0]);
    look.panels[kRtankLL] = SwitchColour(f620[1]);
    look.panels[kWtankHL] = SwitchColour(f620[2]);
    look.panels[kWtankLL] = SwitchColour(f620[3]);
    look.panels[kBHTankHL] = SwitchColour(f620[4]);
    look.panels[kBHTankLL] = SwitchColour(f620[5]);
    look.panels[kBFTankHL] = SwitchColour(f620[6]);
    look.panels[kBFTankLL] = SwitchColour(f620[7]);
    if (!simActive) {
        look.bars = std::array<int, 3>{LevelFromSwitches(f620[2], f620[3]),
                                       LevelFromSwitches(f620[4], f620[5]),
                                       LevelFromSwitches(f620[6], f620[7])};
    }
    return look;
}

std::array<int, 3> DecodeSimulatedLevels(const int32_t* r620) {
    return {ClampBar(r620[0]), ClampBar(r620[1]), ClampBar(r620[2])};
}

QColor DecodeHighHigh(const char* f630) {
    return SwitchColour(f630[7]);
}

StatusLook DecodeStatus(const char* f100) {
    StatusLook look;
    if (FlagSet(f100[3]))
        look.text = QStringLiteral("Rinse water");
    else if (FlagSet(f100[1]))
        look.text = QStringLiteral("Proces is running");
    else if (FlagSet(f100[2]))
        look.text = QStringLiteral("Dosing pumps runs manual");
    else if (FlagSet(f100[0]))
        look.text = QStringLiteral("OFF");
    else if (FlagSet(f100[4]))
        look.text = QStringLiteral("Dosing pumps OFF");
    // The alarm light is plain green when quiet, unlike the money green of the others.
    look.indicators[0] = FlagSet(f100[5]) ? kRed : kGreen;
    for (int i = 1; i < kIndicatorCount; ++i)
        look.indicators[i] = FlagSet(f100[5 + i]) ? kRed : kMoneyGreen;
    return look;
}

}  // namespace picture
