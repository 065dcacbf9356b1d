#include "monitor/PictureAccess.h"

#include "monitor/PictureDecode.h"

namespace picture {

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
    const QColor on = which == kHeater ? kRed : kLime;
    const QColor off = which == kHeater ? kMaroon : kGreen;
    if (colour == on) return {"on", true};
    if (colour == off) return {"off", false};
    return {kOfflineState, false};
}

ElementState AnimationState(Anim which, int frame) {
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
    if (text.isEmpty() || text == kNoValueText) return "no value";
    return text + ' ' + QString::fromUtf8(unit);
}

QString LevelSwitchName(LevelSwitch which) {
    static const char* const names[kLevelSwitchCount] = {
        "Water tank high level switch",         "Water tank low level switch",
        "H2O2 buffer tank high level switch",   "H2O2 buffer tank low level switch",
        "FA buffer tank high level switch",     "FA buffer tank low level switch",
        "Reaction tank high-high level switch", "Reaction tank high level switch",
        "Reaction tank low level switch",
    };
    return names[which];
}

QString EquipmentName(Equipment which) {
    static const char* const names[kEquipmentCount] = {"Heater", "Agitator", "Cooler"};
    return names[which];
}

QString AnimationName(Anim which) {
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
    const ValueLabelSpec& entry = kValueLabels[size_t(index)];
    if (!entry.hint) return "Redox untreated";
    return QString::fromUtf8(entry.hint).simplified();
}

QString IndicatorName(int indicator) {
    if (indicator == 0) return "ALARM";
    return kIndicators[size_t(indicator)].caption;
}

}  // namespace picture
