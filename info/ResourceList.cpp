#include "info/ResourceList.h"

#include "skid/SkidMap.h"

namespace info {

namespace {
// The rule above and below each heading: 51 minus signs.
const QString kRule(51, u'-');

// A line names its resource as letter, blank, number and three blanks; the addresses come
// from the skid's map, so the list documents what the station really reads.
QString Flag(int address, const char* text) {
    return QStringLiteral("F %1   %2").arg(address).arg(QString::fromUtf8(text));
}
QString Register(int address, const char* text) {
    return QStringLiteral("R %1   %2").arg(address).arg(QString::fromUtf8(text));
}
// A run-time register with its simulation twin in brackets: R100..R109 pair with
// R600..R609, in the same order.
QString Twin(int address, const char* text) {
    const int twin = address - skid::kRegReactionTemp + skid::kRegSimReactionTemp;
    return QStringLiteral("R %1(%2)   %3").arg(address).arg(twin).arg(QString::fromUtf8(text));
}
}  // namespace

QStringList ResourceListLines() {
    // The degree marks are the masculine ordinal indicator U+00BA, as the list has always
    // shown them; blanks inside the lines and the one-blank separator lines are part of it.
    return {
        kRule,
        "Flags statussen",
        kRule,
        Flag(skid::kFlagStatusOff, "status skid: OFF"),
        Flag(skid::kFlagStatusRunning, "status skid: process is running"),
        Flag(skid::kFlagStatusManual, "status skid: dosing pumps runs manual"),
        Flag(skid::kFlagStatusRinse, "status skid: rinse water"),
        Flag(skid::kFlagStatusDosingOff, "status skid: dosing pumps OFF"),
        Flag(skid::kFlagAlarmLight, "red signal light alarm"),
        kRule,
        "Flags alarmen",
        kRule,
        Flag(skid::kFlagAlarmLeak, "alarm liquid leak"),
        Flag(skid::kFlagAlarmReactionLow, "alarm low water level in reactiontank"),
        Flag(skid::kFlagAlarmWaterTankLow, "alarm low water level in watertank"),
        Flag(skid::kFlagAlarmFaBufferLow, "alarm low FA level in buffertank"),
        " ",
        Flag(skid::kFlagAlarmH2o2BufferLow, "alarm low H2O2 level in buffertank"),
        Flag(skid::kFlagAlarmLowPressure, "alarm low water pressure in water supply system"),
        Flag(skid::kFlagAlarmEmergencyStop, "alarm emergency stop"),
        Flag(skid::kFlagAlarmBreakers, "alarm collect failure circuit breakers"),
        Flag(skid::kFlagAlarmTempHigh, "alarm water temperature reactiontank to high"),
        Flag(skid::kFlagAlarmTempLow, "alarm water temperature reactiontank to low"),
        Flag(skid::kFlagAlarmH2o2TempRise, "alarm H2O2 temperature in storagetank rise to fast"),
        Flag(skid::kFlagAlarmFaTempRise, "alarm FA temperature in storagetank rise to fast"),
        Flag(skid::kFlagAlarmPowerFail, "power fail, UPS backup active"),
        Flag(skid::kFlagAlarmLowBattery, "low battery PLC"),
        " ",
        Flag(skid::kFlagAlarmNoSewageFlow, "No sewage flow"),
        Flag(skid::kFlagAlarmReactionHigh, "alarm to high level in reaction tank"),
        " ",
        kRule,
        "Registers run-time, simulatie (...)",
        kRule,
        Twin(skid::kRegReactionTemp, "water temperature in reaction tank (0.1 \u00BAC)"),
        Twin(skid::kRegH2o2Temp, "H2O2 temperature in storage tank (0.1 \u00BAC)"),
        Twin(skid::kRegFaTemp, "FA temperature in storage tank (0.1 \u00BAC)"),
        Twin(skid::kRegWaterPressure, "pressure watersupply (0.1 Bar)"),
        Twin(skid::kRegH2o2Pressure, "pressure H2O2 in storage tank [0 ... 1000] (0.1Bar)"),
        Twin(skid::kRegFaPressure, "pressure FA in storage tank [0 ... 1000] (0.1Bar)"),
        Twin(skid::kRegRedoxUntreated, "Redox untreated [-1500 ... 1500] (mV)"),
        Twin(skid::kRegRedoxTreated, "Redox treated [-1500 ... 1500] (mV)"),
        Twin(skid::kRegSewageFlow, "Sewage flow [m3/h]"),
        Twin(skid::kRegSewageFlowRel, "Sewage flow 0 ... 1000 [0.1%]"),
        " ",
        Register(skid::kRegH2o2Level, "level of the H2O2 in storage tank  [0 ... 1000] (0.1%)"),
        Register(skid::kRegFaLevel, "level of the FA in storage tank  [0 ... 1000] (0.1%)"),
        Register(skid::kRegFaCounter, "value flow counter FA  (mL)"),
        Register(skid::kRegH2o2Counter, "value flow counter H2O2 (mL)"),
        Register(skid::kRegH2o2DosingSetpoint, "setpoint dosingpump H2O2 [0 ... 1000] (0.1%)"),
        Register(skid::kRegFaDosingSetpoint, "setpoint dosingpump FA [0 ... 1000] (0.1%)"),
        Register(skid::kRegH2o2TransferSetpoint, "setpoint transferpump H2O2 [0 ... 1000] (0.1%)"),
        Register(skid::kRegFaTransferSetpoint, "setpoint transferpump FA [0 ... 1000] (0.1%)"),
        "",
        kRule,
        "Registers instellingen",
        kRule,
        Register(skid::kSetConstantFa, "constant FA [0 ... 1000]"),
        Register(skid::kSetConstantH2o2, "constant H2O2 [0 ... 1000]"),
        Register(skid::kSetH2o2Transfer, "setpoint transferpump H2O2 0 ... 1000 (0.1%)"),
        Register(skid::kSetFaTransfer, "setpoint transferpump FA 0 ... 1000 (0.1%)"),
        Register(skid::kSetTempTooHigh, "water temperature reactiontank to high (10\u00BAC)"),
        Register(skid::kSetTempSetpoint,
                 "setpoint of the water temperature in the reactiontank (0.1 \u00BAC)"),
        Register(skid::kSetTempTooLow, "water temperature reactiontank to low (10 = 1 C)"),
        Register(skid::kSetLowPressure, "low pressure in water supply system (10 = 1 Bar)"),
        Register(skid::kSetHeaterHysteresis,
                 "temp hysteresis of the heater 5 ... 30 (0.5 ... 3.0 \u00BAC)"),
        Register(skid::kSetFaSensorRange,
                 "max range of the level sensor in the FA storage tank  [0.1 metre]"),
        " ",
        Register(skid::kSetH2o2SensorRange,
                 "max range of the level sensor in the H2O2 storage tank  [0.1 metre]"),
        Register(skid::kSetFullDosingAtStart, "time for full dosing capacity with start up (sec)"),
        Register(skid::kSetDosingSpan, "time span for full dosing capacity (sec)"),
        Register(skid::kSetFullDosingPerSpan,
                 "time for full dosing capacity every time span (sec)"),
        Register(skid::kSetSampleTime, "sample time to log data [00:01 ... 24:00] (HH:MM)"),
        Register(skid::kSetRinseTime, "time rinse water valve is open (sec)"),
        Register(skid::kSetHeaterDelay, "time delay for swithing heater on and off (sec)"),
        Register(skid::kSetCoolerDelay, "time delay for swithing cooler on and off (sec)"),
        Register(skid::kSetFaTankHeight, "height of the FA storage tank  [0.1] (metre)"),
        Register(skid::kSetH2o2TankHeight, "height of the H2O2 storage tank  [0.1] (metre)"),
        " ",
        Register(skid::kSetCoolerHysteresis,
                 "temp hysteresis of the cooler  [5 ... 30] (0.1\u00BAC)"),
        Register(skid::kSetSewageRange, "max range of the sewage sensor"),
    };
}

}  // namespace info
