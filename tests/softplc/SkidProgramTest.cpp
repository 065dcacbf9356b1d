// The skid's PLC program on the soft PLC, driven in simulated time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "skid/SkidMap.h"
#include "softplc/CivilTime.h"
#include "softplc/SkidProgram.h"
#include "softplc/SkidRetentive.h"
#include "softplc/SoftPlc.h"

namespace {

using namespace skid;
using softplc::SkidStart;

// 1 May 2024, 10:00 on the PLC clock: the hour a skid without a clock starts its day at.
const int64_t kMayMorningS = softplc::SecondsFromCivil({2024, 5, 1, 10, 0, 0});

// One skid on its soft PLC, with a clock the test moves; the PLC clock runs with it.
struct Skid {
    softplc::SoftPlc plc;
    int64_t nowMs = 0;

    explicit Skid(SkidStart start = SkidStart::InService, uint64_t seed = 6,
                  int64_t clockS = kMayMorningS)
        : plc(std::make_unique<softplc::SkidProgram>(seed, start)) {
        plc.setWallClock([this, clockS] { return clockS + nowMs / 1000; });
        plc.advanceTo(0);
    }
    const softplc::SkidModel& plant() {
        return static_cast<softplc::SkidProgram&>(plc.program()).plant();
    }
    softplc::PlcMemory& m() { return plc.memory(); }
    bool flag(int f) { return m().flag(f); }
    int32_t reg(int r) { return m().reg(r); }
    void set(int f, bool on) { m().setFlag(f, on); }
    // Runs the skid on; long runs go in one-minute steps (the PLC would otherwise
    // catch up only the last ten minutes).
    void run(int64_t ms) {
        while (ms > 0) {
            const int64_t step = std::min<int64_t>(ms, 60'000);
            nowMs += step;
            ms -= step;
            plc.advanceTo(nowMs);
        }
    }
    void runMinutes(double minutes) { run(static_cast<int64_t>(minutes * 60'000)); }
    // The operator presses and releases the alarm light.
    void pulseReset() {
        set(kFlagResetAlarm, true);
        run(200);
        set(kFlagResetAlarm, false);
        run(200);
    }
    bool anyEquipmentOn() {
        for (int f = kFirstEquipment; f <= kLastEquipment; ++f) {
            if (flag(f)) return true;
        }
        return false;
    }
};

// Every value the station shows stays within the range the resource map gives it.
void ExpectValuesInRange(softplc::PlcMemory& m, const char* when) {
    struct Range {
        int reg, lo, hi;
    };
    const Range ranges[] = {
        {kRegH2o2Pressure, 0, 1000},
        {kRegFaPressure, 0, 1000},
        {kRegRedoxUntreated, -1500, 1500},
        {kRegRedoxTreated, -1500, 1500},
        {kRegSewageFlowRel, 0, 1000},
        {kRegH2o2Level, 0, 1000},
        {kRegFaLevel, 0, 1000},
        {kRegH2o2DosingSetpoint, 0, 1000},
        {kRegFaDosingSetpoint, 0, 1000},
        {kRegH2o2TransferSetpoint, 0, 1000},
        {kRegFaTransferSetpoint, 0, 1000},
        {kRegFaCounter, 0, 999'999'999},
        {kRegH2o2Counter, 0, 999'999'999},
        {kRegSewageFlow, 0, 1'000'000},
    };
    for (const Range& r : ranges) {
        EXPECT_GE(m.reg(r.reg), r.lo) << "R" << r.reg << " " << when;
        EXPECT_LE(m.reg(r.reg), r.hi) << "R" << r.reg << " " << when;
    }
    EXPECT_EQ(m.reg(kRegSkidNumber), 6) << when;
}

TEST(SkidProgram, NewSkidIsInServiceWithoutAlarms) {
    Skid skid;
    EXPECT_EQ(skid.reg(kRegSkidNumber), 6);
    EXPECT_EQ(softplc::SaveRetentive(skid.m()), softplc::DefaultSettings());
    EXPECT_TRUE(skid.flag(kFlagSwitchProcess));
    EXPECT_TRUE(skid.flag(kFlagSwitchTransfer));
    EXPECT_FALSE(skid.flag(kFlagSwitchDosingManual));
    EXPECT_TRUE(skid.flag(kFlagSwitchDosingAuto));
    EXPECT_TRUE(skid.flag(kFlagStatusRunning));
    EXPECT_FALSE(skid.flag(kFlagStatusOff));
    EXPECT_FALSE(skid.flag(kFlagAlarmLight));
    EXPECT_TRUE(skid.flag(kFlagAgitator));
    EXPECT_TRUE(skid.flag(kFlagDosingPumps));
    // The first scan already shows a whole process image, not zeros.
    EXPECT_NEAR(skid.reg(kRegReactionTemp), skid.reg(kSetTempSetpoint), 10);
    EXPECT_GT(skid.reg(kRegWaterPressure), skid.reg(kSetLowPressure));
    EXPECT_GT(skid.reg(kRegSewageFlow), 0);
    EXPECT_GT(skid.reg(kRegRedoxTreated), skid.reg(kRegRedoxUntreated));
    for (int f : {kFlagReactionHigh, kFlagReactionLow, kFlagWaterTankHigh, kFlagWaterTankLow,
                  kFlagH2o2BufferHigh, kFlagH2o2BufferLow, kFlagFaBufferHigh, kFlagFaBufferLow,
                  kFlagReactionHighHigh}) {
        EXPECT_TRUE(skid.flag(f)) << "level switch F" << f << " tripped";
    }
}

TEST(SkidProgram, StartUpFillsTheTanksAndHeatsToTheSetpoint) {
    Skid skid(SkidStart::Empty);
    const int32_t setpoint = skid.reg(kSetTempSetpoint);
    EXPECT_FALSE(skid.flag(kFlagWaterTankLow));  // empty: low level switches tripped
    EXPECT_FALSE(skid.flag(kFlagReactionLow));
    EXPECT_TRUE(skid.flag(kFlagAlarmWaterTankLow));
    EXPECT_TRUE(skid.flag(kFlagAlarmReactionLow));
    EXPECT_TRUE(skid.flag(kFlagValve1));
    EXPECT_FALSE(skid.flag(kFlagHeater));
    EXPECT_FALSE(skid.flag(kFlagDosingPumps));  // buffer tanks dry

    int64_t reachedMs = -1;
    bool heaterSeen = false;
    for (int64_t t = 0; t < 60 * 60'000 && reachedMs < 0; t += 200) {
        skid.run(200);
        // The heater only runs in water that the agitator stirs.
        if (skid.flag(kFlagHeater)) {
            heaterSeen = true;
            ASSERT_TRUE(skid.flag(kFlagAgitator)) << "at " << t << " ms";
            ASSERT_TRUE(skid.flag(kFlagReactionLow)) << "at " << t << " ms";
        }
        if (skid.reg(kRegReactionTemp) >= setpoint) reachedMs = t;
    }
    EXPECT_TRUE(heaterSeen);
    ASSERT_GT(reachedMs, 10 * 60'000) << "200 litres do not heat up in minutes";
    ASSERT_LT(reachedMs, 40 * 60'000);

    // Then it holds the setpoint: cold make-up water pulls it down a little now and then,
    // never as far as the low limit, and the cooler takes off the reaction's heat.
    int64_t sum = 0;
    for (int minute = 0; minute < 60; ++minute) {
        skid.runMinutes(1);
        sum += skid.reg(kRegReactionTemp);
        EXPECT_GT(skid.reg(kRegReactionTemp), skid.reg(kSetTempTooLow));
        EXPECT_LT(skid.reg(kRegReactionTemp), skid.reg(kSetTempTooHigh));
    }
    EXPECT_NEAR(static_cast<double>(sum) / 60, setpoint, 10);
    for (int f : {kFlagReactionLow, kFlagWaterTankLow, kFlagH2o2BufferLow, kFlagFaBufferLow}) {
        EXPECT_TRUE(skid.flag(f)) << "F" << f << " still tripped";
    }
    EXPECT_TRUE(skid.flag(kFlagDosingPumps));
    // The start-up alarms hold until the operator resets them, then go.
    EXPECT_TRUE(skid.flag(kFlagAlarmLight));
    skid.pulseReset();
    EXPECT_FALSE(skid.flag(kFlagAlarmLight));
    for (int f = kFirstAlarm; f <= kLastAlarm; ++f) EXPECT_FALSE(skid.flag(f)) << "F" << f;
}

TEST(SkidProgram, EmergencyStopHoldsItsAlarmUntilClearedAndReset) {
    Skid skid;
    skid.runMinutes(1);
    ASSERT_TRUE(skid.anyEquipmentOn());

    skid.set(kFlagEmergencyStop, true);
    skid.run(200);
    EXPECT_FALSE(skid.anyEquipmentOn());
    EXPECT_TRUE(skid.flag(kFlagAlarmEmergencyStop));
    EXPECT_TRUE(skid.flag(kFlagAlarmLight));
    EXPECT_TRUE(skid.flag(kFlagStatusOff));
    EXPECT_FALSE(skid.flag(kFlagStatusRunning));

    skid.pulseReset();  // cause still there: the reset does nothing
    EXPECT_TRUE(skid.flag(kFlagAlarmEmergencyStop));

    skid.set(kFlagEmergencyStop, false);
    skid.runMinutes(1);
    EXPECT_TRUE(skid.flag(kFlagAlarmEmergencyStop));  // gone, but not yet reset
    EXPECT_TRUE(skid.flag(kFlagAlarmLight));
    EXPECT_TRUE(skid.flag(kFlagStatusRunning));  // the skid works again meanwhile
    EXPECT_TRUE(skid.flag(kFlagAgitator));

    // Holding reset down is one press: an alarm raised meanwhile stays.
    skid.set(kFlagResetAlarm, true);
    skid.run(200);
    EXPECT_FALSE(skid.flag(kFlagAlarmEmergencyStop));
    EXPECT_FALSE(skid.flag(kFlagAlarmLight));
    skid.set(kFlagEmergencyStop, true);
    skid.run(200);
    skid.set(kFlagEmergencyStop, false);
    skid.run(1000);
    EXPECT_TRUE(skid.flag(kFlagAlarmEmergencyStop));
    skid.set(kFlagResetAlarm, false);
    skid.run(200);
    EXPECT_TRUE(skid.flag(kFlagAlarmEmergencyStop));
    skid.pulseReset();
    EXPECT_FALSE(skid.flag(kFlagAlarmEmergencyStop));

    // The PLC's history tells the story, stamped with the skid's time of day.
    const std::vector<std::string>& h = skid.m().history;
    ASSERT_GE(h.size(), 4u);
    EXPECT_EQ(h.front(), "10:00:00 cold start");
    EXPECT_EQ(h.back().substr(8), " F112 emergency stop reset");
    EXPECT_EQ(std::count_if(h.begin(), h.end(),
                            [](const std::string& e) {
                                return e.find("F112 emergency stop on") != std::string::npos;
                            }),
              2);
}

TEST(SkidProgram, SimulationTakesTheWindowsValuesAndLevels) {
    Skid skid;
    skid.runMinutes(1);
    // Outside simulation the twins follow the plant.
    EXPECT_EQ(skid.reg(kRegSimReactionTemp), skid.reg(kRegReactionTemp));
    EXPECT_EQ(skid.reg(kRegSimReactionTemp + 3), skid.reg(kRegWaterPressure));

    skid.set(kFlagSimulation, true);
    // Storage tank temperatures as they are: a jump would be a fast rise.
    const int32_t twins[6] = {455, skid.reg(101), skid.reg(102), 17, 640, 720};
    const int32_t levels[4] = {95, 5, 50, 50};
    ASSERT_EQ(skid.plc.writeRegisters(600, 6, twins), softplc::DeviceStatus::Ok);
    ASSERT_EQ(skid.plc.writeRegisters(620, 4, levels), softplc::DeviceStatus::Ok);
    skid.run(30'000);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(skid.reg(kRegReactionTemp + i), twins[i]) << "R" << 100 + i;
        EXPECT_EQ(skid.reg(kRegSimReactionTemp + i), twins[i]) << "twin overwritten";
    }
    EXPECT_FALSE(skid.flag(kFlagWaterTankHigh));  // 95 %: high level tripped
    EXPECT_TRUE(skid.flag(kFlagWaterTankLow));
    EXPECT_FALSE(skid.flag(kFlagValve1));  // a full water tank takes no more
    EXPECT_TRUE(skid.flag(kFlagH2o2BufferHigh));
    EXPECT_FALSE(skid.flag(kFlagH2o2BufferLow));  // 5 %: low level tripped
    EXPECT_TRUE(skid.flag(kFlagAlarmH2o2BufferLow));
    EXPECT_TRUE(skid.flag(kFlagH2o2TransferPump));  // refilling it
    EXPECT_TRUE(skid.flag(kFlagAlarmTempHigh));     // 45.5 °C above 35.0
    EXPECT_TRUE(skid.flag(kFlagCooler));
    EXPECT_FALSE(skid.flag(kFlagHeater));
    EXPECT_FALSE(skid.flag(kFlagDosingPumps));  // no dosing into an overheated tank
    EXPECT_EQ(skid.reg(kRegH2o2DosingSetpoint), 0);

    // Cold water: the heater comes on after its switching delay, the cooler goes off.
    int32_t cold[6] = {150, twins[1], twins[2], 17, 640, 720};
    skid.plc.writeRegisters(600, 6, cold);
    skid.run(200);
    EXPECT_FALSE(skid.flag(kFlagHeater));
    skid.run(skid.reg(kSetHeaterDelay) * 1000 + 400);
    EXPECT_TRUE(skid.flag(kFlagHeater));
    EXPECT_FALSE(skid.flag(kFlagCooler));

    // Back to the plant: its own values return and the twins follow them again.
    skid.set(kFlagSimulation, false);
    skid.run(1000);
    EXPECT_NEAR(skid.reg(kRegReactionTemp), skid.reg(kSetTempSetpoint), 30);
    EXPECT_EQ(skid.reg(kRegSimReactionTemp), skid.reg(kRegReactionTemp));
    EXPECT_TRUE(skid.flag(kFlagWaterTankHigh));
}

TEST(SkidProgram, EachAlarmFollowsItsCause) {
    struct Case {
        const char* cause;
        int alarm;
        void (*apply)(Skid&);
        void (*remove)(Skid&);
    };
    const Case cases[] = {
        {"leak probe", kFlagAlarmLeak, [](Skid& s) { s.set(kFlagLeakProbe, true); },
         [](Skid& s) { s.set(kFlagLeakProbe, false); }},
        {"breakers", kFlagAlarmBreakers, [](Skid& s) { s.set(kFlagThermal, true); },
         [](Skid& s) { s.set(kFlagThermal, false); }},
        {"power fail", kFlagAlarmPowerFail, [](Skid& s) { s.set(kFlagPowerFail, true); },
         [](Skid& s) { s.set(kFlagPowerFail, false); }},
        {"pressure switch", kFlagAlarmLowPressure,
         [](Skid& s) { s.set(kFlagWaterPressureLow, true); },
         [](Skid& s) { s.set(kFlagWaterPressureLow, false); }},
        {"pressure below R207", kFlagAlarmLowPressure, [](Skid& s) { s.m().reg(603) = 14; },
         [](Skid& s) { s.m().reg(603) = 15; }},
        {"too hot", kFlagAlarmTempHigh, [](Skid& s) { s.m().reg(600) = 351; },
         [](Skid& s) { s.m().reg(600) = 350; }},
        {"too cold", kFlagAlarmTempLow, [](Skid& s) { s.m().reg(600) = 199; },
         [](Skid& s) { s.m().reg(600) = 200; }},
        {"water tank low", kFlagAlarmWaterTankLow, [](Skid& s) { s.m().reg(620) = 10; },
         [](Skid& s) { s.m().reg(620) = 50; }},
        {"H2O2 buffer low", kFlagAlarmH2o2BufferLow, [](Skid& s) { s.m().reg(621) = 3; },
         [](Skid& s) { s.m().reg(621) = 50; }},
        {"FA buffer low", kFlagAlarmFaBufferLow, [](Skid& s) { s.m().reg(622) = 0; },
         [](Skid& s) { s.m().reg(622) = 50; }},
        {"reaction tank low", kFlagAlarmReactionLow, [](Skid& s) { s.m().reg(623) = 8; },
         [](Skid& s) { s.m().reg(623) = 50; }},
        {"reaction tank high-high", kFlagAlarmReactionHigh, [](Skid& s) { s.m().reg(623) = 96; },
         [](Skid& s) { s.m().reg(623) = 50; }},
        // A rise of more than 2 °C within ten minutes; the cause goes once the rise is
        // older than that.
        {"H2O2 storage warming", kFlagAlarmH2o2TempRise, [](Skid& s) { s.m().reg(601) += 25; },
         [](Skid& s) { s.runMinutes(11); }},
        {"FA storage warming", kFlagAlarmFaTempRise, [](Skid& s) { s.m().reg(602) += 25; },
         [](Skid& s) { s.runMinutes(11); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        Skid skid;
        skid.runMinutes(1);
        skid.set(kFlagSimulation, true);
        const int32_t calm[6] = {280, 180, 175, 30, 36, 24};
        const int32_t levels[4] = {50, 50, 50, 50};
        skid.plc.writeRegisters(600, 6, calm);
        skid.plc.writeRegisters(620, 4, levels);
        skid.runMinutes(1);
        ASSERT_FALSE(skid.flag(kFlagAlarmLight));

        c.apply(skid);
        skid.run(1000);
        EXPECT_TRUE(skid.flag(c.alarm));
        EXPECT_TRUE(skid.flag(kFlagAlarmLight));
        c.remove(skid);
        skid.run(1000);
        EXPECT_TRUE(skid.flag(c.alarm));  // latched until reset
        skid.pulseReset();
        EXPECT_FALSE(skid.flag(c.alarm));
        EXPECT_FALSE(skid.flag(kFlagAlarmLight));
    }
}

TEST(SkidProgram, NoSewageFlowAfterAMinute) {
    Skid skid;
    skid.m().reg(kSetSewageRange) = 100'000;  // the sensor then reads below 1 % of its range
    skid.run(50'000);
    EXPECT_FALSE(skid.flag(kFlagAlarmNoSewageFlow));
    EXPECT_TRUE(skid.flag(kFlagDosingPumps));
    skid.run(20'000);
    EXPECT_TRUE(skid.flag(kFlagAlarmNoSewageFlow));
    EXPECT_FALSE(skid.flag(kFlagDosingPumps));  // automatic dosing waits for sewage
    skid.m().reg(kSetSewageRange) = 1000;
    skid.run(1000);
    skid.pulseReset();
    EXPECT_FALSE(skid.flag(kFlagAlarmNoSewageFlow));
}

TEST(SkidProgram, ControlSwitchesDriveThePumpsAndStatus) {
    Skid skid;
    skid.runMinutes(1);
    // Manual dosing runs at the constants; with both dosing switches off nothing doses.
    skid.set(kFlagSwitchDosingManual, true);
    skid.run(200);
    EXPECT_EQ(skid.reg(kRegH2o2DosingSetpoint), skid.reg(kSetConstantH2o2));
    EXPECT_EQ(skid.reg(kRegFaDosingSetpoint), skid.reg(kSetConstantFa));
    EXPECT_TRUE(skid.flag(kFlagStatusManual));
    EXPECT_EQ(skid.reg(kRegH2o2TransferSetpoint), skid.reg(kSetH2o2Transfer));
    EXPECT_EQ(skid.reg(kRegFaTransferSetpoint), skid.reg(kSetFaTransfer));
    skid.set(kFlagSwitchDosingManual, false);
    skid.set(kFlagSwitchDosingAuto, false);
    skid.run(200);
    EXPECT_TRUE(skid.flag(kFlagStatusDosingOff));
    EXPECT_FALSE(skid.flag(kFlagDosingPumps));
    EXPECT_EQ(skid.reg(kRegH2o2DosingSetpoint), 0);
    const int32_t counted = skid.reg(kRegH2o2Counter);
    skid.runMinutes(5);
    EXPECT_EQ(skid.reg(kRegH2o2Counter), counted);  // no dosing, no count

    // Automatic dosing follows the sewage flow once its full-capacity start is over.
    skid.set(kFlagSwitchDosingAuto, true);
    skid.run(200);
    EXPECT_EQ(skid.reg(kRegH2o2DosingSetpoint), 1000);
    skid.run(skid.reg(kSetFullDosingAtStart) * 1000 + 1000);
    EXPECT_EQ(skid.reg(kRegH2o2DosingSetpoint),
              skid.reg(kSetConstantH2o2) * skid.reg(kRegSewageFlowRel) / 1000);
    skid.runMinutes(2);
    EXPECT_GT(skid.reg(kRegH2o2Counter), counted + 200);  // about 6 L/h is 100 mL a minute

    // Transfer pumps off: they never run while the buffer tanks are drawn down.
    skid.set(kFlagSwitchTransfer, false);
    for (int minute = 0; minute < 30; ++minute) {
        skid.runMinutes(1);
        ASSERT_FALSE(skid.flag(kFlagH2o2TransferPump));
        ASSERT_FALSE(skid.flag(kFlagFaTransferPump));
    }
    skid.set(kFlagSwitchTransfer, true);
    skid.runMinutes(1);
    EXPECT_TRUE(skid.flag(kFlagH2o2TransferPump) || skid.flag(kFlagFaTransferPump));

    // Rinse: the valve opens for the rinse time, dosing pauses, then it closes though
    // the switch stays on.
    skid.set(kFlagSwitchRinse, true);
    skid.run(200);
    EXPECT_TRUE(skid.flag(kFlagRinseValve));
    EXPECT_TRUE(skid.flag(kFlagStatusRinse));
    EXPECT_TRUE(skid.flag(kFlagWaterPump));
    EXPECT_FALSE(skid.flag(kFlagDosingPumps));
    skid.run(skid.reg(kSetRinseTime) * 1000);
    EXPECT_FALSE(skid.flag(kFlagRinseValve));
    EXPECT_FALSE(skid.flag(kFlagStatusRinse));
    skid.set(kFlagSwitchRinse, false);

    // Counter reset on its rising edge; counting goes on while it stays on.
    skid.set(kFlagResetCounter, true);
    skid.run(200);
    EXPECT_LT(skid.reg(kRegH2o2Counter), 10);
    skid.runMinutes(1);
    EXPECT_GT(skid.reg(kRegH2o2Counter), 100);

    // Process switch off: the skid stands, status OFF.
    skid.set(kFlagSwitchProcess, false);
    skid.run(200);
    EXPECT_TRUE(skid.flag(kFlagStatusOff));
    EXPECT_FALSE(skid.flag(kFlagStatusRunning));
    EXPECT_FALSE(skid.anyEquipmentOn());
}

TEST(SkidProgram, StopFreezesAndRestartsKeepTheSettings) {
    Skid skid;
    skid.runMinutes(5);
    skid.m().reg(kSetTempSetpoint) = 300;
    skid.runMinutes(5);
    ASSERT_GT(skid.reg(kRegH2o2Counter), 0);

    skid.plc.stop();
    EXPECT_FALSE(skid.anyEquipmentOn());
    EXPECT_TRUE(std::all_of(skid.m().outputs.begin(), skid.m().outputs.end(),
                            [](uint8_t o) { return o == 0; }));
    const softplc::PlcMemory frozen = skid.m();
    skid.runMinutes(10);
    EXPECT_EQ(skid.m().registers, frozen.registers);
    EXPECT_EQ(skid.m().flags, frozen.flags);

    skid.plc.run();
    skid.run(200);
    EXPECT_TRUE(skid.flag(kFlagAgitator));
    EXPECT_NEAR(skid.reg(kRegReactionTemp), frozen.reg(kRegReactionTemp), 5);

    // Warm: carries on, counters and switches as they were.
    skid.set(kFlagSwitchDosingManual, true);
    const int32_t counted = skid.reg(kRegH2o2Counter);
    skid.plc.restart(true);
    skid.run(200);
    EXPECT_GE(skid.reg(kRegH2o2Counter), counted);
    EXPECT_TRUE(skid.flag(kFlagSwitchDosingManual));

    // Cold: process state afresh, the settings stay.
    const auto settings = softplc::SaveRetentive(skid.m());
    skid.set(kFlagEmergencyStop, true);
    skid.set(kFlagSimulation, true);
    skid.m().reg(kRegSkidNumber) = 99;
    skid.plc.restart(false);
    EXPECT_EQ(softplc::SaveRetentive(skid.m()), settings);
    EXPECT_EQ(skid.reg(kSetTempSetpoint), 300);
    EXPECT_EQ(skid.reg(kRegSkidNumber), 6);
    EXPECT_EQ(skid.reg(kRegH2o2Counter), 0);
    EXPECT_FALSE(skid.flag(kFlagSwitchDosingManual));
    EXPECT_TRUE(skid.flag(kFlagSwitchProcess));
    EXPECT_FALSE(skid.flag(kFlagEmergencyStop));
    EXPECT_FALSE(skid.flag(kFlagSimulation));
    EXPECT_FALSE(skid.flag(kFlagAlarmLight));
    skid.runMinutes(1);
    EXPECT_TRUE(skid.flag(kFlagStatusRunning));
}

TEST(SkidProgram, ProgramNeverChangesTheSettings) {
    Skid skid;
    // Odd values written over the link, outside what the settings page allows.
    softplc::RetentiveSettings odd = softplc::DefaultSettings();
    odd[0] = -5;          // constant FA
    odd[1] = INT32_MAX;   // constant H2O2
    odd[5] = INT32_MIN;   // setpoint
    odd[8] = -30;         // heater hysteresis
    odd[16] = INT32_MAX;  // heater delay
    odd[19] = 0;          // H2O2 tank height
    odd[21] = -1;         // sewage range
    softplc::LoadRetentive(skid.m(), odd);
    skid.runMinutes(30);
    EXPECT_EQ(softplc::SaveRetentive(skid.m()), odd);
    ExpectValuesInRange(skid.m(), "with odd settings");
    EXPECT_EQ(skid.reg(kRegH2o2Level), 0);  // no tank height, no level
    EXPECT_EQ(skid.reg(kRegSewageFlow), 0);
}

TEST(SkidProgram, ClearingAMediumDoesNotStopTheSkidForGood) {
    for (char media : {'O', 'R', 'F', 'T', 'H', 'A'}) {
        SCOPED_TRACE(std::string(1, media));
        Skid skid;
        skid.runMinutes(5);
        ASSERT_EQ(skid.plc.clear(media), softplc::DeviceStatus::Ok);
        skid.runMinutes(1);
        ExpectValuesInRange(skid.m(), "after the clear");
        // Cleared settings are the workshop's again; the switches, when cleared, are off
        // until the operator switches the process on.
        EXPECT_EQ(softplc::SaveRetentive(skid.m()), softplc::DefaultSettings());
        const bool switchesCleared = media == 'F' || media == 'A';
        EXPECT_EQ(skid.flag(kFlagStatusOff), switchesCleared);
        if (switchesCleared) {
            skid.set(kFlagSwitchProcess, true);
            skid.set(kFlagSwitchTransfer, true);
            skid.set(kFlagSwitchDosingAuto, true);
        }
        skid.runMinutes(10);
        EXPECT_TRUE(skid.flag(kFlagStatusRunning));
        EXPECT_TRUE(skid.flag(kFlagAgitator));
        EXPECT_TRUE(skid.flag(kFlagDosingPumps));
        EXPECT_NEAR(skid.reg(kRegReactionTemp), skid.reg(kSetTempSetpoint), 30);
        EXPECT_FALSE(skid.flag(kFlagAlarmLight));
    }
}

TEST(SkidProgram, ADayInServiceLivesWithoutAlarms) {
    Skid skid;
    int32_t minFlow = INT32_MAX, maxFlow = 0, minRedox = INT32_MAX, maxRedox = INT32_MIN;
    int heaterMinutes = 0, coolerMinutes = 0, transferMinutes = 0, valveMinutes = 0;
    for (int minute = 0; minute < 24 * 60; ++minute) {
        skid.runMinutes(1);
        if (minute % 60 == 0) ExpectValuesInRange(skid.m(), "in service");
        ASSERT_FALSE(skid.flag(kFlagAlarmLight)) << "minute " << minute;
        minFlow = std::min(minFlow, skid.reg(kRegSewageFlow));
        maxFlow = std::max(maxFlow, skid.reg(kRegSewageFlow));
        minRedox = std::min(minRedox, skid.reg(kRegRedoxUntreated));
        maxRedox = std::max(maxRedox, skid.reg(kRegRedoxUntreated));
        heaterMinutes += skid.flag(kFlagHeater);
        coolerMinutes += skid.flag(kFlagCooler);
        transferMinutes += skid.flag(kFlagH2o2TransferPump);
        valveMinutes += skid.flag(kFlagValve2);
    }
    EXPECT_LT(minFlow * 2, maxFlow) << "a sewer runs low at night";
    EXPECT_GT(maxRedox - minRedox, 40);
    EXPECT_GT(heaterMinutes, 0);
    EXPECT_GT(coolerMinutes, 0);
    EXPECT_GT(transferMinutes, 0);
    EXPECT_GT(valveMinutes, 0);
    EXPECT_LT(transferMinutes, 24 * 60 / 2);  // the buffer tanks are topped up, not flushed
    // A data sample every R214 = 00:15, and the history keeps its bound.
    const auto& h = skid.m().history;
    EXPECT_EQ(std::count_if(h.begin(), h.end(),
                            [](const std::string& e) { return e.find(" sample ") == 8; }),
              24 * 4);
    skid.m().reg(kSetSampleTime) = 1;  // every minute
    skid.runMinutes(2000);
    EXPECT_EQ(h.size(), 1000u);
    EXPECT_NE(h.back().find(" sample T "), std::string::npos);
}

TEST(SkidProgram, SameStepsGiveTheSameMemory) {
    auto runOnce = [](uint64_t seed) {
        Skid skid(SkidStart::InService, seed);
        skid.runMinutes(30);
        skid.set(kFlagSwitchDosingManual, true);
        skid.set(kFlagSimulation, true);
        skid.runMinutes(3);
        skid.set(kFlagSimulation, false);
        skid.run(12'345);
        return skid.m();
    };
    const softplc::PlcMemory a = runOnce(6), b = runOnce(6), c = runOnce(7);
    EXPECT_EQ(a.registers, b.registers);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.outputs, b.outputs);
    EXPECT_NE(a.registers, c.registers);  // the noise comes from the seed
}

TEST(SkidProgram, TheSkidsDayFollowsThePlcClock) {
    const int64_t night = softplc::SecondsFromCivil({2024, 5, 1, 3, 0, 0});
    const int64_t afternoon = softplc::SecondsFromCivil({2024, 5, 1, 15, 0, 0});
    Skid atNight(SkidStart::InService, 6, night),
        inTheAfternoon(SkidStart::InService, 6, afternoon);
    atNight.run(2000);
    inTheAfternoon.run(2000);
    EXPECT_NEAR(atNight.plant().clockS(), 3 * 3600 + 2, 1.0);
    EXPECT_NEAR(inTheAfternoon.plant().clockS(), 15 * 3600 + 2, 1.0);
    // Sewage and weather follow the hour: little sewage and a cool night, a busy and warm
    // afternoon.
    EXPECT_LT(atNight.plant().sewageFlowM3h(), inTheAfternoon.plant().sewageFlowM3h());
    EXPECT_LT(atNight.plant().ambientC(), inTheAfternoon.plant().ambientC());

    // Setting the clock moves the day, and the history is stamped with the clock's time.
    ASSERT_EQ(atNight.plc.writeClock({2024, 5, 1, 15, 30, 0}), softplc::DeviceStatus::Ok);
    atNight.run(1000);
    EXPECT_NEAR(atNight.plant().clockS(), 15.5 * 3600 + 1, 1.0);
    ASSERT_EQ(atNight.plc.restart(true), softplc::DeviceStatus::Ok);
    EXPECT_EQ(atNight.m().history.back().substr(0, 7), "15:30:0");

    // The same clock gives the same skid.
    Skid again(SkidStart::InService, 6, afternoon);
    again.run(2000);
    EXPECT_EQ(again.m().registers, inTheAfternoon.m().registers);
    EXPECT_EQ(again.m().flags, inTheAfternoon.m().flags);
}

// ---- The program at its addresses ---------------------------------------------------------
// The addresses below are written out as the skid's PLC program fixes them, on purpose: the
// station's catalogue of points is checked against them, so a point moved there fails here.

TEST(SkidProgramAtItsAddresses, TheSwitchesAnswerInTheStatusFlagsAndOutputs) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, bool>> set;
        std::vector<std::pair<int, bool>> expect;
    };
    const Case cases[] = {
        {"in service",
         {},
         {{100, false},
          {101, true},
          {102, false},
          {103, false},
          {104, false},
          {105, false},
          {674, true},
          {684, true}}},
        {"rinse switch F614 on",
         {{614, true}},
         {{103, true}, {687, true}, {671, true}, {674, false}, {101, true}}},
        {"process switch F610 off", {{610, false}}, {{100, true}, {101, false}, {684, false}}},
        {"manual dosing F612 on", {{612, true}}, {{102, true}, {104, false}, {674, true}}},
        {"both dosing switches F612, F613 off",
         {{612, false}, {613, false}},
         {{104, true}, {102, false}, {674, false}}},
        {"transfer switch F611 off", {{611, false}}, {{672, false}, {673, false}}},
        {"emergency stop F617",
         {{617, true}},
         {{112, true}, {105, true}, {100, true}, {684, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Skid skid;
        skid.runMinutes(1);
        for (const auto& [flag, on] : c.set) skid.set(flag, on);
        skid.run(200);
        for (const auto& [flag, on] : c.expect) EXPECT_EQ(skid.flag(flag), on) << "F" << flag;
    }
}

TEST(SkidProgramAtItsAddresses, ManualDosingRunsAtTheConstantsAndTheCounterResets) {
    Skid skid;
    skid.runMinutes(5);
    skid.set(612, true);
    skid.run(200);
    EXPECT_EQ(skid.reg(114), skid.reg(201));  // H2O2 dosing setpoint at constant H2O2
    EXPECT_EQ(skid.reg(115), skid.reg(200));  // FA at constant FA
    EXPECT_EQ(skid.reg(116), skid.reg(202));  // transfer setpoints as set
    EXPECT_EQ(skid.reg(117), skid.reg(203));
    ASSERT_GT(skid.reg(112), 10);
    ASSERT_GT(skid.reg(113), 10);
    skid.set(616, true);
    skid.run(200);
    EXPECT_LT(skid.reg(112), 10);
    EXPECT_LT(skid.reg(113), 10);
}

TEST(SkidProgramAtItsAddresses, InSimulationTheTwinsStandInForTheSensors) {
    Skid skid;
    skid.runMinutes(1);
    // Outside simulation each twin follows the value it stands for.
    for (int twin = 600; twin <= 605; ++twin)
        EXPECT_EQ(skid.reg(twin), skid.reg(twin - 500)) << "R" << twin;

    skid.set(600, true);
    const struct {
        int twin;
        int32_t value;
        int shown;
    } cases[] = {{600, 312, 100}, {601, 187, 101}, {602, 176, 102},
                 {603, 27, 103},  {604, 455, 104}, {605, 366, 105}};
    for (const auto& c : cases) skid.m().reg(c.twin) = c.value;
    skid.run(1000);
    for (const auto& c : cases) {
        EXPECT_EQ(skid.reg(c.shown), c.value) << "R" << c.twin << " -> R" << c.shown;
        EXPECT_EQ(skid.reg(c.twin), c.value) << "R" << c.twin << " overwritten";
    }
}

// A float switch trips at its level and lets go only 2 % back from it, so a level that
// wavers at the switch point does not make it chatter. "0" = tripped.
TEST(SkidProgramAtItsAddresses, SimulatedLevelsTripTheirFloatSwitchesWithADeadBand) {
    const struct {
        const char* tank;
        int level;  // simulated level, %
        int high, low;
    } tanks[] = {{"water tank", 620, 622, 623},
                 {"H2O2 buffer tank", 621, 624, 625},
                 {"FA buffer tank", 622, 626, 627},
                 {"reaction tank", 623, 620, 621}};
    // Levels in turn, and whether the high and the low switch stand tripped after each.
    const struct {
        int32_t pct;
        bool high, low;
    } steps[] = {{50, false, false}, {89, false, false}, {90, true, false}, {89, true, false},
                 {88, false, false}, {11, false, false}, {10, false, true}, {11, false, true},
                 {12, false, false}, {10, false, true},  {50, false, false}};
    for (const auto& t : tanks) {
        SCOPED_TRACE(t.tank);
        Skid skid;
        skid.runMinutes(1);
        skid.set(600, true);
        for (int r = 620; r <= 623; ++r) skid.m().reg(r) = 50;
        for (const auto& s : steps) {
            skid.m().reg(t.level) = s.pct;
            skid.run(200);
            EXPECT_EQ(!skid.flag(t.high), s.high) << s.pct << " %, F" << t.high;
            EXPECT_EQ(!skid.flag(t.low), s.low) << s.pct << " %, F" << t.low;
        }
    }
    // The reaction tank's high-high switch F637, at 95 %.
    Skid skid;
    skid.runMinutes(1);
    skid.set(600, true);
    for (int r = 620; r <= 623; ++r) skid.m().reg(r) = 50;
    const struct {
        int32_t pct;
        bool tripped;
    } highHigh[] = {{94, false}, {95, true}, {94, true}, {93, false}};
    for (const auto& s : highHigh) {
        skid.m().reg(623) = s.pct;
        skid.run(200);
        EXPECT_EQ(!skid.flag(637), s.tripped) << s.pct << " %";
    }
}

// In simulation each rising edge of a flow meter's pulse input (card 3) adds 10 mL to its
// counter. The counters are nine digits long, as on the skid's panel meters, and start
// again from 0 past 999 999 999.
TEST(SkidProgramAtItsAddresses, FlowCountersCountPulsesAndWrapAtNineDigits) {
    const struct {
        int counter, meter;
        int32_t before, after;
    } cases[] = {
        {113, 631, 1000, 1010},     {113, 631, 999'999'989, 999'999'999},
        {113, 631, 999'999'995, 5}, {112, 632, 999'999'990, 0},
        {112, 632, -40, 10},  // a counter gone negative counts on from 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        Skid skid;
        skid.runMinutes(1);
        skid.set(600, true);
        skid.set(c.meter, false);
        skid.run(200);
        skid.m().reg(c.counter) = c.before;
        skid.set(c.meter, true);
        skid.run(200);
        EXPECT_EQ(skid.reg(c.counter), c.after) << "R" << c.counter;
        skid.run(1000);  // the pulse held: no more counts
        EXPECT_EQ(skid.reg(c.counter), c.after) << "R" << c.counter;
    }
}

}  // namespace
