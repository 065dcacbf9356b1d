#include "softplc/server/Server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace softplc::server {

namespace {

// A client that does not read its replies stops being read once this much is waiting.
constexpr size_t kMaxPendingOutput = 64 * 1024;
// The soft PLC's program is scanned at least this often, with or without clients.
constexpr int kTickMs = 100;

}  // namespace

int64_t MonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t MonotonicUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

Server::Server(SoftPlc& plc, ServerOptions options)
    : plc_(plc),
      options_(std::move(options)),
      slave_(plc, options_.map),
      serialIn_(RtuSilenceUs(options_.serial.baud, options_.serial.dataBits,
                             options_.serial.parity != 'N', options_.serial.stopBits)) {}

Server::~Server() {
    for (Client& c : clients_) ::close(c.fd);
    if (listenFd_ >= 0) ::close(listenFd_);
    if (serialFd_ >= 0) ::close(serialFd_);
}

bool Server::listen(std::string* error) {
    auto failed = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        if (listenFd_ >= 0) ::close(listenFd_);
        listenFd_ = -1;
        return false;
    };
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(options_.port));
    if (::inet_pton(AF_INET, options_.listenAddress.c_str(), &addr.sin_addr) != 1) {
        if (error) *error = "not an IPv4 address: " + options_.listenAddress;
        return false;
    }
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return failed("socket");
    const int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return failed("cannot listen on " + options_.listenAddress + ":" +
                      std::to_string(options_.port));
    if (::listen(listenFd_, 64) != 0) return failed("listen");
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    return true;
}

void Server::run(const volatile sig_atomic_t& stopRequested, const sigset_t* waitMask) {
    if (!options_.serial.device.empty()) {
        runSerial(stopRequested, waitMask);
        return;
    }
    std::vector<pollfd> fds;
    while (!stopRequested) {
        fds.clear();
        fds.push_back({listenFd_, POLLIN, 0});
        for (const Client& c : clients_) {
            short events = 0;
            if (c.out.size() - c.outStart < kMaxPendingOutput) events |= POLLIN;
            if (c.outStart < c.out.size()) events |= POLLOUT;
            fds.push_back({c.fd, events, 0});
        }
        const timespec tick{0, kTickMs * 1000000L};
        const int ready = ::ppoll(fds.data(), fds.size(), &tick, waitMask);
        if (ready < 0 && errno != EINTR) {
            std::perror("toravel-plc: poll");
            break;
        }
        const int64_t now = MonotonicMs();
        plc_.advanceTo(now);
        if (ready > 0) {
            // Clients first, by index from the back, so dropping one keeps the others'
            // places in fds.
            for (size_t i = clients_.size(); i-- > 0;) {
                const short revents = fds[i + 1].revents;
                if (!revents) continue;
                bool keep = true;
                if (revents & (POLLIN | POLLHUP | POLLERR)) keep = readClient(clients_[i], now);
                if (keep && (revents & POLLOUT)) keep = flushClient(clients_[i]);
                if (!keep) dropClient(i);
            }
            if (fds[0].revents & POLLIN) acceptClients(now);
        }
        for (size_t i = clients_.size(); i-- > 0;) {
            if (now - clients_[i].lastRequestMs > options_.idleTimeoutMs) dropClient(i);
        }
        saveStateIfChanged();
    }
}

void Server::acceptClients(int64_t nowMs) {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;  // EAGAIN, or a connection that went away before accept
        if (clients_.size() >= static_cast<size_t>(options_.maxClients)) {
            // Closed at once, so the station sees the refusal instead of waiting.
            ::close(fd);
            continue;
        }
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Client c;
        c.fd = fd;
        c.lastRequestMs = nowMs;
        clients_.push_back(std::move(c));
    }
}

bool Server::readClient(Client& client, int64_t nowMs) {
    uint8_t buffer[4096];
    const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    client.in.append(buffer, static_cast<size_t>(n));
    std::vector<uint8_t> frame;
    for (;;) {
        const MbapFramer::Next next = client.in.next(frame);
        if (next == MbapFramer::Next::NeedMore) break;
        if (next == MbapFramer::Next::Broken) {
            // Replies to the requests before the broken header still go out.
            flushClient(client);
            return false;
        }
        const std::vector<uint8_t> reply = slave_.replyAdu(frame.data(), frame.size());
        if (client.outStart == client.out.size()) {
            client.out.clear();
            client.outStart = 0;
        }
        client.out.insert(client.out.end(), reply.begin(), reply.end());
        client.lastRequestMs = nowMs;
    }
    return flushClient(client);
}

