// Starting and stopping a toravel-plc from another program (the tests and benchmarks):
// the server runs as a child process on a free port of the loopback interface, or on a
// serial line (a pseudo-terminal in the tests).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace softplc::server {

class ServerProcess {
  public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts toravel-plc with --port 0 and the given options and waits, at most
    // readyTimeoutMs, for the line in which it tells its port.
    bool start(const std::vector<std::string>& options, std::string* error = nullptr,
               int readyTimeoutMs = 10000);

    // Starts toravel-plc --rtu device with the given options and waits, at most
    // readyTimeoutMs, for the line in which it says it serves the line.
    bool startSerial(const std::string& device, const std::vector<std::string>& options,
                     std::string* error = nullptr, int readyTimeoutMs = 10000);

    // The open-files limit the next server starts with (0: the caller's own).
    void setOpenFilesLimit(int limit) { openFilesLimit_ = limit; }
    // Where the next server's standard error goes (appended); empty: the caller's own.
    void setErrorFile(std::string path) { errorFile_ = std::move(path); }
    // The toravel-plc the next start runs; empty: the one built with this program. The
    // benchmarks compare another build's server with this one's this way.
    void setExecutable(std::string path) { executable_ = std::move(path); }

    int port() const { return port_; }
    // How the last server ended, as waitpid gives it (also one that ended before it was
    // ready); -1 while none has ended.
    int lastStatus() const { return lastStatus_; }
    // The server's first line, which says where it serves.
    const std::string& readyLine() const { return readyLine_; }
    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0; }

    // Sends the signal and waits at most waitMs for the server to end. The exit status as
    // waitpid gives it, or -1 when it had to be killed.
    int stop(int signal, int waitMs = 10000);
    // Kills the server at once (SIGKILL) and reaps it.
    void kill();

    // Path of the toravel-plc executable built with this program.
    static std::string ExecutablePath();

  private:
    // Runs toravel-plc with args and reads its first line into readyLine_.
    bool launch(std::vector<std::string> args, std::string* error, int readyTimeoutMs);

    pid_t pid_ = -1;
    std::string readyLine_;
    int port_ = 0;
    int outFd_ = -1;
    int openFilesLimit_ = 0;
    int lastStatus_ = -1;
    std::string errorFile_;
    std::string executable_;
};

}  // namespace softplc::server
