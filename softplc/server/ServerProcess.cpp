/*
 * Runs toravel-plc as a child process whose standard output comes back through a pipe, and treats
 * the child's first output line as the sign that it is ready. start and startSerial add their own
 * arguments, call launch, then check that line in their own way. stop and kill end and reap the
 * child and close the pipe; the destructor kills, so the child never outlives this object.
 */
#include "softplc/server/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace softplc::server {

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds left until the deadline, 0 or less once it has passed.
int64_t MillisecondsUntil(Clock::time_point deadline) {
    // The cast truncates, so a deadline 1.9 ms away gives 1 and one 0.4 ms away already gives 0.
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

}  // namespace

std::string ServerProcess::ExecutablePath() {
    return TORAVEL_PLC_SERVER_PATH;
}

ServerProcess::~ServerProcess() {
    kill();
}

bool ServerProcess::start(const std::vector<std::string>& options, std::string* error,
                          int readyTimeoutMs) {
    // The caller's options come after --port 0.
    std::vector<std::string> args{"--port", "0"};
    args.insert(args.end(), options.begin(), options.end());
    if (!launch(args, error, readyTimeoutMs)) return false;
    // "toravel-plc listening on ADDRESS:PORT"
    const size_t colon = readyLine_.rfind(':');
    if (colon != std::string::npos) port_ = std::atoi(readyLine_.c_str() + colon + 1);
    if (colon == std::string::npos || port_ <= 0) {
        if (error) *error = "unexpected first line: " + readyLine_;
        kill();
        return false;
    }
    return true;
}

bool ServerProcess::startSerial(const std::string& device, const std::vector<std::string>& options,
                                std::string* error, int readyTimeoutMs) {
    std::vector<std::string> args{"--rtu", device};
    args.insert(args.end(), options.begin(), options.end());
    if (!launch(args, error, readyTimeoutMs)) return false;
    // "toravel-plc serving unit N on DEVICE at FRAMING"
    if (readyLine_.rfind("toravel-plc serving ", 0) != 0) {
        if (error) *error = "unexpected first line: " + readyLine_;
        kill();
        return false;
    }
    return true;
}

bool ServerProcess::launch(std::vector<std::string> args, std::string* error, int readyTimeoutMs) {
    auto failed = [&](const std::string& why) {
        if (error) *error = why;
        kill();
        return false;
    };
    // A server still running from an earlier start is killed first.
    kill();
    readyLine_.clear();
    port_ = 0;
    int out[2];
    // O_CLOEXEC closes both ends in the child at exec; the stdout copy dup2 makes below does not
    // carry the flag and stays open.
    if (::pipe2(out, O_CLOEXEC) != 0) return failed("pipe failed");
    const std::string path = executable_.empty() ? ExecutablePath() : executable_;
    args.insert(args.begin(), path);
    lastStatus_ = -1;
    std::vector<char*> argv;
    // argv points into args, which lives until execv.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return failed("fork failed");
    }
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        if (!errorFile_.empty()) {
            const int err = ::open(errorFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (err >= 0) ::dup2(err, STDERR_FILENO);
        }
        if (openFilesLimit_ > 0) {
            const rlimit limit{static_cast<rlim_t>(openFilesLimit_),
                               static_cast<rlim_t>(openFilesLimit_)};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    outFd_ = out[0];
    // The server prints its first line once it serves.
    std::string line;
    const auto deadline = Clock::now() + std::chrono::milliseconds(readyTimeoutMs);
    while (line.find('\n') == std::string::npos) {
        const auto left = MillisecondsUntil(deadline);
        if (left <= 0) return failed("toravel-plc did not get ready in time");
        pollfd p{outFd_, POLLIN, 0};
        // A timeout or an interrupted poll just loops back to the deadline check.
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(outFd_, buffer, sizeof buffer);
        if (n <= 0) return failed("toravel-plc ended before it was ready");
        line.append(buffer, static_cast<size_t>(n));
    }
    // Anything read past the first newline is dropped.
    readyLine_ = line.substr(0, line.find('\n'));
    return true;
}

int ServerProcess::stop(int signal, int waitMs) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        int status = 0;
        // WNOHANG lets the loop check for the child's end every 5 ms until the deadline.
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            lastStatus_ = status;
            if (outFd_ >= 0) ::close(outFd_);
            outFd_ = -1;
            return status;
        }
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The child did not end in time; kill reaps it and records lastStatus_, but the caller gets
    // -1.
    kill();
    return -1;
}

void ServerProcess::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        // SIGKILL cannot be caught, so this blocking wait returns once the child is gone.
        if (::waitpid(pid_, &status, 0) == pid_) lastStatus_ = status;
        pid_ = -1;
    }
    if (outFd_ >= 0) ::close(outFd_);
    outFd_ = -1;
}

}  // namespace softplc::server
