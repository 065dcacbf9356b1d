// Where every live element of the process picture sits, in pixels relative to the client
// panel. The drawing of the skid is made to these places (its generator reads this file),
// so a tank body lies under its level bar and a pump symbol under its animation.
#pragma once

#include <array>

#include "skid/Points.h"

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

// What a value label shows comes from its point (skid/Points.h): the register in the poll
// tick's block R100..R121, its scale and unit, and its name as hover text.
enum Hover {
    kNoHover,             // the label has no hover text
    kHoverOnValue,        // the value shows the point's name
    kHoverOnValueAndUnit  // the value and its unit
};
struct ValueLabelSpec {
    const char* name;
    const skid::Point* point;
    int unitLeft;
    Hover hover;
    int left, top;  // design place; the text's right edge stays at left + kValueRightEdge
};
inline constexpr int kValueRightEdge = 17;
inline constexpr int kValueLabelCount = 18;

namespace points = skid::points;
inline constexpr std::array<ValueLabelSpec, kValueLabelCount> kValueLabels{{
    {"L100", &points::ReactionTemp, 472, kHoverOnValueAndUnit, 453, 220},
    {"L101", &points::H2o2Temp, 91, kHoverOnValue, 69, 265},
    {"L102", &points::FaTemp, 91, kHoverOnValue, 69, 433},
    {"L103", &points::WaterPressure, 214, kHoverOnValue, 195, 150},
    {"L104", &points::H2o2Pressure, 91, kHoverOnValue, 69, 297},
    {"L105", &points::FaPressure, 91, kHoverOnValue, 69, 465},
    {"L106", &points::RedoxUntreated, 432, kNoHover, 413, 495},
    {"L107", &points::RedoxTreated, 560, kHoverOnValue, 541, 495},
    {"L108", &points::SewageFlow, 512, kHoverOnValueAndUnit, 493, 467},
    {"L109", &points::SewageFlowRel, 432, kHoverOnValueAndUnit, 413, 467},
    {"L110", &points::H2o2Level, 91, kHoverOnValue, 69, 281},
    {"L111", &points::FaLevel, 91, kHoverOnValue, 69, 449},
    {"L112", &points::FaCounter, 280, kHoverOnValue, 261, 449},
    {"L113", &points::H2o2Counter, 280, kHoverOnValue, 261, 281},
    {"L114", &points::H2o2DosingSetpoint, 256, kHoverOnValue, 237, 329},
    {"L115", &points::FaDosingSetpoint, 256, kHoverOnValue, 237, 497},
    {"L116", &points::H2o2TransferSetpoint, 99, kHoverOnValue, 78, 329},
    {"L117", &points::FaTransferSetpoint, 99, kHoverOnValue, 77, 497},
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
inline constexpr std::array<const skid::Point*, kAnimCount> kAnimPoints{
    &points::WaterPump,
    &points::H2o2TransferPump,
    &points::DosingPumps,
    &points::FaTransferPump,
    &points::DosingPumps,
    &points::RinseValve,
    &points::Valve1,
    &points::Valve2,
    &points::ProcessSwitch,
    &points::TransferSwitch,
    &points::DosingManualSwitch,
    &points::DosingAutoSwitch,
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
inline constexpr std::array<const skid::Point*, kEquipmentCount> kEquipmentPoints{
    &points::Heater, &points::Agitator, &points::Cooler};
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
inline constexpr std::array<const skid::Point*, kLevelSwitchCount> kLevelSwitchPoints{
    &points::WaterTankHigh,    &points::WaterTankLow, &points::H2o2BufferHigh,
    &points::H2o2BufferLow,    &points::FaBufferHigh, &points::FaBufferLow,
    &points::ReactionHighHigh, &points::ReactionHigh, &points::ReactionLow,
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

// Indicators P105..P121, index 0 is the alarm light P105. Each shows a flag of the poll
// tick's status block F100..F121, captioned with the point's name: beside the panel, for
// P105 on it.
inline constexpr int kIndicatorCount = 17;
struct IndicatorSpec {
    const char* name;
    const skid::Point* point;
    int left, top;
};
inline constexpr Rect kAlarmLight{208, 24, 49, 17};
inline constexpr int kIndicatorWidth = 17;
inline constexpr int kIndicatorHeight = 16;
inline constexpr std::array<IndicatorSpec, kIndicatorCount> kIndicators{{
    {"P105", &points::AlarmLight, 208, 24},
    {"P106", &points::AlarmLeak, 272, 8},
    {"P107", &points::AlarmReactionLow, 272, 24},
    {"P108", &points::AlarmWaterTankLow, 272, 40},
    {"P109", &points::AlarmFaBufferLow, 272, 56},
    {"P110", &points::AlarmH2o2BufferLow, 272, 72},
    {"P111", &points::AlarmLowPressure, 272, 96},
    {"P112", &points::AlarmEmergencyStop, 272, 112},
    {"P113", &points::AlarmBreakers, 272, 128},
    {"P114", &points::AlarmTempHigh, 416, 8},
    {"P115", &points::AlarmTempLow, 416, 24},
    {"P116", &points::AlarmH2o2TempRise, 416, 40},
    {"P117", &points::AlarmFaTempRise, 416, 56},
    {"P118", &points::AlarmPowerFail, 416, 80},
    {"P119", &points::AlarmLowBattery, 416, 96},
    {"P120", &points::AlarmNoSewageFlow, 416, 112},
    {"P121", &points::AlarmReactionHigh, 416, 128},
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
