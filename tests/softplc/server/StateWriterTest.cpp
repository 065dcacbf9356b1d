// The settings writer thread and the reply queue that holds acknowledgements until the
// settings are on disk.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "softplc/server/ReplyQueue.h"
#include "softplc/server/StateFile.h"
#include "softplc/server/StateWriter.h"
#include "tests/softplc/server/FakeDisk.h"
#include "tests/softplc/server/TestFiles.h"

namespace {

using namespace softplc;
using namespace softplc::server;
using fakedisk::FakeDisk;
using fakedisk::WaitFor;
using fakedisk::With;
using Bytes = std::vector<uint8_t>;

TEST(StateWriterTest, WritesOnlyChangesAndGroupsThoseMadeDuringAWrite) {
    FakeDisk disk;
    StateWriter writer("unused", With(1), false, disk.function());
    std::string error;
    ASSERT_TRUE(writer.start(&error)) << error;
    // What the file already holds is not written again.
    EXPECT_EQ(writer.submit(With(1)), 0u);

    disk.set(false, true);
    EXPECT_EQ(writer.submit(With(2)), 1u);
    disk.waitHolding();
    // While generation 1 is being written, three more changes come in.
    EXPECT_EQ(writer.submit(With(3)), 2u);
    EXPECT_EQ(writer.submit(With(4)), 3u);
    EXPECT_EQ(writer.submit(With(4)), 3u);  // no change, no new generation
    EXPECT_EQ(writer.latest(), 3u);
    disk.set(false, false);
    const auto p = WaitFor(writer, [](auto p) { return p.saved == 3; });
    EXPECT_EQ(p.saved, 3u);
    EXPECT_EQ(p.failed, 0u);
    // Looking at the progress leaves the notice for the loop that polls it.
    writer.submit(With(5));
    for (int i = 0; i < 500 && writer.progress().saved != 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(writer.progress().saved, 4u);
    pollfd fd{writer.notifyFd(), POLLIN, 0};
    EXPECT_EQ(::poll(&fd, 1, 0), 1);
    writer.takeNotice();
    EXPECT_EQ(::poll(&fd, 1, 0), 0);
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(disk.written, (std::vector<int32_t>{2, 4, 5}));
}

TEST(StateWriterTest, AFailedWriteStopsWritingUntilTakenThenGivesUpWhatIsNotOnDisk) {
    FakeDisk disk;
    disk.set(true, false);
    StateWriter writer("unused", With(1), false, disk.function());
    std::string error;
    ASSERT_TRUE(writer.start(&error)) << error;
    writer.submit(With(2));
    auto p = WaitFor(writer, [](auto p) { return p.stalled; });
    EXPECT_TRUE(p.stalled);
    EXPECT_EQ(p.saved, 0u);
    // Failed, but not given up: a register write repeating the settings still waits.
    EXPECT_EQ(p.failed, 0u);
    EXPECT_EQ(writer.unsettled(), 1u);
    // Until the loop has taken the failure nothing is written, not even newer settings:
    // they hold the change that failed as well.
    EXPECT_TRUE(writer.refusing(StateWriter::Clock::now() + std::chrono::hours(1)));
    writer.submit(With(3));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(disk.attempts(), std::vector<int32_t>{2});
    // Taking it gives up every generation not on disk and hands back the file's settings.
    RetentiveSettings onDisk{};
    ASSERT_TRUE(writer.takeFailure(&onDisk));
    EXPECT_EQ(onDisk, With(1));
    EXPECT_EQ(writer.progress().failed, 2u);
    EXPECT_EQ(writer.unsettled(), 0u);
    EXPECT_FALSE(writer.takeFailure(&onDisk));
    // The pause after the failure ends, and the next change is tried.
    EXPECT_FALSE(writer.refusing(StateWriter::Clock::now() + SavePause(1)));
    disk.set(false, false);
    EXPECT_EQ(writer.submit(With(4)), 3u);
    p = WaitFor(writer, [](auto p) { return p.saved == 3; });
    EXPECT_EQ(p.saved, 3u);
    EXPECT_FALSE(writer.refusing(StateWriter::Clock::now()));

    // Still failing at the stop: the stop makes one more attempt and says it failed.
    disk.set(true, false);
    writer.submit(With(5));
    WaitFor(writer, [](auto p) { return p.stalled; });
    const size_t attempts = disk.attempts().size();
    EXPECT_FALSE(writer.finish());
    EXPECT_EQ(disk.attempts().size(), attempts + 1);
    EXPECT_EQ(disk.attempts().back(), 5);
}

TEST(StateWriterTest, AfterAWriteThatMayHaveReplacedTheFileTheFileIsWrittenBack) {
    FakeDisk disk;
    disk.set(true, false, true);
    StateWriter writer("unused", With(1), false, disk.function());
    std::string error;
    ASSERT_TRUE(writer.start(&error)) << error;
    writer.submit(With(2));
    WaitFor(writer, [](auto p) { return p.stalled; });
    RetentiveSettings onDisk{};
    ASSERT_TRUE(writer.takeFailure(&onDisk));
    EXPECT_EQ(onDisk, With(1));
    // The file may hold the refused 2: once the pause is over, 1 is written again, and a
    // register write repeating the settings waits for it.
    EXPECT_NE(writer.unsettled(), 0u);
    disk.set(false, false);
    const auto p = WaitFor(writer, [](auto p) { return p.saved > p.failed; });
    EXPECT_FALSE(p.stalled);
    EXPECT_GT(p.saved, p.failed);
    EXPECT_EQ(disk.attempts(), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(writer.unsettled(), 0u);
    EXPECT_TRUE(writer.finish());
}

TEST(StateWriterTest, ThePauseAfterFailuresDoublesFromATenthOfASecondUpToFiveSeconds) {
    using std::chrono::milliseconds;
    const struct {
        int failures;
        milliseconds pause;
    } cases[] = {
        {0, milliseconds(0)},    {1, milliseconds(100)},     {2, milliseconds(200)},
        {3, milliseconds(400)},  {6, milliseconds(3200)},    {7, milliseconds(5000)},
        {8, milliseconds(5000)}, {1000, milliseconds(5000)}, {INT32_MAX, milliseconds(5000)},
    };
    for (const auto& c : cases) EXPECT_EQ(SavePause(c.failures), c.pause) << c.failures;
}

TEST(StateWriterTest, ADamagedFileIsMovedAsideByTheFirstWriteOnly) {
    testfiles::TempDir dir;
    const std::string path = dir.path + "/plc.state";
    std::ofstream(path) << "R200=garbage\n";
    {
        StateWriter writer(path, DefaultSettings(), true);
        std::string error;
        ASSERT_TRUE(writer.start(&error)) << error;
        EXPECT_TRUE(writer.finish());  // nothing changed: nothing moved, nothing written
    }
    EXPECT_EQ(testfiles::NamesStartingWith(dir.path, "plc.state.damaged"),
              std::vector<std::string>{});
    StateWriter writer(path, DefaultSettings(), true);
    std::string error;
    ASSERT_TRUE(writer.start(&error)) << error;
    writer.submit(With(77));
    EXPECT_EQ(WaitFor(writer, [](auto p) { return p.saved == 1; }).saved, 1u);
    writer.submit(With(78));
    EXPECT_TRUE(writer.finish());
    const auto aside = testfiles::NamesStartingWith(dir.path, "plc.state.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(testfiles::FileText(dir.path + "/" + aside[0]), "R200=garbage\n");
    bool missing = false;
    EXPECT_EQ(ReadStateFile(path, &missing, &error), With(78)) << error;
}

TEST(ReplyQueueTest, HeldRepliesKeepTheirPlaceAndGoOutWhenSavedOrAsFailures) {
    ReplyQueue q;
    const auto take = [&q] {
        Bytes out(q.data(), q.data() + q.size());
        q.sent(q.size());
        return out;
    };
    q.add({1});
    q.add({2}, 2, {0xF2});
    q.add({3});  // waits behind the held one, though it needs no save
    q.add({4}, 3, {0xF4});
    EXPECT_EQ(take(), Bytes{1});
    EXPECT_EQ(q.held(), 3u);
    q.release(1, 0);
    EXPECT_EQ(take(), Bytes{});
    q.release(2, 0);
    EXPECT_EQ(take(), (Bytes{2, 3}));
    // Generation 3 failed: its failure reply goes out in its place.
    q.release(2, 3);
    EXPECT_EQ(take(), Bytes{0xF4});
    EXPECT_EQ(q.held(), 0u);
    q.add({5});
    EXPECT_EQ(take(), Bytes{5});
}

}  // namespace
