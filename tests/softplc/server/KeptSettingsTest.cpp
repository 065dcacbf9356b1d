// Which replies wait for the state file, which requests are refused while it cannot be
// written, and what is put back after a failed save: requests carried out on a soft PLC,
// with a disk that holds or fails writes on command.
#include "softplc/server/KeptSettings.h"

#include <gtest/gtest.h>

#include <thread>

#include "softplc/SoftPlc.h"
#include "tests/softplc/server/FakeDisk.h"

namespace {

using namespace softplc;
using namespace softplc::server;
using fakedisk::FakeDisk;
using fakedisk::WaitFor;
using Bytes = std::vector<uint8_t>;
using Clock = KeptSettings::Clock;

// R200 (holding registers 400 and 401) = value.
Bytes WriteR200(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    return {0x10,
            0x01,
            0x90,
            0,
            2,
            4,
            static_cast<uint8_t>(v >> 24),
            static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

class KeptSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto writer =
            std::make_unique<StateWriter>("unused", kept.current(), false, disk.function());
        writerPtr = writer.get();
        std::string error;
        ASSERT_TRUE(kept.keep(std::move(writer), &error)) << error;
    }
    // Carries out a request as the server does and says what its reply waits for.
    KeptSettings::Hold request(const Bytes& pdu, Clock::time_point now = Clock::now()) {
        const RetentiveSettings before = kept.current();
        const Bytes reply = slave.replyPdu(pdu.data(), pdu.size(), 1);
        EXPECT_LT(reply[0], 0x80) << "the request itself failed";
        return kept.afterRequest(before, pdu.data(), pdu.size(), now);
    }
    FakeDisk disk;
    SoftPlc plc;  // plain memory
    ServerMap map;
    ModbusSlave slave{plc, map};
    KeptSettings kept{plc.memory(), map};
    StateWriter* writerPtr = nullptr;
};

TEST_F(KeptSettingsTest, OnlyRequestsThatTouchTheSettingsWaitForTheDisk) {
    disk.set(false, true);  // every write is held until let go
    const KeptSettings::Hold first = request(WriteR200(5));
    EXPECT_EQ(first.waitFor, 1u);
    disk.waitHolding();
    const struct {
        const char* what;
        Bytes pdu;
        bool waits;
    } cases[] = {
        {"a word of R300", {0x06, 0x02, 0x58, 0x00, 0x01}, false},
        {"the simulation values R600..R605",
         {0x10, 0x04, 0xB0, 0, 4, 8, 0, 0, 0, 1, 0, 0, 0, 2},
         false},
        {"the stop command", {0x10, 0xEA, 0x60, 0, 2, 4, 0, 2, 0, 0}, false},
        {"the run command", {0x10, 0xEA, 0x60, 0, 2, 4, 0, 1, 0, 0}, false},
        {"a coil", {0x05, 0x02, 0x58, 0xFF, 0x00}, false},
        {"a read of the settings", {0x03, 0x01, 0x90, 0, 44}, false},
        {"the same R200 once more: it acknowledges the save under way", WriteR200(5), true},
        {"the low word of R221", {0x06, 0x01, 0xBB, 0x00, 0x07}, true},
        {"R199 and R200 in one write", {0x10, 0x01, 0x8E, 0, 4, 8, 0, 0, 0, 1, 0, 0, 0, 9}, true},
        {"R222 beside the settings", {0x10, 0x01, 0xBC, 0, 2, 4, 0, 0, 0, 1}, false},
        {"clearing the registers", {0x10, 0xEA, 0x60, 0, 2, 4, 0, 4, 0, 'R'}, true},
    };
    for (const auto& c : cases) {
        const KeptSettings::Hold hold = request(c.pdu);
        EXPECT_FALSE(hold.refused) << c.what;
        EXPECT_EQ(hold.waitFor != 0, c.waits) << c.what;
    }
    disk.set(false, false);
    const auto p = WaitFor(*writerPtr, [&](auto p) { return p.saved == writerPtr->latest(); });
    EXPECT_EQ(p.saved, writerPtr->latest());
    EXPECT_EQ(writerPtr->unsettled(), 0u);
    // Once everything is on disk, writing the settings as they are waits for nothing.
    EXPECT_EQ(request(WriteR200(0)).waitFor, 0u);
}

TEST_F(KeptSettingsTest, AChangeThatCannotBeKeptIsUndoneAndRefusedAtOnceDuringThePause) {
    // 0 when the writer saved it before the request was told what to wait for.
    EXPECT_LE(request(WriteR200(5)).waitFor, 1u);
    ASSERT_EQ(WaitFor(*writerPtr, [](auto p) { return p.saved == 1; }).saved, 1u);
    disk.set(true, false);
    // Any moment before the failure lies within the pause that follows it.
    const Clock::time_point duringPause = Clock::now();
    const KeptSettings::Hold failing = request(WriteR200(6));
    ASSERT_EQ(failing.waitFor, 2u);
    EXPECT_EQ(plc.memory().reg(200), 6);  // carried out while the disk is asked
    WaitFor(*writerPtr, [](auto p) { return p.stalled; });
    const StateWriter::Progress p = kept.takeProgress();
    // The held reply fails, and the memory holds what the file holds.
    EXPECT_GE(p.failed, failing.waitFor);
    EXPECT_LT(p.saved, failing.waitFor);
    EXPECT_EQ(plc.memory().reg(200), 5);

    // During the pause a change is refused and undone at once; the disk is not asked.
    const size_t attempts = disk.attempts().size();
    const KeptSettings::Hold refused = request(WriteR200(7), duringPause);
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(refused.waitFor, 0u);
    EXPECT_EQ(plc.memory().reg(200), 5);
    // Other writes and writes that change no setting go through.
    EXPECT_FALSE(request({0x06, 0x02, 0x59, 0x00, 0x01}, duringPause).refused);
    EXPECT_EQ(plc.memory().reg(300), 1);
    const KeptSettings::Hold same = request(WriteR200(5), duringPause);
    EXPECT_FALSE(same.refused);
    EXPECT_EQ(same.waitFor, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(disk.attempts().size(), attempts);

    // After the pause the next change tries the disk again.
    disk.set(false, false);
    const KeptSettings::Hold again = request(WriteR200(8), Clock::now() + SavePause(1));
    EXPECT_FALSE(again.refused);
    // (0 when the save was done before the request was told what to wait for.)
    const auto saved = WaitFor(*writerPtr, [&](auto p) { return p.saved == writerPtr->latest(); });
    EXPECT_GE(saved.saved, again.waitFor);
    EXPECT_EQ(saved.saved, writerPtr->latest());
    EXPECT_EQ(plc.memory().reg(200), 8);
    EXPECT_TRUE(kept.finish());
    EXPECT_EQ(disk.attempts().back(), 8);
}

TEST_F(KeptSettingsTest, AtTheStopAFailureNotYetTakenIsUndoneBeforeTheLastSave) {
    disk.set(true, false);
    EXPECT_NE(request(WriteR200(9)).waitFor, 0u);
    WaitFor(*writerPtr, [](auto p) { return p.stalled; });
    disk.set(false, false);
    // The stop comes before the loop took the failure: the refused 9 is not saved now.
    EXPECT_TRUE(kept.finish());
    EXPECT_EQ(plc.memory().reg(200), 0);
    EXPECT_EQ(disk.attempts(), std::vector<int32_t>{9});
}

}  // namespace
