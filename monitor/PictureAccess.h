// The process picture in words, for assistive technology: what each live element is
// called and what its colour or frame says. Plain functions of the element and its look.
#pragma once

#include <QColor>
#include <QString>
#include <array>

#include "resources/picture/PictureLayout.h"

namespace picture {

// An element's state in words; `active` is true for alarm, tripped, on, running, open.
struct ElementState {
    QString text;
    bool active = false;
    bool operator==(const ElementState&) const = default;
};

inline constexpr const char* kOfflineState = "offline";

// P106..P121 (red: alarm, money green: no alarm) and the alarm light P105 (red: alarm,
// green: no alarm); any other colour is the offline or design look.
ElementState IndicatorState(int indicator, const QColor& colour);
// Red: tripped, money green: not tripped.
ElementState LevelSwitchState(const QColor& colour);
// Heater red/maroon, agitator and cooler lime/green: on/off.
ElementState EquipmentState(Equipment which, const QColor& colour);
// Valves open/closed, pumps running/stopped, control switches on/off, by frame.
ElementState AnimationState(Anim which, int frame);
// A value label's text with its unit ("23.5 °C"); "no value" for the offline "----".
QString ValueState(const QString& text, const char* unit);

// Names of the elements that carry no caption of their own.
QString LevelSwitchName(LevelSwitch which);
QString EquipmentName(Equipment which);
QString AnimationName(Anim which);
QString BarName(Bar which);
// The label's hover text, tidied; a name of its own for the label without one.
QString ValueLabelName(int index);
QString IndicatorName(int indicator);

// What a screen reader says of the alarms a status read raised: each indicator P106..P121
// that shows an alarm now and did not before, "Emergency stop: alarm", joined by commas;
// empty when none was raised. The alarm light P105 stands for them all and is not told.
QString RaisedAlarmsText(const std::array<ElementState, kIndicatorCount>& before,
                         const std::array<ElementState, kIndicatorCount>& after);

}  // namespace picture
