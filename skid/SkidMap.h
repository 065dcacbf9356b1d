// The skid's PLC resources, defined once: every register and flag that the skid's PLC
// program keeps and that the station reads or writes, and the blocks in which the station
// transfers them. The skid's program, the built-in skid, toravel-plc, the process picture,
// the settings and simulation windows and the resource list all take their addresses from
// here. The addresses are fixed by the PLC program on the real skid: do not move them.
#pragma once

#include <cstdint>

namespace skid {

// Registers.
inline constexpr int kRegSkidNumber = 10;
inline constexpr int kRegReactionTemp = 100;          // 0.1 °C
inline constexpr int kRegH2o2Temp = 101;              // 0.1 °C, storage tank
inline constexpr int kRegFaTemp = 102;                // 0.1 °C, storage tank
inline constexpr int kRegWaterPressure = 103;         // 0.1 bar, water supply
inline constexpr int kRegH2o2Pressure = 104;          // 0.01 bar, storage tank
inline constexpr int kRegFaPressure = 105;            // 0.01 bar, storage tank
inline constexpr int kRegRedoxUntreated = 106;        // mV
inline constexpr int kRegRedoxTreated = 107;          // mV
inline constexpr int kRegSewageFlow = 108;            // m3/h
inline constexpr int kRegSewageFlowRel = 109;         // 0.1 % of the sensor range
inline constexpr int kRegH2o2Level = 110;             // 0.1 %, storage tank
inline constexpr int kRegFaLevel = 111;               // 0.1 %, storage tank
inline constexpr int kRegFaCounter = 112;             // mL dosed
inline constexpr int kRegH2o2Counter = 113;           // mL dosed
inline constexpr int kRegH2o2DosingSetpoint = 114;    // 0.1 %
inline constexpr int kRegFaDosingSetpoint = 115;      // 0.1 %
inline constexpr int kRegH2o2TransferSetpoint = 116;  // 0.1 %
inline constexpr int kRegFaTransferSetpoint = 117;    // 0.1 %

// Settings, R200..R221 (retentive: a cold restart keeps them).
inline constexpr int kSetConstantFa = 200;
inline constexpr int kSetConstantH2o2 = 201;
inline constexpr int kSetH2o2Transfer = 202;
inline constexpr int kSetFaTransfer = 203;
inline constexpr int kSetTempTooHigh = 204;
inline constexpr int kSetTempSetpoint = 205;
inline constexpr int kSetTempTooLow = 206;
inline constexpr int kSetLowPressure = 207;
inline constexpr int kSetHeaterHysteresis = 208;
inline constexpr int kSetFaSensorRange = 209;
inline constexpr int kSetH2o2SensorRange = 210;
inline constexpr int kSetFullDosingAtStart = 211;
inline constexpr int kSetDosingSpan = 212;
inline constexpr int kSetFullDosingPerSpan = 213;
inline constexpr int kSetSampleTime = 214;
inline constexpr int kSetRinseTime = 215;
inline constexpr int kSetHeaterDelay = 216;
inline constexpr int kSetCoolerDelay = 217;
inline constexpr int kSetFaTankHeight = 218;
inline constexpr int kSetH2o2TankHeight = 219;
inline constexpr int kSetCoolerHysteresis = 220;
inline constexpr int kSetSewageRange = 221;

// Simulation twins, written by the simulation window while simulation mode is on.
inline constexpr int kRegSimReactionTemp = 600;    // twin of R100, same scale
inline constexpr int kRegSimH2o2Temp = 601;        // twin of R101
inline constexpr int kRegSimFaTemp = 602;          // twin of R102
inline constexpr int kRegSimWaterPressure = 603;   // twin of R103
inline constexpr int kRegSimH2o2Pressure = 604;    // twin of R104
inline constexpr int kRegSimFaPressure = 605;      // twin of R105
inline constexpr int kRegSimWaterTankLevel = 620;  // %
inline constexpr int kRegSimH2o2BufferLevel = 621;
inline constexpr int kRegSimFaBufferLevel = 622;
inline constexpr int kRegSimReactionLevel = 623;

// Flags: skid status and alarms.
inline constexpr int kFlagStatusOff = 100;
inline constexpr int kFlagStatusRunning = 101;
inline constexpr int kFlagStatusManual = 102;
inline constexpr int kFlagStatusRinse = 103;
inline constexpr int kFlagStatusDosingOff = 104;
inline constexpr int kFlagAlarmLight = 105;
inline constexpr int kFlagAlarmLeak = 106;
inline constexpr int kFlagAlarmReactionLow = 107;
inline constexpr int kFlagAlarmWaterTankLow = 108;
inline constexpr int kFlagAlarmFaBufferLow = 109;
inline constexpr int kFlagAlarmH2o2BufferLow = 110;
inline constexpr int kFlagAlarmLowPressure = 111;
inline constexpr int kFlagAlarmEmergencyStop = 112;
inline constexpr int kFlagAlarmBreakers = 113;
inline constexpr int kFlagAlarmTempHigh = 114;
inline constexpr int kFlagAlarmTempLow = 115;
inline constexpr int kFlagAlarmH2o2TempRise = 116;
inline constexpr int kFlagAlarmFaTempRise = 117;
inline constexpr int kFlagAlarmPowerFail = 118;
inline constexpr int kFlagAlarmLowBattery = 119;
inline constexpr int kFlagAlarmNoSewageFlow = 120;
inline constexpr int kFlagAlarmReactionHigh = 121;
inline constexpr int kFirstAlarm = kFlagAlarmLeak;
inline constexpr int kLastAlarm = kFlagAlarmReactionHigh;

// Flags: simulation mode and the switches of card 1.
inline constexpr int kFlagSimulation = 600;
inline constexpr int kFlagSwitchProcess = 610;
inline constexpr int kFlagSwitchTransfer = 611;
inline constexpr int kFlagSwitchDosingManual = 612;
inline constexpr int kFlagSwitchDosingAuto = 613;
inline constexpr int kFlagSwitchRinse = 614;
inline constexpr int kFlagResetAlarm = 615;
inline constexpr int kFlagResetCounter = 616;
inline constexpr int kFlagEmergencyStop = 617;

// Flags: level switches, "0" = tripped.
inline constexpr int kFlagReactionHigh = 620;
inline constexpr int kFlagReactionLow = 621;
inline constexpr int kFlagWaterTankHigh = 622;
inline constexpr int kFlagWaterTankLow = 623;
inline constexpr int kFlagH2o2BufferHigh = 624;
inline constexpr int kFlagH2o2BufferLow = 625;
inline constexpr int kFlagFaBufferHigh = 626;
inline constexpr int kFlagFaBufferLow = 627;
inline constexpr int kFlagReactionHighHigh = 637;

// Flags: inputs of card 3, "1" = the signal is on.
inline constexpr int kFlagLeakProbe = 630;         // conductivity probe in the drip tray
inline constexpr int kFlagH2o2Meter = 631;         // pulse of the H2O2 flow meter
inline constexpr int kFlagFaMeter = 632;           // pulse of the FA flow meter
inline constexpr int kFlagThermal = 633;           // a motor breaker tripped
inline constexpr int kFlagPowerFail = 634;         // mains lost, running on the UPS
inline constexpr int kFlagWaterPressureLow = 635;  // pressure switch of the water supply
inline constexpr int kFlagDoorsOpen = 636;         // cabinet doors open

// Flags: output images of the equipment.
inline constexpr int kFlagHeater = 670;
inline constexpr int kFlagWaterPump = 671;
inline constexpr int kFlagH2o2TransferPump = 672;
inline constexpr int kFlagFaTransferPump = 673;
inline constexpr int kFlagDosingPumps = 674;
inline constexpr int kFlagAgitator = 684;
inline constexpr int kFlagCooler = 685;
inline constexpr int kFlagRinseValve = 687;
inline constexpr int kFlagValve2 = 688;  // water from the pump into the reaction tank
inline constexpr int kFlagValve1 = 689;  // mains water into the water tank
inline constexpr int kFirstEquipment = kFlagHeater;
inline constexpr int kLastEquipment = 691;
// The equipment flags F670..F691 drive the physical outputs O48..O69.
inline constexpr int kFirstEquipmentOutput = 48;

// The number this skid reports in R10.
inline constexpr int kSkidNumber = 6;

// ---- Blocks ---------------------------------------------------------------------------

// Media letters, passed to the PLC library as their character codes.
inline constexpr int32_t kRegisters = 'R';
inline constexpr int32_t kFlags = 'F';

// One block transfer: `count` consecutive resources of one medium from `first` on. Element
// i of the transfer's buffer belongs to address first + i.
struct Block {
    int32_t media;
    int32_t first;
    int32_t count;

