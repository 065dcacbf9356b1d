// The settings writer thread and the reply queue that holds acknowledgements until the
// settings are on disk.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "softplc/server/ReplyQueue.h"
#include "softplc/server/StateFile.h"
#include "softplc/server/StateWriter.h"

namespace {

using namespace softplc;
using namespace softplc::server;
using Bytes = std::vector<uint8_t>;

RetentiveSettings With(int32_t r200) {
    RetentiveSettings s{};
    s[0] = r200;
    return s;
}

// A disk that can be told to fail and to hold a write until let go, and that records
// what it was asked to write.
struct FakeDisk {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int32_t> written;  // R200 of every write attempted
    bool fail = false;
    bool hold = false;
    bool holding = false;

    StateWriter::WriteFunction function() {
        return [this](const std::string&, const RetentiveSettings& s, std::string* error) {
            std::unique_lock lock(mutex);
            holding = true;
            changed.notify_all();
            changed.wait(lock, [&] { return !hold; });
            holding = false;
            written.push_back(s[0]);
            if (fail && error) *error = "disk says no";
            return !fail;
        };
    }
    void set(bool failing, bool holdWrites) {
        std::lock_guard lock(mutex);
        fail = failing;
        hold = holdWrites;
        changed.notify_all();
    }
    void waitHolding() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return holding; });
    }
};

// Waits (bounded) until the writer's progress satisfies done.
template <typename Done>
StateWriter::Progress WaitFor(StateWriter& writer, Done done) {
    StateWriter::Progress p = writer.progress();
    for (int i = 0; i < 500 && !done(p); ++i) {
        pollfd fd{writer.notifyFd(), POLLIN, 0};
        ::poll(&fd, 1, 20);
        writer.takeNotice();
        p = writer.progress();
    }
    return p;
}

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

TEST(StateWriterTest, AFailedWriteIsReportedRetriedAndTriedOnceMoreAtTheStop) {
    FakeDisk disk;
    disk.set(true, false);
    StateWriter writer("unused", With(1), false, disk.function());
    std::string error;
    ASSERT_TRUE(writer.start(&error)) << error;
    writer.submit(With(2));
    auto p = WaitFor(writer, [](auto p) { return p.failed == 1; });
    EXPECT_EQ(p.failed, 1u);
    EXPECT_EQ(p.saved, 0u);
    // Tried again after a pause, by itself, until the disk takes it.
    p = WaitFor(writer, [&](auto) {
        std::lock_guard lock(disk.mutex);
        return disk.written.size() >= 2;
    });
    disk.set(false, false);
    p = WaitFor(writer, [](auto p) { return p.saved == 1; });
    EXPECT_EQ(p.saved, 1u);

    // Still failing at the stop: the stop makes one more attempt and says it failed.
    disk.set(true, false);
    writer.submit(With(3));
    WaitFor(writer, [](auto p) { return p.failed == 2; });
    size_t attempts = 0;
    {
        std::lock_guard lock(disk.mutex);
        attempts = disk.written.size();
    }
    EXPECT_FALSE(writer.finish());
    EXPECT_EQ(disk.written.size(), attempts + 1);
}

TEST(StateWriterTest, ADamagedFileIsMovedAsideByTheFirstWriteOnly) {
    char name[] = "/tmp/toravel-writer-XXXXXX";
    const std::string dir = ::mkdtemp(name);
    const std::string path = dir + "/plc.state";
    std::ofstream(path) << "R200=garbage\n";
    {
        StateWriter writer(path, DefaultSettings(), true);
        std::string error;
        ASSERT_TRUE(writer.start(&error)) << error;
        EXPECT_TRUE(writer.finish());  // nothing changed: nothing moved, nothing written
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
    StateWriter writer(path, DefaultSettings(), true);
    std::string error;
    ASSERT_TRUE(writer.start(&error)) << error;
    writer.submit(With(77));
    EXPECT_EQ(WaitFor(writer, [](auto p) { return p.saved == 1; }).saved, 1u);
    writer.submit(With(78));
    EXPECT_TRUE(writer.finish());
    std::stringstream aside;
    aside << std::ifstream(path + ".damaged").rdbuf();
    EXPECT_EQ(aside.str(), "R200=garbage\n");
    bool missing = false;
    EXPECT_EQ(ReadStateFile(path, &missing, &error), With(78)) << error;
    std::filesystem::remove_all(dir);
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
