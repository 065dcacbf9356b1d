// The soft PLC's memory, commands and clock.
#include <gtest/gtest.h>

#include "softplc/CivilTime.h"
#include "softplc/SoftPlc.h"

namespace {

using softplc::DeviceStatus;

TEST(SoftPlc, BlocksAreCheckedAgainstTheMemory) {
    softplc::SoftPlc plc;
    int32_t regs[4] = {1, 2, 3, 4};
    // A block at 4092 of 4 registers ends at 4095 and passes, while one at 4093 runs one past it;
    // likewise flags end at 8191.
    EXPECT_EQ(plc.writeRegisters(4092, 4, regs), DeviceStatus::Ok);
    EXPECT_EQ(plc.writeRegisters(4093, 4, regs), DeviceStatus::BadAddress);
    EXPECT_EQ(plc.readRegisters(-1, 1, regs), DeviceStatus::BadAddress);
    char flags[3] = {'1', '0', '2'};
    // Flags travel as the characters '1' and '0', so '2' is refused.
    EXPECT_EQ(plc.writeFlags(10, 3, flags), DeviceStatus::BadValue);
    // Flags 10 and 11 were valid, yet the whole block is refused before anything is written.
    EXPECT_FALSE(plc.memory().flag(10));  // nothing of a refused block is written
    EXPECT_EQ(plc.writeFlags(8190, 2, flags), DeviceStatus::Ok);
    EXPECT_EQ(plc.readFlags(8191, 2, flags), DeviceStatus::BadAddress);
}

TEST(SoftPlc, ClearTakesOneMediumOrAll) {
    softplc::SoftPlc plc;
    auto fill = [&] {
        plc.memory().setFlag(5, true);
        plc.memory().reg(5) = 9;
        plc.memory().outputs[5] = 1;
        plc.memory().timers[5] = 9;
        plc.memory().history.push_back("event");
    };
    fill();
    // 'R' clears only registers, 'A' clears flags, registers, outputs, timers and history, and an
    // unknown letter gives BadMedia.
    EXPECT_EQ(plc.clear('R'), DeviceStatus::Ok);
    EXPECT_EQ(plc.memory().reg(5), 0);
    EXPECT_TRUE(plc.memory().flag(5));
    EXPECT_EQ(plc.clear('X'), DeviceStatus::BadMedia);
    EXPECT_EQ(plc.clear('A'), DeviceStatus::Ok);
    EXPECT_FALSE(plc.memory().flag(5));
    EXPECT_EQ(plc.memory().outputs[5], 0);
    EXPECT_EQ(plc.memory().timers[5], 0);
    EXPECT_TRUE(plc.memory().history.empty());
}

TEST(SoftPlc, ClockKeepsItsOffsetFromTheWallClock) {
    softplc::SoftPlc plc;
    int64_t wall = softplc::SecondsFromCivil({2026, 12, 12, 10, 0, 0});
    // The wall clock is read through this lambda, so moving "wall" moves the PLC clock by the same
    // offset.
    plc.setWallClock([&] { return wall; });
    ASSERT_EQ(plc.writeClock({2024, 2, 29, 23, 59, 50}), DeviceStatus::Ok);
    // Advancing by 20 s gives 23:59:50 + 20 s = 00:00:10 on 2024-03-01, crossing the leap day.
    wall += 20;
    softplc::DeviceClock now;
    ASSERT_EQ(plc.readClock(now), DeviceStatus::Ok);
    EXPECT_EQ(now.year, 2024);
    EXPECT_EQ(now.month, 3);
    EXPECT_EQ(now.day, 1);
    EXPECT_EQ(now.second, 10);
    // 2023 has no 29 February, and hour 24 is out of range.
    EXPECT_EQ(plc.writeClock({2023, 2, 29, 0, 0, 0}), DeviceStatus::BadValue);
    EXPECT_EQ(plc.writeClock({2023, 1, 1, 24, 0, 0}), DeviceStatus::BadValue);
}

TEST(SoftPlc, StoppedPlcDoesNotScan) {
    struct Counter : softplc::PlcProgram {
        int* scans;
        explicit Counter(int* s) : scans(s) {}
        void coldStart(softplc::PlcMemory&) override {}
        void scan(softplc::PlcMemory&, int64_t, int64_t) override { ++*scans; }
    };
    int scans = 0;
    softplc::SoftPlc plc(std::make_unique<Counter>(&scans));
    plc.advanceTo(0);
    plc.advanceTo(1000);
    // 1000 ms at 200 ms per scan gives 5 scans.
    EXPECT_EQ(scans, 5);  // 200 ms per scan at most
    plc.stop();
    plc.advanceTo(5000);
    EXPECT_EQ(scans, 5);
    plc.run();
    plc.advanceTo(5100);
    // Only the 100 ms since run() counts: one scan, not the 4000 ms spent stopped.
    EXPECT_EQ(scans, 6);  // the stopped time is not replayed
}

}  // namespace
