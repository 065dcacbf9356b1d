#include "softplc/server/StateWriter.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "softplc/server/StateFile.h"

namespace softplc::server {

namespace {

// Pauses between attempts while the disk refuses the file: short at first, for a
// passing fault, then no more than one try every few seconds.
constexpr std::chrono::milliseconds kFirstPause{100};
constexpr std::chrono::milliseconds kLongestPause{5000};

}  // namespace

StateWriter::StateWriter(std::string path, const RetentiveSettings& onDisk, bool damaged,
                         WriteFunction write)
    : path_(std::move(path)),
      write_(write ? std::move(write) : WriteFunction(WriteStateFile)),
      newest_(onDisk),
      moveAside_(damaged) {}

StateWriter::~StateWriter() {
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
        newestGen_ = savedGen_;  // nothing more is written on the way out
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (notifyFd_ >= 0) ::close(notifyFd_);
}

bool StateWriter::start(std::string* error) {
    notifyFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (notifyFd_ < 0) {
        if (error) *error = std::string("eventfd: ") + std::strerror(errno);
        return false;
    }
    thread_ = std::thread([this] { loop(); });
    return true;
}

uint64_t StateWriter::submit(const RetentiveSettings& settings) {
    {
        std::lock_guard lock(mutex_);
        if (settings == newest_) return newestGen_;
        newest_ = settings;
        ++newestGen_;
    }
    wake_.notify_one();
    return newestGen_;
}

uint64_t StateWriter::latest() const {
    std::lock_guard lock(mutex_);
    return newestGen_;
}

void StateWriter::takeNotice() {
    uint64_t count = 0;
    if (notifyFd_ >= 0) (void)!::read(notifyFd_, &count, sizeof count);
}

StateWriter::Progress StateWriter::progress() const {
    std::lock_guard lock(mutex_);
    return {savedGen_, failedGen_};
}

bool StateWriter::finish() {
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
        retryAt_ = {};
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    } else if (newestGen_ > savedGen_) {
        // Never started: the last attempt is made here.
        std::string error;
        if (writeOnce(newest_, &error)) {
            savedGen_ = newestGen_;
        } else {
            std::fprintf(stderr, "toravel-plc: %s\n", error.c_str());
        }
    }
    std::lock_guard lock(mutex_);
    return savedGen_ == newestGen_;
}

bool StateWriter::writeOnce(const RetentiveSettings& settings, std::string* error) {
    if (moveAside_) {
        const std::string aside = path_ + ".damaged";
        if (::rename(path_.c_str(), aside.c_str()) == 0) {
            std::fprintf(stderr, "toravel-plc: the damaged %s is kept as %s\n", path_.c_str(),
                         aside.c_str());
        } else if (errno != ENOENT) {
            if (error)
                *error = "cannot move the damaged " + path_ + " aside: " + std::strerror(errno);
            return false;
        }
        moveAside_ = false;
    }
    return write_(path_, settings, error);
}

void StateWriter::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto due = [&] {
            return newestGen_ > savedGen_ &&
                   (finishing_ || std::chrono::steady_clock::now() >= retryAt_);
        };
        if (failing_ && !finishing_) {
            wake_.wait_until(lock, retryAt_, [&] { return finishing_; });
        } else {
            wake_.wait(lock, [&] { return finishing_ || newestGen_ > savedGen_; });
        }
        if (!due()) {
            if (finishing_) return;
            continue;
        }
        const RetentiveSettings settings = newest_;
        const uint64_t gen = newestGen_;
        lock.unlock();
        std::string error;
        const bool ok = writeOnce(settings, &error);
        lock.lock();
        if (ok) {
            savedGen_ = gen;
            if (failing_)
                std::fprintf(stderr, "toravel-plc: settings saved again in %s\n", path_.c_str());
            failing_ = false;
            pause_ = std::chrono::milliseconds(0);
        } else {
            failedGen_ = gen;
            failing_ = true;
            pause_ = pause_.count() == 0 ? kFirstPause : std::min(pause_ * 2, kLongestPause);
            retryAt_ = std::chrono::steady_clock::now() + pause_;
            std::fprintf(stderr, "toravel-plc: settings not saved: %s; trying again in %lld ms\n",
                         error.c_str(), static_cast<long long>(pause_.count()));
        }
        const uint64_t one = 1;
        (void)!::write(notifyFd_, &one, sizeof one);
        if (finishing_) {
            if (!ok || newestGen_ == savedGen_) return;  // the one last attempt is made
        }
    }
}

}  // namespace softplc::server
