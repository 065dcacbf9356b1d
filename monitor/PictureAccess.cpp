/*
 * Turns the picture's colours and frames into words for assistive technology. Each state function
 * compares an element's current look with the exact colours or frame numbers the decoder produces
 * and returns the matching word with its active flag. Any other look reads "offline". Name
 * functions read fixed tables or the skid point catalogue. RaisedAlarmsText compares two indicator
 * snapshots to speak only newly raised alarms.
 */
#include "monitor/PictureAccess.h"

#include <QStringList>

#include "config/Accessible.h"
#include "monitor/PictureDecode.h"

namespace picture {

// Indicator 0 is quiet in plain green, all others in money green; red is checked first, so it
// means alarm for every indicator.
ElementState IndicatorState(int indicator, const QColor& colour) {
    const QColor clear = indicator == 0 ? kGreen : kMoneyGreen;
    if (colour == kRed) return {"alarm", true};
    if (colour == clear) return {"no alarm", false};
    return {kOfflineState, false};
}

ElementState LevelSwitchState(const QColor& colour) {
    if (colour == kRed) return {"tripped", true};
    if (colour == kMoneyGreen) return {"not tripped", false};
    return {kOfflineState, false};
}

ElementState EquipmentState(Equipment which, const QColor& colour) {
    // A heater shown in lime or green, or an agitator in red, reads offline.
    const QColor on = which == kHeater ? kRed : kLime;
    const QColor off = which == kHeater ? kMaroon : kGreen;
    if (colour == on) return {"on", true};
    if (colour == off) return {"off", false};
    return {kOfflineState, false};
}

ElementState AnimationState(Anim which, int frame) {
    // The branches rely on the Anim order: from kProces on are control switches, from kRinse up to
    // them valves, and below kRinse pumps. A frame matching neither of its kind's two frames reads
    // offline.
    if (which >= kProces) {
        if (frame == kSwitchOn) return {"on", true};
        if (frame == kSwitchOff) return {"off", false};
    } else if (which >= kRinse) {
        if (frame == kValveOpen) return {"open", true};
        if (frame == kValveClosed) return {"closed", false};
    } else {
        if (frame == kPumpRunning) return {"running", true};
        if (frame == kPumpStopped) return {"stopped", false};
    }
    return {kOfflineState, false};
}

QString ValueState(const QString& text, const char* unit) {
    // Example: "23.5" with unit "°C" reads "23.5 °C"; empty text or "----" reads "no value".
    if (text.isEmpty() || text == kNoValueText) return "no value";
    return text + ' ' + QString::fromUtf8(unit);
}

QString LevelSwitchName(LevelSwitch which) {
    return QString::fromUtf8(kLevelSwitchPoints[which]->name);
}

QString EquipmentName(Equipment which) {
    return QString::fromUtf8(kEquipmentPoints[which]->name);
}

QString AnimationName(Anim which) {
    // Indexed by Anim, so the order must follow the enumeration, and which must be below
    // kAnimCount.
    static const char* const names[kAnimCount] = {
        "Water pump",
        "H2O2 transfer pump",
        "H2O2 dosing pump",
        "FA transfer pump",
        "FA dosing pump",
        "Rinse water valve",
        "Water tank valve",
        "Water supply valve",
        "Control switch Proces",
        "Control switch Transfer pumps",
        "Control switch Dosing manual",
        "Control switch Dosing automatic",
    };
    return names[which];
}

QString BarName(Bar which) {
    static const char* const names[kBarCount] = {
        "Water tank level",       "H2O2 storage tank level", "FA storage tank level",
        "H2O2 buffer tank level", "FA buffer tank level",
    };
    return names[which];
}

QString ValueLabelName(int index) {
    // simplified() trims the text and collapses inner whitespace, so a hover text with line breaks
    // is read as one line.
    return QString::fromUtf8(kValueLabels[size_t(index)].point->name).simplified();
}

QString IndicatorName(int indicator) {
    return QString::fromUtf8(kIndicators[size_t(indicator)].point->name);
}

QString RaisedAlarmsText(const std::array<ElementState, kIndicatorCount>& before,
                         const std::array<ElementState, kIndicatorCount>& after) {
    QStringList raised;
    // Starts at 1, so the alarm light is never told. An indicator already in alarm stays silent
    // until it clears and rises again. Example: with indicator 1 in alarm before and indicators 1
    // and 2 after, only indicator 2 is said.
    for (int i = 1; i < kIndicatorCount; ++i)
        if (after[size_t(i)].active && !before[size_t(i)].active)
            raised << a11y::NameWithValue(IndicatorName(i), after[size_t(i)].text);
    return raised.join(", ");
}

}  // namespace picture
