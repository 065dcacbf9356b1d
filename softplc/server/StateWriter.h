// Keeps the skid's settings in the state file from a thread of its own, so that the disk
// (fsync) never holds up the event loop. The loop hands over each new set of settings
// with a generation number; the writer always writes the newest one, so settings
// changed while a write is under way go to disk together in the next write.
//
// A failed write is logged and writing stops until the loop has taken the failure
// (takeFailure): every generation not on disk is then given up and the loop puts the
// settings in memory back to what the file holds, so a setting the server could not keep
// is not kept anywhere. For a pause after each failure (savePause) the loop refuses new
// changes of the settings at once; the first change after it tries the disk again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "softplc/SkidRetentive.h"
#include "softplc/server/StateFile.h"

namespace softplc::server {

class StateLock;

// The pause after the given number of failed writes in a row: 0.1 s, doubling with each
// further failure, and never more than 5 s, so a disk that comes back is used again soon.
std::chrono::milliseconds SavePause(int failuresInARow);

class StateWriter {
  public:
    using Clock = std::chrono::steady_clock;
    using WriteFunction = std::function<StateWrite(const std::string& path,
                                                   const RetentiveSettings&, std::string* error)>;

    // onDisk: the settings the file holds now (nothing is written until they change).
    // damaged: the file there is damaged; before the first write it is moved aside (see
    // MoveDamagedAside) for the operator to look at. lock: when given, every write first
    // makes sure this server still owns the file.
    StateWriter(std::string path, const RetentiveSettings& onDisk, bool damaged,
                WriteFunction write = nullptr, StateLock* lock = nullptr);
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
    // The newest generation handed over.
    uint64_t latest() const;
    // The newest generation that is neither on disk nor given up, or 0 when there is none.
    // One whose write failed counts until the failure is taken.
    uint64_t unsettled() const;

    struct Progress {
        uint64_t saved = 0;    // the newest generation on disk
        uint64_t failed = 0;   // the newest generation given up by takeFailure
        bool stalled = false;  // a write failed; nothing is written until takeFailure
    };
    Progress progress() const;

    // After a failed write: gives up every generation not on disk (they count as failed)
    // and puts the file's settings in *onDisk, for the loop to put back in memory. If the
    // failed write may have replaced the file, the file's settings are written again.
    // False when no failure waits to be taken.
    bool takeFailure(RetentiveSettings* onDisk);
    // True while changes of the settings are to be refused at once: a failure waits to
    // be taken, or the pause after the last failure has not ended at now.
    bool refusing(Clock::time_point now) const;

    // At stop: one more attempt at once if the newest settings are not on disk yet, then
    // the thread ends. True when the file holds the newest settings.
    bool finish();

  private:
    void loop();
    StateWrite writeOnce(const RetentiveSettings& settings, std::string* error);
    // A generation nobody has written or given up yet (mutex held).
    bool unwritten() const;
    // The file may not hold the newest settings (mutex held).
    bool fileBehind() const;
    // Records the end of a write of settings as generation gen (mutex held).
    void ended(StateWrite result, const RetentiveSettings& settings, uint64_t gen,
               const std::string& error);

    const std::string path_;
    WriteFunction write_;
    StateLock* lock_;
    int notifyFd_ = -1;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    RetentiveSettings newest_;
    RetentiveSettings onDisk_;
    uint64_t newestGen_ = 0;
    uint64_t savedGen_ = 0;
    uint64_t failedGen_ = 0;
    bool moveAside_ = false;
    bool finishing_ = false;
    bool quit_ = false;        // the writer is being destroyed: nothing more is written
    bool stalled_ = false;     // a failure waits for takeFailure; nothing is written meanwhile
    bool fileUnsure_ = false;  // a failed write may have replaced the file
    int failures_ = 0;         // failed writes in a row
    Clock::time_point retryAt_{};
};

}  // namespace softplc::server
