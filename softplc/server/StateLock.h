// One toravel-plc per state file. Two servers on one file would each save their own copy
// of the settings over the other's, so the server that keeps a state file holds an
// exclusive lock on NAME.lock beside it while it runs, and a second one is refused at
// start. The lock file stays when the server ends (removing it would let two servers
// lock two different files of the same name); it holds the owner's process id, for the
// message the second server gives.
#pragma once

#include <string>

namespace softplc::server {

class StateLock {
  public:
    explicit StateLock(std::string statePath);
    ~StateLock();
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

    // Takes the lock. False with *error naming the state file (and the process that
    // holds it) when another server has it, or when the lock file cannot be made.
    bool take(std::string* error);

    // Before each save: true while the lock file at its path is the one this server
    // locked. One that went away (its folder was removed) is made and locked again;
    // false with *error when that fails or another server has taken the new one.
    bool stillHeld(std::string* error);

    const std::string& lockPath() const { return lockPath_; }

  private:
    std::string statePath_;
    std::string lockPath_;
    int fd_ = -1;
};

}  // namespace softplc::server
