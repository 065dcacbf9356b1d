// Keeps the skid's settings in the state file from a thread of its own, so that the disk
// (fsync) never holds up the event loop. The loop hands over each new set of settings
// with a generation number; the writer always writes the newest one, so settings
// changed while a write is under way go to disk together in the next write. A failed
// write is logged and tried again with a growing pause; the loop learns what is on disk,
// and what failed, through a descriptor it polls.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "softplc/SkidRetentive.h"

namespace softplc::server {

class StateWriter {
  public:
    using WriteFunction =
        std::function<bool(const std::string& path, const RetentiveSettings&, std::string* error)>;

    // onDisk: the settings the file holds now (nothing is written until they change).
    // damaged: the file there is damaged; before the first write it is moved aside as
    // path.damaged for the operator to look at.
    StateWriter(std::string path, const RetentiveSettings& onDisk, bool damaged,
                WriteFunction write = nullptr);
    ~StateWriter();
    StateWriter(const StateWriter&) = delete;
    StateWriter& operator=(const StateWriter&) = delete;

    // Starts the writer thread; false with *error when its descriptor cannot be made.
    bool start(std::string* error);

    // Readable when a write ended, well or not, until takeNotice().
    int notifyFd() const { return notifyFd_; }
    // Clears notifyFd; the progress read after it includes every write it told of.
    void takeNotice();

    // Hands over the settings if they differ from the last ones handed over. The
    // generation that holds them (the last one when nothing changed).
    uint64_t submit(const RetentiveSettings& settings);
    // The newest generation handed over, and the newest one on disk.
    uint64_t latest() const;

    struct Progress {
        uint64_t saved = 0;   // every generation up to this one is on disk
        uint64_t failed = 0;  // the newest generation whose write failed
    };
    Progress progress() const;

    // At stop: one more attempt at once if the newest settings are not on disk yet, then
    // the thread ends. True when the newest settings are on disk.
    bool finish();

  private:
    void loop();
    bool writeOnce(const RetentiveSettings& settings, std::string* error);

    const std::string path_;
    WriteFunction write_;
    int notifyFd_ = -1;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    RetentiveSettings newest_;
    uint64_t newestGen_ = 0;
    uint64_t savedGen_ = 0;
    uint64_t failedGen_ = 0;
    bool moveAside_ = false;
    bool finishing_ = false;
    bool failing_ = false;
    std::chrono::milliseconds pause_{0};
    std::chrono::steady_clock::time_point retryAt_{};
};

}  // namespace softplc::server
