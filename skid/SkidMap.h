// The skid's PLC resources by address: the blocks in which the station transfers them
// (skid/Blocks.h) and, under the names the station has long used for them, the address of
// every point of the skid's catalogue (skid/Points.h). The addresses are written once, in
// the catalogue's rows; these names only repeat them for code that needs the number alone.
#pragma once

#include <cstdint>

#include "skid/Blocks.h"
#include "skid/Points.h"

namespace skid {

// Registers.
inline constexpr int kRegSkidNumber = points::SkidNumber.address;
// Each name takes only the address from the catalogue row of the same name, so moving a point in
// skid/Points.h moves its name with it and no number is written twice.
inline constexpr int kRegReactionTemp = points::ReactionTemp.address;
inline constexpr int kRegWaterPressure = points::WaterPressure.address;
inline constexpr int kRegH2o2Pressure = points::H2o2Pressure.address;
inline constexpr int kRegFaPressure = points::FaPressure.address;
inline constexpr int kRegRedoxUntreated = points::RedoxUntreated.address;
inline constexpr int kRegRedoxTreated = points::RedoxTreated.address;
inline constexpr int kRegSewageFlow = points::SewageFlow.address;
inline constexpr int kRegSewageFlowRel = points::SewageFlowRel.address;
inline constexpr int kRegH2o2Level = points::H2o2Level.address;
inline constexpr int kRegFaLevel = points::FaLevel.address;
inline constexpr int kRegFaCounter = points::FaCounter.address;
inline constexpr int kRegH2o2Counter = points::H2o2Counter.address;
// The dosing and transfer setpoints are grouped with the process registers here, not with the
// settings below.
inline constexpr int kRegH2o2DosingSetpoint = points::H2o2DosingSetpoint.address;
inline constexpr int kRegFaDosingSetpoint = points::FaDosingSetpoint.address;
inline constexpr int kRegH2o2TransferSetpoint = points::H2o2TransferSetpoint.address;
inline constexpr int kRegFaTransferSetpoint = points::FaTransferSetpoint.address;

// Settings, R200..R221 (retentive: a cold restart keeps them).
inline constexpr int kSetConstantFa = points::ConstantFa.address;
// Like the registers above, each setting is only an alias. The R200..R221 span holds only as long
// as the catalogue rows keep those addresses, and nothing in this file checks it.
inline constexpr int kSetConstantH2o2 = points::ConstantH2o2.address;
inline constexpr int kSetH2o2Transfer = points::H2o2Transfer.address;
inline constexpr int kSetFaTransfer = points::FaTransfer.address;
inline constexpr int kSetTempTooHigh = points::TempTooHigh.address;
inline constexpr int kSetTempSetpoint = points::TempSetpoint.address;
inline constexpr int kSetTempTooLow = points::TempTooLow.address;
inline constexpr int kSetLowPressure = points::LowPressure.address;
inline constexpr int kSetHeaterHysteresis = points::HeaterHysteresis.address;
inline constexpr int kSetFaSensorRange = points::FaSensorRange.address;
inline constexpr int kSetH2o2SensorRange = points::H2o2SensorRange.address;
inline constexpr int kSetFullDosingAtStart = points::FullDosingAtStart.address;
inline constexpr int kSetDosingSpan = points::DosingSpan.address;
inline constexpr int kSetFullDosingPerSpan = points::FullDosingPerSpan.address;
inline constexpr int kSetSampleTime = points::SampleTime.address;
inline constexpr int kSetRinseTime = points::RinseTime.address;
inline constexpr int kSetHeaterDelay = points::HeaterDelay.address;
inline constexpr int kSetCoolerDelay = points::CoolerDelay.address;
inline constexpr int kSetFaTankHeight = points::FaTankHeight.address;
inline constexpr int kSetH2o2TankHeight = points::H2o2TankHeight.address;
inline constexpr int kSetCoolerHysteresis = points::CoolerHysteresis.address;
inline constexpr int kSetSewageRange = points::SewageRange.address;

// Simulation twins, written by the simulation window while simulation mode is on.
inline constexpr int kRegSimReactionTemp = points::SimReactionTemp.address;
// The temperature and pressure twins end on SimFaPressure, which must close the SimValues block.
// The level twins end on SimReactionLevel, which must close the SimLevels block. Both are checked
// at the end of this file.
inline constexpr int kRegSimH2o2Temp = points::SimH2o2Temp.address;
inline constexpr int kRegSimFaTemp = points::SimFaTemp.address;
inline constexpr int kRegSimWaterPressure = points::SimWaterPressure.address;
inline constexpr int kRegSimH2o2Pressure = points::SimH2o2Pressure.address;
inline constexpr int kRegSimFaPressure = points::SimFaPressure.address;
inline constexpr int kRegSimWaterTankLevel = points::SimWaterTankLevel.address;
inline constexpr int kRegSimH2o2BufferLevel = points::SimH2o2BufferLevel.address;
inline constexpr int kRegSimFaBufferLevel = points::SimFaBufferLevel.address;
inline constexpr int kRegSimReactionLevel = points::SimReactionLevel.address;

// Flags: skid status and alarms.
inline constexpr int kFlagStatusOff = points::StatusOff.address;
// The status flags open the Status block. The check at the end of this file pins the block's first
// address to StatusOff and its last to kLastAlarm, so status and alarms travel in one transfer.
inline constexpr int kFlagStatusRunning = points::StatusRunning.address;
inline constexpr int kFlagStatusManual = points::StatusManual.address;
inline constexpr int kFlagStatusRinse = points::StatusRinse.address;
inline constexpr int kFlagStatusDosingOff = points::StatusDosingOff.address;
inline constexpr int kFlagAlarmLight = points::AlarmLight.address;
inline constexpr int kFlagAlarmLeak = points::AlarmLeak.address;
inline constexpr int kFlagAlarmReactionLow = points::AlarmReactionLow.address;
inline constexpr int kFlagAlarmWaterTankLow = points::AlarmWaterTankLow.address;
inline constexpr int kFlagAlarmFaBufferLow = points::AlarmFaBufferLow.address;
inline constexpr int kFlagAlarmH2o2BufferLow = points::AlarmH2o2BufferLow.address;
inline constexpr int kFlagAlarmLowPressure = points::AlarmLowPressure.address;
inline constexpr int kFlagAlarmEmergencyStop = points::AlarmEmergencyStop.address;
inline constexpr int kFlagAlarmBreakers = points::AlarmBreakers.address;
inline constexpr int kFlagAlarmTempHigh = points::AlarmTempHigh.address;
inline constexpr int kFlagAlarmTempLow = points::AlarmTempLow.address;
inline constexpr int kFlagAlarmH2o2TempRise = points::AlarmH2o2TempRise.address;
inline constexpr int kFlagAlarmFaTempRise = points::AlarmFaTempRise.address;
inline constexpr int kFlagAlarmPowerFail = points::AlarmPowerFail.address;
inline constexpr int kFlagAlarmLowBattery = points::AlarmLowBattery.address;
inline constexpr int kFlagAlarmNoSewageFlow = points::AlarmNoSewageFlow.address;
inline constexpr int kFlagAlarmReactionHigh = points::AlarmReactionHigh.address;
// kFirstAlarm and kLastAlarm alias the AlarmLeak and AlarmReactionHigh addresses. Code that walks
// the alarms between them depends on the catalogue's address order. kLastAlarm must also be the
// Status block's last address, or the build fails.
inline constexpr int kFirstAlarm = kFlagAlarmLeak;
inline constexpr int kLastAlarm = kFlagAlarmReactionHigh;

// Flags: simulation mode and the switches of card 1.
inline constexpr int kFlagSimulation = points::Simulation.address;
// The Card1 block must end on kFlagEmergencyStop, so a card-1 point placed after it in the
// catalogue stops the build instead of quietly falling outside the transfer.
inline constexpr int kFlagSwitchProcess = points::ProcessSwitch.address;
inline constexpr int kFlagSwitchTransfer = points::TransferSwitch.address;
inline constexpr int kFlagSwitchDosingManual = points::DosingManualSwitch.address;
inline constexpr int kFlagSwitchDosingAuto = points::DosingAutoSwitch.address;
inline constexpr int kFlagSwitchRinse = points::RinseSwitch.address;
inline constexpr int kFlagResetAlarm = points::ResetAlarm.address;
inline constexpr int kFlagResetCounter = points::ResetCounter.address;
inline constexpr int kFlagEmergencyStop = points::EmergencyStop.address;

// Flags: level switches, "0" = tripped.
inline constexpr int kFlagReactionHigh = points::ReactionHigh.address;
// The LevelSwitches block must end on FaBufferLow, while the SimCard3 block must end on
// ReactionHighHigh, the last switch listed here.
inline constexpr int kFlagReactionLow = points::ReactionLow.address;
inline constexpr int kFlagWaterTankHigh = points::WaterTankHigh.address;
inline constexpr int kFlagWaterTankLow = points::WaterTankLow.address;
inline constexpr int kFlagH2o2BufferHigh = points::H2o2BufferHigh.address;
inline constexpr int kFlagH2o2BufferLow = points::H2o2BufferLow.address;
inline constexpr int kFlagFaBufferHigh = points::FaBufferHigh.address;
inline constexpr int kFlagFaBufferLow = points::FaBufferLow.address;
inline constexpr int kFlagReactionHighHigh = points::ReactionHighHigh.address;

// Flags: inputs of card 3, "1" = the signal is on.
inline constexpr int kFlagLeakProbe = points::LeakProbe.address;
// These inputs read in the opposite sense to the level switches above, so code testing for an
// active signal must check the group a flag belongs to.
inline constexpr int kFlagH2o2Meter = points::H2o2Meter.address;
inline constexpr int kFlagFaMeter = points::FaMeter.address;
inline constexpr int kFlagThermal = points::Thermal.address;
inline constexpr int kFlagPowerFail = points::PowerFail.address;
inline constexpr int kFlagWaterPressureLow = points::WaterPressureLow.address;
inline constexpr int kFlagDoorsOpen = points::DoorsOpen.address;

// Flags: output images of the equipment.
inline constexpr int kFlagHeater = points::Heater.address;
// Per the note below, these flags map one to one onto outputs: output = flag − kFirstEquipment +
// kFirstEquipmentOutput. For example, F675 gives 675 − 670 + 48 = O53.
inline constexpr int kFlagWaterPump = points::WaterPump.address;
inline constexpr int kFlagH2o2TransferPump = points::H2o2TransferPump.address;
inline constexpr int kFlagFaTransferPump = points::FaTransferPump.address;
inline constexpr int kFlagDosingPumps = points::DosingPumps.address;
inline constexpr int kFlagAgitator = points::Agitator.address;
inline constexpr int kFlagCooler = points::Cooler.address;
inline constexpr int kFlagRinseValve = points::RinseValve.address;
inline constexpr int kFlagValve2 = points::Valve2.address;
inline constexpr int kFlagValve1 = points::Valve1.address;
// The range comes from the Equipment block itself, so it spans the whole block whether or not
// every address has a name here. first is a field and last() is a call.
inline constexpr int kFirstEquipment = blocks::Equipment.first;
inline constexpr int kLastEquipment = blocks::Equipment.last();
// The equipment flags F670..F691 drive the physical outputs O48..O69.
inline constexpr int kFirstEquipmentOutput = 48;

// The number this skid reports in R10.
inline constexpr int kSkidNumber = 6;

// The blocks begin and end where the station expects their named points.
static_assert(blocks::Equipment.first == kFlagHeater);
// These checks run at compile time. If a catalogue row moves away from its block's edge, the build
// fails instead of the station transferring a block that misses the point or carries a stranger.
static_assert(blocks::Status.first == kFlagStatusOff && blocks::Status.last() == kLastAlarm);
static_assert(blocks::Card1.last() == kFlagEmergencyStop);
// SimCard3 and LevelSwitches end on different switches: ReactionHighHigh and FaBufferLow.
static_assert(blocks::SimCard3.last() == kFlagReactionHighHigh);
static_assert(blocks::LevelSwitches.last() == kFlagFaBufferLow);
// The simulation twins form two blocks, one of levels and one of other values, each with its own
// end point.
static_assert(blocks::SimLevels.last() == kRegSimReactionLevel);
static_assert(blocks::SimValues.last() == kRegSimFaPressure);

}  // namespace skid
