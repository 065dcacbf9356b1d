#include "monitor/PictureDecode.h"

#include <algorithm>
#include <span>

namespace picture {

namespace {

namespace blocks = skid::blocks;

// Where an address stands in the buffer of the block it came in.
constexpr int In(const skid::Block& block, int address) {
    return address - block.first;
}

// Every element takes its address from the skid's map; each must come in the block whose
// update drives it.
constexpr bool AllIn(const skid::Block& block, const auto& addresses) {
    for (int a : addresses)
        if (!block.holds(a)) return false;
    return true;
}
constexpr auto ValueRegisters() {
    std::array<int, kValueLabelCount> out{};
    for (int i = 0; i < kValueLabelCount; ++i) out[i] = kValueLabels[i].reg;
    return out;
}
constexpr auto IndicatorFlags() {
    std::array<int, kIndicatorCount> out{};
    for (int i = 0; i < kIndicatorCount; ++i) out[i] = kIndicators[i].flag;
    return out;
}
static_assert(AllIn(blocks::Values, ValueRegisters()));
static_assert(AllIn(blocks::Status, IndicatorFlags()));
static_assert(AllIn(blocks::Equipment, kEquipmentFlags));
static_assert(AllIn(blocks::Equipment, std::span(kAnimFlags).first<kProces>()));
static_assert(AllIn(blocks::ControlSwitches, std::span(kAnimFlags).subspan<kProces>()));
static_assert(AllIn(blocks::LevelSwitches, std::span(kLevelSwitchFlags).first<kRtankHHL>()));
static_assert(AllIn(blocks::LevelSwitches, std::span(kLevelSwitchFlags).subspan<kRtankHL>()));
static_assert(blocks::Card3.holds(kLevelSwitchFlags[kRtankHHL]));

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
    for (int i = 0; i < kValueLabelCount; ++i) {
        const ValueLabelSpec& label = kValueLabels[i];
        look.texts[i] = FormatRegister(r100[In(blocks::Values, label.reg)], label.divisor, locale);
    }
    look.barH = BarFromTenths(r100[In(blocks::Values, skid::kRegH2o2Level)]);
    look.barF = BarFromTenths(r100[In(blocks::Values, skid::kRegFaLevel)]);
    return look;
}

EquipmentLook DecodeEquipment(const char* f670) {
    auto flag = [f670](int address) { return f670[In(blocks::Equipment, address)]; };
    EquipmentLook look;
    look.heater = FlagSet(flag(kEquipmentFlags[kHeater])) ? kRed : kMaroon;
    look.agitator = FlagSet(flag(kEquipmentFlags[kAgitator])) ? kLime : kGreen;
    look.cooler = FlagSet(flag(kEquipmentFlags[kCooler])) ? kLime : kGreen;
    // Both dosing pumps follow the one dosing flag; F675 is not looked at.
    for (Anim pump : {kPompW, kPompH1, kPompH2, kPompF1, kPompF2})
        look.frames[pump] = PumpFrame(flag(kAnimFlags[pump]));
    for (Anim valve : {kRinse, kKlep1, kKlep2})
        look.frames[valve] = ValveFrame(flag(kAnimFlags[valve]));
    return look;
}

std::array<int, 4> DecodeControlSwitches(const char* f610) {
    std::array<int, 4> frames{};
    for (int i = 0; i < 4; ++i) {
        const char c = f610[In(blocks::ControlSwitches, kAnimFlags[kProces + i])];
        frames[i] = FlagSet(c) ? kSwitchOn : kSwitchOff;
    }
    return frames;
}

LevelSwitchLook DecodeLevelSwitches(const char* f620, bool simActive) {
    auto flag = [f620](LevelSwitch s) {
        return f620[In(blocks::LevelSwitches, kLevelSwitchFlags[s])];
    };
    LevelSwitchLook look;
    for (LevelSwitch s :
         {kWtankHL, kWtankLL, kBHTankHL, kBHTankLL, kBFTankHL, kBFTankLL, kRtankHL, kRtankLL})
        look.panels[s] = SwitchColour(flag(s));
    if (!simActive) {
        look.bars = std::array<int, 3>{LevelFromSwitches(flag(kWtankHL), flag(kWtankLL)),
                                       LevelFromSwitches(flag(kBHTankHL), flag(kBHTankLL)),
                                       LevelFromSwitches(flag(kBFTankHL), flag(kBFTankLL))};
    }
    return look;
}

std::array<int, 3> DecodeSimulatedLevels(const int32_t* r620) {
    auto level = [r620](int address) {
        return ClampBar(r620[In(blocks::SimulatedLevels, address)]);
    };
    return {level(skid::kRegSimWaterTankLevel), level(skid::kRegSimH2o2BufferLevel),
            level(skid::kRegSimFaBufferLevel)};
}

QColor DecodeHighHigh(const char* f630) {
    return SwitchColour(f630[In(blocks::Card3, kLevelSwitchFlags[kRtankHHL])]);
}

StatusLook DecodeStatus(const char* f100) {
    auto set = [f100](int address) { return FlagSet(f100[In(blocks::Status, address)]); };
    StatusLook look;
    if (set(skid::kFlagStatusRinse))
        look.text = QStringLiteral("Rinse water");
    else if (set(skid::kFlagStatusRunning))
        look.text = QStringLiteral("Proces is running");
    else if (set(skid::kFlagStatusManual))
        look.text = QStringLiteral("Dosing pumps runs manual");
    else if (set(skid::kFlagStatusOff))
        look.text = QStringLiteral("OFF");
    else if (set(skid::kFlagStatusDosingOff))
        look.text = QStringLiteral("Dosing pumps OFF");
    // The alarm light is plain green when quiet, unlike the money green of the others.
    look.indicators[0] = set(kIndicators[0].flag) ? kRed : kGreen;
    for (int i = 1; i < kIndicatorCount; ++i)
        look.indicators[i] = set(kIndicators[i].flag) ? kRed : kMoneyGreen;
    return look;
}

}  // namespace picture
