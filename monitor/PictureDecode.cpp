/*
 * Works out the process picture's look from the raw blocks of one poll tick, without touching
 * widgets. Each Decode function takes a pointer to the start of one block's buffer. It finds each
 * element's entry by subtracting the block's first address from the point's address and maps that
 * entry to a text, bar position, colour or frame. The static_asserts check at compile time that
 * every catalogue point lies in the block that decodes it, so no offset falls outside that block's
 * address range.
 */
#include "monitor/PictureDecode.h"

#include <algorithm>
#include <span>

namespace picture {

namespace {

namespace blocks = skid::blocks;

// Where an address stands in the buffer of the block it came in.
constexpr int In(const skid::Block& block, int address) {
    // Example: in a block whose first address is 620, address 623 sits at index 3.
    return address - block.first;
}

// Every element takes its point from the skid's catalogue; each must come in the block
// whose update drives it.
constexpr bool AllIn(const skid::Block& block, const auto& points) {
    for (const skid::Point* p : points)
        if (!block.holds(p->address)) return false;
    return true;
}
// Gathers the points of the label and indicator tables so AllIn can check them like the plain
// point arrays.
constexpr auto ValuePoints() {
    std::array<const skid::Point*, kValueLabelCount> out{};
    for (int i = 0; i < kValueLabelCount; ++i) out[i] = kValueLabels[i].point;
    return out;
}
constexpr auto IndicatorPoints() {
    std::array<const skid::Point*, kIndicatorCount> out{};
    for (int i = 0; i < kIndicatorCount; ++i) out[i] = kIndicators[i].point;
    return out;
}
static_assert(AllIn(blocks::Values, ValuePoints()));
static_assert(AllIn(blocks::Status, IndicatorPoints()));
static_assert(AllIn(blocks::Equipment, kEquipmentPoints));
// Pumps and valves (Anim below kProces) arrive in the equipment block; the control switches from
// kProces on arrive in their own block.
static_assert(AllIn(blocks::Equipment, std::span(kAnimPoints).first<kProces>()));
static_assert(AllIn(blocks::ControlSwitches, std::span(kAnimPoints).subspan<kProces>()));
// The two spans leave out Rtank_HHL, which arrives in Card3 instead and is decoded alone by
// DecodeHighHigh.
static_assert(AllIn(blocks::LevelSwitches, std::span(kLevelSwitchPoints).first<kRtankHHL>()));
static_assert(AllIn(blocks::LevelSwitches, std::span(kLevelSwitchPoints).subspan<kRtankHL>()));
static_assert(blocks::Card3.holds(kLevelSwitchPoints[kRtankHHL]->address));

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
    // Copies the locale to drop only the group separator. A divisor of 1 or less leaves the raw
    // value, and 'g' with 15 digits shows whole numbers without decimals. Example: raw 235 with
    // divisor 10 gives "23.5" in an English locale, and raw -250 with divisor 1 gives "-250".
    QLocale plain = locale;
    plain.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    const double value = divisor > 1 ? static_cast<double>(raw) / divisor : raw;
    return plain.toString(value, 'g', 15);
}

int ClampBar(int64_t position) {
    // Example: -5 gives 0 and 130 gives 100.
    return static_cast<int>(std::clamp<int64_t>(position, 0, 100));
}

int BarFromTenths(int32_t raw) {
    // Integer division truncates toward zero: raw 457 gives 45, raw -5 gives 0, and raw 1500 gives
    // 100 after the clamp.
    return ClampBar(raw / 10);
}

int LevelFromSwitches(char high, char low) {
    // High is checked first, so a tank with both switches tripped shows 95.
    if (Tripped(high)) return 95;
    if (Tripped(low)) return 10;
    return 50;
}

// r100 must point at the start of the Values block; each label's register is read by offset and
// scaled by that label's own divisor.
ValueLook DecodeValues(const int32_t* r100, const QLocale& locale) {
    ValueLook look;
    for (int i = 0; i < kValueLabelCount; ++i) {
        const ValueLabelSpec& label = kValueLabels[i];
        look.texts[i] = FormatRegister(r100[In(blocks::Values, label.point->address)],
                                       label.point->divisor, locale);
    }
    look.barH = BarFromTenths(r100[In(blocks::Values, skid::points::H2o2Level.address)]);
    look.barF = BarFromTenths(r100[In(blocks::Values, skid::points::FaLevel.address)]);
    return look;
}

EquipmentLook DecodeEquipment(const char* f670) {
    auto flag = [f670](const skid::Point* p) { return f670[In(blocks::Equipment, p->address)]; };
    EquipmentLook look;
    look.heater = FlagSet(flag(kEquipmentPoints[kHeater])) ? kRed : kMaroon;
    look.agitator = FlagSet(flag(kEquipmentPoints[kAgitator])) ? kLime : kGreen;
    look.cooler = FlagSet(flag(kEquipmentPoints[kCooler])) ? kLime : kGreen;
    // Both dosing pumps follow the one dosing flag; F675 is not looked at.
    for (Anim pump : {kPompW, kPompH1, kPompH2, kPompF1, kPompF2})
        look.frames[pump] = PumpFrame(flag(kAnimPoints[pump]));
    for (Anim valve : {kRinse, kKlep1, kKlep2})
        look.frames[valve] = ValveFrame(flag(kAnimPoints[valve]));
    return look;
}

// Index i is the control switch kProces + i, so the result follows the Anim order from kProces.
std::array<int, 4> DecodeControlSwitches(const char* f610) {
    std::array<int, 4> frames{};
    for (int i = 0; i < 4; ++i) {
        const char c = f610[In(blocks::ControlSwitches, kAnimPoints[kProces + i]->address)];
        frames[i] = FlagSet(c) ? kSwitchOn : kSwitchOff;
    }
    return frames;
}

LevelSwitchLook DecodeLevelSwitches(const char* f620, bool simActive) {
    auto flag = [f620](LevelSwitch s) {
        return f620[In(blocks::LevelSwitches, kLevelSwitchPoints[s]->address)];
    };
    LevelSwitchLook look;
    // Rtank_HHL is not in this list, so its panel keeps a default-constructed, invalid QColor.
    for (LevelSwitch s :
         {kWtankHL, kWtankLL, kBHTankHL, kBHTankLL, kBFTankHL, kBFTankLL, kRtankHL, kRtankLL})
        look.panels[s] = SwitchColour(flag(s));
    // While the PLC simulates, bars stays empty and no switch-derived level is given;
    // DecodeSimulatedLevels gives levels for the same three bars.
    if (!simActive) {
        look.bars = std::array<int, 3>{LevelFromSwitches(flag(kWtankHL), flag(kWtankLL)),
                                       LevelFromSwitches(flag(kBHTankHL), flag(kBHTankLL)),
                                       LevelFromSwitches(flag(kBFTankHL), flag(kBFTankLL))};
    }
    return look;
}

std::array<int, 3> DecodeSimulatedLevels(const int32_t* r620) {
    auto level = [r620](int address) {
        // The registers are clamped as whole percent and not divided: 250 gives 100 and -3 gives
        // 0.
        return ClampBar(r620[In(blocks::SimulatedLevels, address)]);
    };
    return {level(skid::points::SimWaterTankLevel.address),
            level(skid::points::SimH2o2BufferLevel.address),
            level(skid::points::SimFaBufferLevel.address)};
}

QColor DecodeHighHigh(const char* f630) {
    return SwitchColour(f630[In(blocks::Card3, kLevelSwitchPoints[kRtankHHL]->address)]);
}

StatusLook DecodeStatus(const char* f100) {
    auto set = [f100](const skid::Point& p) {
        return FlagSet(f100[In(blocks::Status, p.address)]);
    };
    StatusLook look;
    // The status label names the first of these that is set.
    for (const skid::Point* status :
         {&skid::points::StatusRinse, &skid::points::StatusRunning, &skid::points::StatusManual,
          &skid::points::StatusOff, &skid::points::StatusDosingOff}) {
        // Example: with both StatusRinse and StatusRunning set, the label gets StatusRinse's name,
        // because the list order is the priority.
        if (set(*status)) {
            look.text = QString::fromUtf8(status->name);
            break;
        }
    }
    // The alarm light is plain green when quiet, unlike the money green of the others.
    look.indicators[0] = set(*kIndicators[0].point) ? kRed : kGreen;
    // Index 0, the alarm light, was set above; indicators from 1 on are quiet in money green, the
    // colour IndicatorState reads as no alarm.
    for (int i = 1; i < kIndicatorCount; ++i)
        look.indicators[i] = set(*kIndicators[i].point) ? kRed : kMoneyGreen;
    return look;
}

}  // namespace picture
