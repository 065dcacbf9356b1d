#include "softplc/server/StateLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace softplc::server {

StateLock::StateLock(std::string statePath)
    : statePath_(std::move(statePath)), lockPath_(statePath_ + ".lock") {}

StateLock::~StateLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool StateLock::take(std::string* error) {
    const int fd = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error)
            *error = "cannot make the lock file " + lockPath_ + " for " + statePath_ + ": " +
                     std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        char owner[32] = {};
        const ssize_t n = ::pread(fd, owner, sizeof owner - 1, 0);
        ::close(fd);
        if (error) {
            if (why == EWOULDBLOCK) {
                const long pid = n > 0 ? std::strtol(owner, nullptr, 10) : 0;
                *error = statePath_ + " is in use by another toravel-plc" +
                         (pid > 0 ? " (process " + std::to_string(pid) + ")" : std::string()) +
                         "; give each server a state file of its own with --state";
            } else {
                *error = "cannot lock " + lockPath_ + ": " + std::strerror(why);
            }
        }
        return false;
    }
    // The owner's process id, for the message a second server gives.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The lock holds all the same; only the second server's message is the poorer.
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return true;
}

bool StateLock::stillHeld(std::string* error) {
    struct stat held {
    }, there{};
    if (fd_ >= 0 && ::fstat(fd_, &held) == 0 && ::stat(lockPath_.c_str(), &there) == 0 &&
        held.st_dev == there.st_dev && held.st_ino == there.st_ino)
        return true;
    // The lock file is gone with its folder (or another took its place): the folder is
    // made again and a new lock file locked, or the server that holds it keeps it.
    const size_t slash = lockPath_.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        std::error_code ec;  // a folder that cannot be made fails the take below
        std::filesystem::create_directories(lockPath_.substr(0, slash), ec);
    }
    if (!take(error)) return false;
    std::fprintf(stderr, "toravel-plc: %s was gone and has been locked again\n", lockPath_.c_str());
    return true;
}

}  // namespace softplc::server