bool Server::flushClient(Client& client) {
    while (client.outStart < client.out.size()) {
        const ssize_t n = ::send(client.fd, client.out.data() + client.outStart,
                                 client.out.size() - client.outStart, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            client.outStart += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    client.out.clear();
    client.outStart = 0;
    return true;
}

void Server::dropClient(size_t index) {
    ::close(clients_[index].fd);
    clients_.erase(clients_.begin() + static_cast<ptrdiff_t>(index));
}

bool Server::openSerial(std::string* error) {
    serialFd_ = OpenSerialLine(options_.serial, error);
    return serialFd_ >= 0;
}

void Server::runSerial(const volatile sig_atomic_t& stopRequested, const sigset_t* waitMask) {
    while (!stopRequested) {
        int64_t nowUs = MonotonicUs();
        int64_t waitUs = int64_t{kTickMs} * 1000;
        const int64_t silenceAt = serialIn_.silenceDeadlineUs();
        if (silenceAt >= 0) waitUs = std::clamp<int64_t>(silenceAt - nowUs, 0, waitUs);
        pollfd p{serialFd_, 0, 0};
        if (serialOut_.size() - serialOutStart_ < kMaxPendingOutput) p.events |= POLLIN;
        if (serialOutStart_ < serialOut_.size()) p.events |= POLLOUT;
        const timespec wait{static_cast<time_t>(waitUs / 1000000),
                            static_cast<long>(waitUs % 1000000) * 1000};
        // A hung-up line is not polled (it would report its hang-up on every pass).
        const int ready = ::ppoll(&p, serialFd_ >= 0 ? 1 : 0, &wait, waitMask);
        if (ready < 0 && errno != EINTR) {
            std::perror("toravel-plc: poll");
            break;
        }
        nowUs = MonotonicUs();
        const int64_t nowMs = nowUs / 1000;
        plc_.advanceTo(MonotonicMs());
        if (serialFd_ < 0 && nowMs >= reopenAtMs_) {
            std::string error;
            if (openSerial(&error)) {
                std::fprintf(stderr, "toravel-plc: %s is back\n", options_.serial.device.c_str());
            } else {
                reopenAtMs_ = nowMs + 1000;
            }
        }
        if (ready > 0 && serialFd_ >= 0) {
            if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
                // What the line still delivered is served before a hang-up closes it.
                if (!readSerial(nowUs) || (p.revents & (POLLHUP | POLLERR))) closeSerial("hung up");
            }
            if (serialFd_ >= 0 && (p.revents & POLLOUT) && !flushSerial()) closeSerial("failed");
        }
        answerFrames(nowUs);
        saveStateIfChanged();
    }
}

bool Server::readSerial(int64_t nowUs) {
    // Frames are cut after every read, so the framer never holds more than a frame and a
    // read's worth of bytes. False when the line failed.
    for (int reads = 0; reads < 16 && serialFd_ >= 0; ++reads) {
        uint8_t buffer[kMaxRtuFrame];
        const ssize_t n = ::read(serialFd_, buffer, sizeof buffer);
        // A raw terminal without a minimum count says "nothing more" with 0, not EAGAIN.
        if (n == 0) return true;
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        serialIn_.append(buffer, static_cast<size_t>(n), nowUs);
        answerFrames(nowUs);
    }
    return true;
}

void Server::answerFrames(int64_t nowUs) {
    std::vector<uint8_t> frame;
    bool answered = false;
    while (serialIn_.next(frame, nowUs)) {
        const std::vector<uint8_t> reply =
            RtuReply(slave_, static_cast<uint8_t>(options_.serial.unit), frame);
        if (reply.empty() || serialFd_ < 0) continue;
        if (serialOutStart_ == serialOut_.size()) {
            serialOut_.clear();
            serialOutStart_ = 0;
        }
        serialOut_.insert(serialOut_.end(), reply.begin(), reply.end());
        answered = true;
    }
    if (answered && !flushSerial()) closeSerial("failed");
}

bool Server::flushSerial() {
    while (serialOutStart_ < serialOut_.size()) {
        const ssize_t n = ::write(serialFd_, serialOut_.data() + serialOutStart_,
                                  serialOut_.size() - serialOutStart_);
        if (n > 0) {
            serialOutStart_ += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    serialOut_.clear();
    serialOutStart_ = 0;
    return true;
}

void Server::closeSerial(const char* why) {
    if (serialFd_ < 0) return;  // already closed earlier in this pass
    std::fprintf(stderr, "toravel-plc: %s %s; trying to open it again every second\n",
                 options_.serial.device.c_str(), why);
    ::close(serialFd_);
    serialFd_ = -1;
    serialOut_.clear();
    serialOutStart_ = 0;
    serialIn_ = RtuFramer(RtuSilenceUs(options_.serial.baud, options_.serial.dataBits,
                                       options_.serial.parity != 'N', options_.serial.stopBits));
    reopenAtMs_ = MonotonicMs() + 1000;
}

void Server::saveStateIfChanged() {
    if (options_.statePath.empty()) return;
    const RetentiveSettings now = SaveRetentive(plc_.memory());
    if (haveSaved_ && now == saved_) return;
    std::string error;
    if (!WriteStateFile(options_.statePath, now, &error)) {
        std::fprintf(stderr, "toravel-plc: %s\n", error.c_str());
        // Tried again on the next change only, not on every pass of the loop.
    }
    saved_ = now;
    haveSaved_ = true;
}

}  // namespace softplc::server
