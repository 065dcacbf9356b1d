/*
 * Writes the retained settings to the state file from a writer thread, so the event loop never
 * waits on the disk. submit stores the newest settings under the mutex, raises the generation and
 * wakes loop. loop copies the newest settings, writes them outside the mutex through writeOnce,
 * records the result with ended and signals notifyFd_. After a failure nothing more is written
 * until takeFailure rolls the memory back to the file's settings, and refusing covers the pause
 * that follows. start must run before the thread writes; finish makes a last attempt on the
 * thread, or inline if the thread never started.
 */
#include "softplc/server/StateWriter.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "softplc/server/StateLock.h"

namespace softplc::server {

namespace {

// Pauses after a failed write: short at first, for a passing fault, then no more than
// one attempt every few seconds.
constexpr std::chrono::milliseconds kFirstPause{100};
constexpr std::chrono::milliseconds kLongestPause{5000};

}  // namespace

// Doubles from 100 ms and is cut by min: for example, 3 failures give 400 ms, and 7 failures give
// 6400 ms, which is cut to 5000 ms.
std::chrono::milliseconds SavePause(int failuresInARow) {
    if (failuresInARow <= 0) return std::chrono::milliseconds{0};
    // The doubling stops once the longest pause is reached, so any count is safe.
    std::chrono::milliseconds pause = kFirstPause;
    for (int i = 1; i < failuresInARow && pause < kLongestPause; ++i) pause *= 2;
    return std::min(pause, kLongestPause);
}

// newest_ and onDisk_ start equal, with generation 0, so nothing is unwritten until a submit
// brings different settings.
StateWriter::StateWriter(std::string path, const RetentiveSettings& onDisk, bool damaged,
                         WriteFunction write, StateLock* lock)
    : path_(std::move(path)),
      write_(write ? std::move(write)
                   : WriteFunction([](const std::string& p, const RetentiveSettings& s,
                                      std::string* e) { return WriteStateFile(p, s, e); })),
      lock_(lock),
      newest_(onDisk),
      onDisk_(onDisk),
      moveAside_(damaged) {}

StateWriter::~StateWriter() {
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
        // loop checks quit_ before anything else, so it returns without writing even while the
        // file is behind; a write already under way still ends before the join.
        quit_ = true;  // nothing more is written on the way out
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (notifyFd_ >= 0) ::close(notifyFd_);
}

bool StateWriter::start(std::string* error) {
    // Each ended write adds one to the counter. takeNotice's read returns the whole count and
    // resets it to zero. Nonblocking, so reading an empty counter fails at once instead of
    // waiting.
    notifyFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (notifyFd_ < 0) {
        if (error) *error = std::string("eventfd: ") + std::strerror(errno);
        return false;
    }
    thread_ = std::thread([this] { loop(); });
    return true;
}

uint64_t StateWriter::submit(const RetentiveSettings& settings) {
    uint64_t gen = 0;
    {
        std::lock_guard lock(mutex_);
        // Compared with the last settings handed over, not with the file: repeating unchanged
        // settings neither raises the generation nor wakes the thread.
        if (settings == newest_) return newestGen_;
        newest_ = settings;
        gen = ++newestGen_;
    }
    wake_.notify_one();
    return gen;
}

uint64_t StateWriter::latest() const {
    std::lock_guard lock(mutex_);
    return newestGen_;
}

uint64_t StateWriter::unsettled() const {
    std::lock_guard lock(mutex_);
    return unwritten() ? newestGen_ : 0;
}

void StateWriter::takeNotice() {
    uint64_t count = 0;
    if (notifyFd_ >= 0) (void)!::read(notifyFd_, &count, sizeof count);
}

StateWriter::Progress StateWriter::progress() const {
    std::lock_guard lock(mutex_);
    return {savedGen_, failedGen_, stalled_};
}

bool StateWriter::takeFailure(RetentiveSettings* onDisk) {
    {
        std::lock_guard lock(mutex_);
        if (!stalled_) return false;
        stalled_ = false;
        // Every generation handed over so far counts as given up. The increment below comes after
        // this, so the rewrite of the file's settings is a new, unwritten generation.
        failedGen_ = newestGen_;
        newest_ = onDisk_;
        // The failed write may have left its own settings in the file: the file's
        // settings are written again once the pause is over.
        if (fileUnsure_) ++newestGen_;
        *onDisk = onDisk_;
    }
    wake_.notify_one();
    return true;
}

bool StateWriter::refusing(Clock::time_point now) const {
    std::lock_guard lock(mutex_);
    return stalled_ || (failures_ > 0 && now < retryAt_);
}

bool StateWriter::finish() {
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
        // Without these, a stalled writer or a pending pause would keep loop waiting instead of
        // making the last attempt.
        stalled_ = false;
        retryAt_ = {};
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    } else {
        // Never started: the last attempt is made here.
        std::unique_lock lock(mutex_);
        if (fileBehind()) {
            const RetentiveSettings settings = newest_;
            const uint64_t gen = newestGen_;
            lock.unlock();
            std::string error;
            const StateWrite result = writeOnce(settings, &error);
            lock.lock();
            ended(result, settings, gen, error);
        }
    }
    std::lock_guard lock(mutex_);
    return !fileBehind();
}