    constexpr int32_t last() const { return first + count - 1; }
    constexpr bool holds(int32_t address) const { return address >= first && address <= last(); }
};

// Where an address lies in a block's buffer. Checked when the program is compiled: naming
// an address the block does not hold is a build error, not a wrong element at run time.
consteval int At(const Block& block, int32_t address) {
    if (!block.holds(address)) throw "the block does not hold this address";
    return address - block.first;
}

namespace blocks {
inline constexpr Block SkidNumber{kRegisters, kRegSkidNumber, 1};
// The poll tick's reads, in the order the tick makes them.
inline constexpr Block Values{kRegisters, kRegReactionTemp, 22};               // R100..R121
inline constexpr Block Equipment{kFlags, kFirstEquipment, 22};                 // F670..F691
inline constexpr Block ControlSwitches{kFlags, kFlagSwitchProcess, 5};         // F610..F614
inline constexpr Block LevelSwitches{kFlags, kFlagReactionHigh, 8};            // F620..F627
inline constexpr Block SimulatedLevels{kRegisters, kRegSimWaterTankLevel, 3};  // R620..R622
inline constexpr Block Card3{kFlags, kFlagLeakProbe, 8};                       // F630..F637
inline constexpr Block Status{kFlags, kFlagStatusOff, 22};                     // F100..F121
// Simulation mode and the alarm reset.
inline constexpr Block SimulationMode{kFlags, kFlagSimulation, 1};
inline constexpr Block AlarmReset{kFlags, kFlagResetAlarm, 1};
// The settings page: the 22 settings, read and written whole.
inline constexpr Block Settings{kRegisters, kSetConstantFa, 22};  // R200..R221
// The simulation window.
inline constexpr Block SimLevels{kRegisters, kRegSimWaterTankLevel, 4};  // R620..R623
inline constexpr Block SimValues{kRegisters, kRegSimReactionTemp, 6};    // R600..R605
inline constexpr Block Card1{kFlags, kFlagSwitchProcess, 8};             // F610..F617
inline constexpr Block SimCard3{kFlags, kFlagLeakProbe, 8};              // F630..F637
}  // namespace blocks

static_assert(blocks::Values.holds(kRegFaTransferSetpoint));
static_assert(blocks::Equipment.last() == kLastEquipment);
static_assert(blocks::Settings.last() == kSetSewageRange);
static_assert(blocks::Status.last() == kLastAlarm);
static_assert(blocks::Card1.last() == kFlagEmergencyStop);
static_assert(blocks::SimCard3.last() == kFlagReactionHighHigh);
static_assert(blocks::LevelSwitches.last() == kFlagFaBufferLow);
static_assert(blocks::SimLevels.last() == kRegSimReactionLevel);
static_assert(blocks::SimValues.last() == kRegSimFaPressure);

}  // namespace skid
