/*
 * Runs a mosquitto broker as a child process for tests. start() makes a temporary folder once,
 * writes the broker's configuration there, forks and execs the program, then polls until the port
 * accepts a TCP connection or the child has ended. The folder, log path and port are kept across
 * stop() and a later start(), so a restart listens on the same port and a persistent broker finds
 * its stored sessions again. The destructor stops the child before deleting the folder.
 */
#include "tests/plant/BrokerProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace planttest {

// Port 0 asks the kernel for any free port, which getsockname reads back; the socket closes at
// once, and 0 comes back when bind or getsockname fails.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

namespace {

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

std::string MosquittoPath() {
    for (const char* p : {"/usr/sbin/mosquitto", "/usr/bin/mosquitto", "/usr/local/sbin/mosquitto"})
        if (::access(p, X_OK) == 0) return p;
    return {};
}

// Stopping first leaves nothing writing into the folder while it is removed; the error_code
// overload keeps remove_all from throwing here.
BrokerProcess::~BrokerProcess() {
    stop();
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

bool BrokerProcess::start(std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const std::string program = MosquittoPath();
    if (program.empty()) return fail("mosquitto is not installed");
    if (dir_.empty()) {
        char pattern[] = "/tmp/toravel-broker-XXXXXX";
        if (!::mkdtemp(pattern)) return fail("no temporary folder");
        dir_ = pattern;
        log_ = dir_ + "/broker.log";
    }
    if (port_ == 0) port_ = FreeLoopbackPort();
    const std::string config = dir_ + "/broker.conf";
    {
        std::ofstream out(config);
        out << "user root\nlog_dest file " << log_ << "\nlog_type all\n";
        if (persistent_)
            out << "persistence true\npersistence_location " << dir_
                << "/\nqueue_qos0_messages true\n";
        else
            out << "persistence false\n";
        out << "listener " << port_ << " 127.0.0.1\n";
        if (extra_.empty())
            out << "allow_anonymous true\n";
        else
            out << extra_ << "\n";
    }
    pid_ = ::fork();
    if (pid_ < 0) return fail("fork failed");
    // The child becomes mosquitto; if exec fails it exits with 127, which the parent's waitpid
    // then reports as an early end.
    if (pid_ == 0) {
        ::execl(program.c_str(), program.c_str(), "-c", config.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // Asking waitpid first reports a broker that quit on its configuration at once, rather
        // than after the full 10 s.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return fail("mosquitto ended at start (see " + log_ + ")");
        }
        if (Accepts(port_)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop();
    return fail("mosquitto did not take connections within 10 s");
}

void BrokerProcess::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
}

}  // namespace planttest