bool StateWriter::unwritten() const {
    // For example, newestGen_ 5 with savedGen_ 4 is unwritten; after takeFailure sets failedGen_
    // to 5, it is not.
    return newestGen_ > savedGen_ && newestGen_ > failedGen_;
}

bool StateWriter::fileBehind() const {
    return newest_ != onDisk_ || fileUnsure_;
}

StateWrite StateWriter::writeOnce(const RetentiveSettings& settings, std::string* error) {
    // Another server may have taken the file over after its folder was removed.
    if (lock_ && !lock_->stillHeld(error)) return StateWrite::NotWritten;
    // moveAside_ is cleared only after a successful move, so a failed move is tried again on the
    // next attempt.
    if (moveAside_) {
        std::string aside;
        if (!MoveDamagedAside(path_, &aside, error)) return StateWrite::NotWritten;
        if (!aside.empty())
            std::fprintf(stderr, "toravel-plc: the damaged %s is kept as %s\n", path_.c_str(),
                         aside.c_str());
        moveAside_ = false;
    }
    return write_(path_, settings, error);
}

void StateWriter::ended(StateWrite result, const RetentiveSettings& settings, uint64_t gen,
                        const std::string& error) {
    if (result == StateWrite::Written) {
        // max keeps savedGen_ from ever going back to a lower generation.
        savedGen_ = std::max(savedGen_, gen);
        onDisk_ = settings;
        fileUnsure_ = false;
        if (failures_ > 0)
            std::fprintf(stderr, "toravel-plc: settings saved again in %s\n", path_.c_str());
        failures_ = 0;
        retryAt_ = {};
        return;
    }
    // stalled_ stops loop from writing until takeFailure. retryAt_ then holds the next attempt
    // back for the pause.
    if (result == StateWrite::Unsure) fileUnsure_ = true;
    stalled_ = true;
    ++failures_;
    const std::chrono::milliseconds pause = SavePause(failures_);
    retryAt_ = Clock::now() + pause;
    std::fprintf(stderr,
                 "toravel-plc: settings not saved: %s; changes of the settings are refused for "
                 "%lld ms, then the disk is tried again\n",
                 error.c_str(), static_cast<long long>(pause.count()));
}

void StateWriter::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (quit_) return;
        // At stop, stalled_ and retryAt_ are ignored. loop keeps writing while the file may not
        // hold the newest settings.
        if (finishing_) {
            if (!fileBehind()) return;
        } else if (stalled_ || !unwritten()) {
            wake_.wait(lock);
            continue;
        } else if (Clock::now() < retryAt_) {
            wake_.wait_until(lock, retryAt_);
            continue;
        }
        // The copy is taken under the mutex and written without it, so submit is not blocked.
        // Settings handed over meanwhile get a higher generation and go in the next pass.
        const RetentiveSettings settings = newest_;
        const uint64_t gen = newestGen_;
        lock.unlock();
        std::string error;
        const StateWrite result = writeOnce(settings, &error);
        lock.lock();
        ended(result, settings, gen, error);
        const uint64_t one = 1;
        (void)!::write(notifyFd_, &one, sizeof one);
        // At stop one last attempt is made; a write that succeeds may be followed by one
        // of settings handed over while it ran.
        if (finishing_ && result != StateWrite::Written) return;
    }
}

}  // namespace softplc::server
