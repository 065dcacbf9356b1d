// A disk for the state writer's tests that can be told to fail and to hold a write until
// let go, and that records what it was asked to write.
#pragma once

#include <poll.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "softplc/SkidRetentive.h"
#include "softplc/server/StateWriter.h"

namespace fakedisk {

using softplc::RetentiveSettings;
using softplc::server::StateWrite;
using softplc::server::StateWriter;

inline RetentiveSettings With(int32_t r200) {
    RetentiveSettings s{};
    s[0] = r200;
    return s;
}

struct FakeDisk {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int32_t> written;  // R200 of every write attempted
    bool fail = false;
    bool unsure = false;  // a failed write says the file may have been replaced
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
            return !fail    ? StateWrite::Written
                   : unsure ? StateWrite::Unsure
                            : StateWrite::NotWritten;
        };
    }
    // replacing: a failed write says it may have replaced the file (its folder's sync failed).
    void set(bool failing, bool holdWrites, bool replacing = false) {
        std::lock_guard lock(mutex);
        fail = failing;
        unsure = replacing;
        hold = holdWrites;
        changed.notify_all();
    }
    std::vector<int32_t> attempts() {
        std::lock_guard lock(mutex);
        return written;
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

}  // namespace fakedisk
