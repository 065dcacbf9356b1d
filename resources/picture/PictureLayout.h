// Where every live element of the process picture sits, in pixels relative to the client
// panel. The drawing of the skid is made to these places (its generator reads this file),
// so a tank body lies under its level bar and a pump symbol under its animation.
#pragma once

#include <array>

#include "skid/SkidMap.h"

namespace picture {

struct Rect {
    int x, y, w, h;
    constexpr int right() const { return x + w; }
    constexpr int bottom() const { return y + h; }
    constexpr int centerX() const { return x + w / 2; }
    constexpr int centerY() const { return y + h / 2; }
};

// The client panel and the drawing on it. The bitmap is 612 x 476 and is shown unscaled
// from its top-left corner in an area of 608 x 481, so only its first 608 columns show.
inline constexpr int kPanelWidth = 617;
inline constexpr int kPanelHeight = 551;
inline constexpr unsigned kPanelColor = 0xECF5FF;
inline constexpr Rect kImageArea{1, 72, 608, 481};
inline constexpr int kBitmapWidth = 612;
inline constexpr int kBitmapHeight = 476;

// Frames of the clip are this size; an element narrower than a frame shows its middle.
inline constexpr int kFrameWidth = 33;
inline constexpr int kFrameHeight = 25;
inline constexpr int kClipFrameCount = 18;
// Rows of a frame at which the pipe runs through a valve and a pump symbol.
inline constexpr int kValvePipeRow = 16;
inline constexpr int kPumpPipeRow = 12;

// ---- Value labels ----------------------------------------------------------------------

struct ValueLabelSpec {
    const char* name;
    int reg;      // the register it shows, in the poll tick's block R100..R121
    int divisor;  // 1 for no division
    const char* unit;
    int unitLeft;
    const char* hint;  // nullptr: no hover text
    bool hintOnUnit;
    int left, top;  // design place; the text's right edge stays at left + kValueRightEdge
};
inline constexpr int kValueRightEdge = 17;
inline constexpr int kValueLabelCount = 18;

inline constexpr std::array<ValueLabelSpec, kValueLabelCount> kValueLabels{{
    {"L100", skid::kRegReactionTemp, 10, "\u00b0C", 472, "Water temperature in  reaction tank  ",
     true, 453, 220},
    {"L101", skid::kRegH2o2Temp, 10, "\u00b0C", 91, "H2O2 temperature in storage tank", false, 69,
     265},
    {"L102", skid::kRegFaTemp, 10, "\u00b0C", 91, "FA temperature in storage tank  ", false, 69,
     433},
    {"L103", skid::kRegWaterPressure, 10, "Bar", 214, "Pressure water supply", false, 195, 150},
    {"L104", skid::kRegH2o2Pressure, 100, "Bar", 91, "Pressure H2O2 in storage tank ", false, 69,
     297},
    {"L105", skid::kRegFaPressure, 100, "Bar", 91, "Pressure FA in storage tank ", false, 69, 465},
    {"L106", skid::kRegRedoxUntreated, 1, "mV", 432, nullptr, false, 413, 495},
    {"L107", skid::kRegRedoxTreated, 1, "mV", 560, "Redox treated (-1500 - 1500)", false, 541, 495},
    {"L108", skid::kRegSewageFlow, 1, "m3/h", 512, "Sewage flow", true, 493, 467},
    {"L109", skid::kRegSewageFlowRel, 10, "%", 432, "Sewage flow", true, 413, 467},
    {"L110", skid::kRegH2o2Level, 10, "% level", 91, "Level of the H2O2 in storage tank", false, 69,
     281},
    {"L111", skid::kRegFaLevel, 10, "% level", 91, "level of the FA in storage tank", false, 69,
     449},
    {"L112", skid::kRegFaCounter, 1, "mL", 280, "Value dosing pump FA   ", false, 261, 449},
    {"L113", skid::kRegH2o2Counter, 1, "mL", 280, "Value dosing pump H2O2", false, 261, 281},
    {"L114", skid::kRegH2o2DosingSetpoint, 10, "%", 256, "Setpoint dosing pump H2O2", false, 237,
     329},
    {"L115", skid::kRegFaDosingSetpoint, 10, "%", 256, "Setpoint dosing pump FA", false, 237, 497},
    {"L116", skid::kRegH2o2TransferSetpoint, 10, "%", 99, "Setpoint transfer pump H2O2", false, 78,
     329},
    {"L117", skid::kRegFaTransferSetpoint, 10, "%", 99, "Setpoint  transfer pump FA", false, 77,
     497},
}};

// ---- Level bars ------------------------------------------------------------------------

enum Bar { kBarW, kBarH, kBarF, kBarH2, kBarF2, kBarCount };
struct NamedRect {
    const char* name;
    Rect rect;
};
inline constexpr std::array<NamedRect, kBarCount> kBars{{
    {"PrBarW", {16, 107, 36, 89}},
    {"PrBarH", {16, 264, 36, 104}},
    {"PrBarF", {16, 432, 36, 105}},
    {"PrBarH2", {176, 264, 32, 49}},
    {"PrBarF2", {176, 433, 32, 49}},
}};
inline constexpr int kBarDesignPosition = 15;

// ---- Animations ------------------------------------------------------------------------

enum Anim {
    kPompW,
    kPompH1,
    kPompH2,
    kPompF1,
    kPompF2,
    kRinse,
    kKlep1,
    kKlep2,
    kProces,
    kTrP,
    kDPm,
    kDPa,
    kAnimCount
};
inline constexpr std::array<NamedRect, kAnimCount> kAnims{{
    {"AnimPompW", {92, 170, 21, 25}},
    {"AnimPompH1", {88, 347, 22, 25}},
    {"AnimPompH2", {232, 347, 25, 25}},
    {"AnimPompF1", {88, 516, 22, 25}},
    {"AnimPompF2", {232, 515, 25, 25}},
    {"Rinse", {256, 236, 25, 25}},
    {"AnimKlep1", {60, 118, 33, 25}},
    {"AnimKlep2", {256, 151, 25, 25}},
    {"AnimProces", {27, 19, 25, 25}},
    {"AnimTrP", {27, 43, 25, 25}},
    {"AnimDPm", {107, 19, 25, 25}},
    {"AnimDPa", {107, 43, 25, 25}},
}};

// The flag that each animation follows, indexed by Anim. Both dosing pumps follow the one
// dosing flag F674. The pumps and valves are in the equipment block F670..F691, the
// control switches in the control switch block F610..F614.
inline constexpr std::array<int, kAnimCount> kAnimFlags{
    skid::kFlagWaterPump,
    skid::kFlagH2o2TransferPump,
    skid::kFlagDosingPumps,
    skid::kFlagFaTransferPump,
    skid::kFlagDosingPumps,
    skid::kFlagRinseValve,
    skid::kFlagValve1,
    skid::kFlagValve2,
    skid::kFlagSwitchProcess,
    skid::kFlagSwitchTransfer,
    skid::kFlagSwitchDosingManual,
    skid::kFlagSwitchDosingAuto,
};

// The frame of the clip that an animation shows, counted from 1.
inline constexpr int kValveOffline = 1, kValveOpen = 2, kValveClosed = 3;
inline constexpr int kPumpOffline = 4, kPumpRunning = 5, kPumpStopped = 6;
inline constexpr int kSwitchOffline = 16, kSwitchOn = 17, kSwitchOff = 18;

// The column of an animation's frame at the element's left edge (negative: cropped).
constexpr int FrameOffsetX(const Rect& r) {
    return (r.w - kFrameWidth) / 2;
}
// Where a pump's or valve's pipe crosses its element, in panel pixels.
constexpr int PumpPipeY(Anim a) {
    return kAnims[a].rect.y + kPumpPipeRow;
}
constexpr int ValvePipeY(Anim a) {
    return kAnims[a].rect.y + kValvePipeRow;
}

// ---- Panels ----------------------------------------------------------------------------

enum Equipment { kHeater, kAgitator, kCooler, kEquipmentCount };
// The flag that switches each panel, indexed by Equipment.
inline constexpr std::array<int, kEquipmentCount> kEquipmentFlags{
    skid::kFlagHeater, skid::kFlagAgitator, skid::kFlagCooler};
inline constexpr std::array<NamedRect, kEquipmentCount> kEquipment{{
    {"Heater", {408, 194, 30, 13}},
    {"Agitator", {514, 176, 22, 9}},
    {"Cooler", {424, 392, 121, 25}},
}};

enum LevelSwitch {
    kWtankHL,
    kWtankLL,
    kBHTankHL,
    kBHTankLL,
    kBFTankHL,
    kBFTankLL,
    kRtankHHL,
    kRtankHL,
    kRtankLL,
    kLevelSwitchCount
};
inline constexpr int kLevelSwitchSize = 10;
// The flag of each level switch ("0" = tripped), indexed by LevelSwitch.
inline constexpr std::array<int, kLevelSwitchCount> kLevelSwitchFlags{
    skid::kFlagWaterTankHigh,    skid::kFlagWaterTankLow, skid::kFlagH2o2BufferHigh,
    skid::kFlagH2o2BufferLow,    skid::kFlagFaBufferHigh, skid::kFlagFaBufferLow,
    skid::kFlagReactionHighHigh, skid::kFlagReactionHigh, skid::kFlagReactionLow,
};
inline constexpr std::array<NamedRect, kLevelSwitchCount> kLevelSwitches{{
    {"Wtank_HL", {3, 112, 10, 10}},
    {"Wtank_LL", {3, 184, 10, 10}},
    {"BHTank_HL", {163, 272, 10, 10}},
    {"BHTank_LL", {163, 304, 10, 10}},
    {"BFTank_HL", {163, 440, 10, 10}},
    {"BFTank_LL", {163, 472, 10, 10}},
    {"Rtank_HHL", {347, 216, 10, 10}},
    {"Rtank_HL", {347, 232, 10, 10}},
    {"Rtank_LL", {347, 288, 10, 10}},
}};

// Indicators P105..P121, index 0 is the alarm light P105.
inline constexpr int kIndicatorCount = 17;
struct IndicatorSpec {
    const char* name;
    int flag;  // in the poll tick's status block F100..F121
    int left, top;
    const char* caption;  // beside the panel; for P105 on it
};
inline constexpr Rect kAlarmLight{208, 24, 49, 17};
inline constexpr int kIndicatorWidth = 17;
inline constexpr int kIndicatorHeight = 16;
inline constexpr std::array<IndicatorSpec, kIndicatorCount> kIndicators{{
    {"P105", skid::kFlagAlarmLight, 208, 24, "ALARM"},
    {"P106", skid::kFlagAlarmLeak, 272, 8, "Liquid leak"},
    {"P107", skid::kFlagAlarmReactionLow, 272, 24, "LL reaction tank"},
    {"P108", skid::kFlagAlarmWaterTankLow, 272, 40, "LL water tank"},
    {"P109", skid::kFlagAlarmFaBufferLow, 272, 56, "LL FA buffer tank"},
    {"P110", skid::kFlagAlarmH2o2BufferLow, 272, 72, "LL H2O2 buffer tank"},
    {"P111", skid::kFlagAlarmLowPressure, 272, 96, "LP water supply system"},
    {"P112", skid::kFlagAlarmEmergencyStop, 272, 112, "Emergency stop"},
    {"P113", skid::kFlagAlarmBreakers, 272, 128, "Circuit breakers"},
    {"P114", skid::kFlagAlarmTempHigh, 416, 8, "Temperatyre reaction tank to high"},
    {"P115", skid::kFlagAlarmTempLow, 416, 24, "Temperatyre reaction tank to low"},
    {"P116", skid::kFlagAlarmH2o2TempRise, 416, 40, "H2O2 temp. storage tank rise to fast"},
    {"P117", skid::kFlagAlarmFaTempRise, 416, 56, "FA temp. storage tank rise to fast"},
    {"P118", skid::kFlagAlarmPowerFail, 416, 80, "Power fail, UPS backup active"},
    {"P119", skid::kFlagAlarmLowBattery, 416, 96, "Low battery PLC"},
    {"P120", skid::kFlagAlarmNoSewageFlow, 416, 112, "No sewage flow"},
    {"P121", skid::kFlagAlarmReactionHigh, 416, 128, "To high level in reaction tank"},
}};
inline constexpr int kIndicatorCaptionGap = 24;  // caption left = panel left + 24

inline constexpr Rect kStatusLabel{99, 69, 170, 19};

// ---- Static captions -------------------------------------------------------------------

struct CaptionSpec {
    const char* text;
    int left, top;
    bool bold;
    int pixelSize;
};
inline constexpr CaptionSpec kCaptions[] = {
    {"Water tank", 9, 81, true, 11},          {"Hydrogen Peroxide tank", 9, 236, true, 11},
    {"Formic Acid tank", 9, 404, true, 11},   {"Reaction tank:", 312, 188, true, 11},
    {"Pressure water:", 170, 133, false, 11}, {"Rinse", 280, 229, false, 11},
    {"PT100", 442, 168, false, 11},           {"Heater", 442, 187, false, 11},
    {"Agitator", 544, 180, false, 11},        {"Transfer pomp:", 68, 315, false, 11},
    {"Transfer pomp:", 68, 483, false, 11},   {"Dosing pomp:", 220, 315, false, 11},
    {"Dosing pomp:", 220, 483, false, 11},    {"Flow:", 220, 281, false, 11},
    {"Flow:", 220, 449, false, 11},           {"Sewage flow", 323, 467, false, 11},
    {"Redox:", 323, 483, false, 11},          {"- untreated", 320, 495, false, 11},
    {"- treated", 472, 495, false, 11},       {"Control Switches:", 35, 1, true, 13},
    {"Status skid:", 195, 57, false, 11},     {"Proces ", 54, 25, false, 11},
    {"Transfer", 53, 38, false, 11},          {"pumps", 53, 49, false, 11},
    {"Dosing:", 134, 17, false, 11},          {"manual", 134, 33, false, 11},
    {"automatic", 133, 49, false, 11},
};

}  // namespace picture
