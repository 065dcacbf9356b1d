#include "softplc/server/Server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace softplc::server {

namespace {

using namespace std::chrono_literals;
using Clock = Server::Clock;

// A client that does not read its replies stops being read once this much is waiting.
constexpr size_t kMaxPendingOutput = 64 * 1024;
// ... and once this many replies wait for the disk.
constexpr size_t kMaxHeldReplies = 256;
// The soft PLC's program is scanned at least this often, with or without clients.
constexpr auto kTick = 100ms;
// Out of descriptors with no spare one left: the listener rests this long.
constexpr auto kListenPause = 100ms;
// Descriptors the server keeps for itself beside its clients: standard streams, listener,
// spare, stop signal, state writer, the state file's lock, the state file and its folder
// while written, margin.
constexpr int64_t kOwnDescriptors = 16;
// The stop signal is looked at after this many clients served in one pass as well, so a
// pass over many busy clients cannot delay a stop.
constexpr size_t kClientsPerStopCheck = 32;

int64_t MicrosecondsOf(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

bool StopSignalled(int stopFd) {
    pollfd p{stopFd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

timespec TimespecOf(Clock::duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(d, {})).count();
    return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

}  // namespace

Server::Server(SoftPlc& plc, ServerOptions options)
    : plc_(plc),
      options_(std::move(options)),
      slave_(plc, options_.map),
      serialIn_(modbus::RtuSilenceUs(options_.serial.baud, options_.serial.dataBits,
                                     options_.serial.parity != 'N', options_.serial.stopBits)),
      settings_(plc.memory(), options_.map) {}

Server::~Server() {
    for (Client& c : clients_) ::close(c.fd);
    if (listenFd_ >= 0) ::close(listenFd_);
    if (spareFd_ >= 0) ::close(spareFd_);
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
    spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Each client takes a descriptor; those the server needs for itself (the state file
    // above all) must stay free, so the clients served at once stay within the limit.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        const auto room = static_cast<int64_t>(files.rlim_cur) - kOwnDescriptors;
        if (options_.maxClients > room) {
            options_.maxClients = static_cast<int>(std::max<int64_t>(room, 1));
            std::fprintf(stderr,
                         "toravel-plc: the open-files limit (%lld) leaves room for %d clients "
                         "at once\n",
                         static_cast<long long>(files.rlim_cur), options_.maxClients);
        }
    }
    return true;
}

bool Server::keepState(bool damaged, StateLock* lock, std::string* error) {
    if (options_.statePath.empty()) return true;
    return settings_.keep(std::make_unique<StateWriter>(options_.statePath, settings_.current(),
                                                        damaged, nullptr, lock),
                          error);
}

bool Server::finishState() {
    return settings_.finish();
}

void Server::releaseSaved() {
    const StateWriter::Progress p = settings_.takeProgress();
    for (Client& c : clients_) {
        if (!c.out.held()) continue;
        c.out.release(p.saved, p.failed);
        // Sent at once; a connection that fails here fails again at its next read or write,
        // where it is dropped (clients are not dropped here: the pass still walks them).
        flushClient(c);
    }
    if (serialOut_.held()) serialOut_.release(p.saved, p.failed);
}

void Server::advancePlc() {
    plc_.advanceTo(Clock::now());
    // Settings changed other than by a request go to disk as well.
    settings_.afterScan();
}

void Server::run(int stopFd) {
    if (!options_.serial.device.empty()) {
        runSerial(stopFd);
    } else {
        runTcp(stopFd);
    }
}

void Server::runTcp(int stopFd) {
    // fds: the stop signal, the state writer, the listener, then one per client.
    constexpr size_t kFirstClient = 3;
    std::vector<pollfd> fds;
    for (;;) {
        const Clock::time_point before = Clock::now();
        fds.clear();
        fds.push_back({stopFd, POLLIN, 0});
        fds.push_back({settings_.notifyFd(), POLLIN, 0});
        fds.push_back({before >= listenPausedUntil_ ? listenFd_ : -1, POLLIN, 0});
        // A client with a whole request already read is served in the next pass at once.
        bool requestWaiting = false;
        for (const Client& c : clients_) {
            short events = 0;
            if (TakesRequests(c)) {
                if (c.in.ready()) {
                    requestWaiting = true;
                } else {
                    events |= POLLIN;
                }
            }
            if (c.out.size()) events |= POLLOUT;
            fds.push_back({c.fd, events, 0});
        }
        const timespec wait = TimespecOf(requestWaiting ? Clock::duration{} : kTick);
        const int ready = ::ppoll(fds.data(), fds.size(), &wait, nullptr);
        if (ready < 0 && errno != EINTR) {
            std::perror("toravel-plc: poll");
            break;
        }
        if (ready > 0 && fds[0].revents) break;
        const Clock::time_point now = Clock::now();
        advancePlc();
        if (ready > 0 && fds[1].revents) releaseSaved();
        // One request of every client that has one, by index from the back, so dropping
        // one keeps the others' places in fds.
        size_t served = 0;
        for (size_t i = clients_.size(); i-- > 0;) {
            Client& c = clients_[i];
            const short revents = ready > 0 ? fds[i + kFirstClient].revents : 0;
            const bool done = c.closing && !c.out.size() && !c.out.held();
            if (!revents && !done && !(TakesRequests(c) && c.in.ready())) continue;
            if (++served % kClientsPerStopCheck == 0 && StopSignalled(stopFd)) return;
            if (!serveClient(c, revents, now)) dropClient(i);
        }
        if (ready > 0 && (fds[2].revents & POLLIN)) acceptClients(now);
        const auto idle = std::chrono::milliseconds(options_.idleTimeoutMs);
        for (size_t i = clients_.size(); i-- > 0;) {
            if (now - clients_[i].lastRequest > idle) dropClient(i);
        }
    }
}

void Server::acceptClients(Clock::time_point now) {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE) {
                refuseWaiting();
            } else if (errno == ENOBUFS || errno == ENOMEM) {
                listenPausedUntil_ = now + kListenPause;
            }
            return;  // EAGAIN, or a connection that went away before accept
        }
        if (clients_.size() >= static_cast<size_t>(options_.maxClients)) {
            // Closed at once, so the station sees the refusal instead of waiting.
            ::close(fd);
            continue;
        }
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Client c;
        c.fd = fd;
        c.lastRequest = now;
        clients_.push_back(std::move(c));
    }
}

void Server::refuseWaiting() {
    // The spare descriptor makes room to take each waiting connection and close it, so
    // the station sees a refusal and the listener does not stay ready for nothing.
    int refused = 0;
    while (spareFd_ >= 0) {
        ::close(spareFd_);
        spareFd_ = -1;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            ++refused;
        }
        spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) break;
    }
    if (refused)
        std::fprintf(stderr, "toravel-plc: out of file descriptors; %d connection%s refused\n",
                     refused, refused == 1 ? "" : "s");
    // Without a spare one the listener rests a while instead of waking the loop at once.
    if (spareFd_ < 0) listenPausedUntil_ = Clock::now() + kListenPause;
}

bool Server::TakesRequests(const Client& client) {
    return !client.closing && client.out.size() < kMaxPendingOutput &&
           client.out.held() < kMaxHeldReplies;
}

bool Server::serveClient(Client& client, short revents, Clock::time_point now) {
    if (TakesRequests(client)) {
        // Read only when no whole request waits, so a client that pipelines without pause
        // holds no more than one read's worth here, and the rest waits in its socket.
        if (!client.in.ready() && (revents & (POLLIN | POLLHUP | POLLERR)) && !receive(client))
            return false;
        if (client.in.ready()) answerRequest(client, now);
    } else if (revents & (POLLHUP | POLLERR)) {
        return false;  // gone: what it is still owed cannot reach it
    }
    if (!flushClient(client)) return false;
    // A closing client leaves once it has had every reply it is owed.
    return !(client.closing && !client.out.size() && !client.out.held());
}

bool Server::receive(Client& client) {
    uint8_t buffer[4096];
    const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
    if (n > 0) {
        client.in.append(buffer, static_cast<size_t>(n));
        return true;
    }
    if (n == 0) {
        // The client has sent all it will send; the replies it is owed still go out.
        client.closing = true;
        return true;
    }
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

void Server::answerRequest(Client& client, Clock::time_point now) {
    std::vector<uint8_t> frame;
    std::vector<uint8_t> reply;
    const RetentiveSettings before = settings_.current();
    if (client.in.next(frame) == modbus::MbapFramer::Next::Frame)
        reply = TcpReply(slave_, options_.tcpUnit, frame.data(), frame.size());
    if (reply.empty()) {
        // A broken header or no request at all (a function code of 128 or more): the
        // replies owed for the requests before it still go out, then the connection closes.
        client.closing = true;
        return;
    }
    client.lastRequest = now;
    const KeptSettings::Hold hold =
        settings_.afterRequest(before, frame.data() + 7, frame.size() - 7, now);
    if (hold.refused) reply = TcpException(frame.data(), frame.size(), modbus::kDeviceFailure);
    client.out.add(std::move(reply), hold.waitFor,
                   hold.waitFor ? TcpException(frame.data(), frame.size(), modbus::kDeviceFailure)
                                : std::vector<uint8_t>{});
}

bool Server::flushClient(Client& client) {
    while (client.out.size()) {
        const ssize_t n =
            ::send(client.fd, client.out.data(), client.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            client.out.sent(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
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

void Server::runSerial(int stopFd) {
    for (;;) {
        Clock::time_point now = Clock::now();
        auto wait = std::chrono::duration_cast<Clock::duration>(kTick);
        const int64_t silenceAt = serialIn_.silenceDeadlineUs();
        if (silenceAt >= 0)
            wait = std::clamp<Clock::duration>(
                std::chrono::microseconds(silenceAt - MicrosecondsOf(now)), {}, wait);
        // A hung-up line is not polled (it would report its hang-up on every pass).
        pollfd fds[3] = {{stopFd, POLLIN, 0}, {settings_.notifyFd(), POLLIN, 0}, {serialFd_, 0, 0}};
        pollfd& p = fds[2];
        if (serialOut_.size() < kMaxPendingOutput && serialOut_.held() < kMaxHeldReplies)
            p.events |= POLLIN;
        if (serialOut_.size()) p.events |= POLLOUT;
        const timespec waitTs = TimespecOf(wait);
        const int ready = ::ppoll(fds, 3, &waitTs, nullptr);
        if (ready < 0 && errno != EINTR) {
            std::perror("toravel-plc: poll");
            break;
        }
        if (ready > 0 && fds[0].revents) break;
        now = Clock::now();
        const int64_t nowUs = MicrosecondsOf(now);
        advancePlc();
        if (ready > 0 && fds[1].revents) {
            releaseSaved();
            if (serialFd_ >= 0 && serialOut_.size() && !flushSerial()) closeSerial("failed");
        }
        if (serialFd_ < 0 && now >= reopenAt_) {
            std::string error;
            if (openSerial(&error)) {
                std::fprintf(stderr, "toravel-plc: %s is back\n", options_.serial.device.c_str());
            } else {
                reopenAt_ = now + 1s;
            }
        }
        if (ready > 0 && serialFd_ >= 0 && p.revents) {
            if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
                // What the line still delivered is served before a hang-up closes it.
                if (!readSerial(nowUs) || (p.revents & (POLLHUP | POLLERR))) closeSerial("hung up");
            }
            if (serialFd_ >= 0 && (p.revents & POLLOUT) && !flushSerial()) closeSerial("failed");
        }
        answerFrames(nowUs);
    }
}

bool Server::readSerial(int64_t nowUs) {
    // Frames are cut after every read, so the framer never holds more than a frame and a
    // read's worth of bytes. False when the line failed.
    for (int reads = 0; reads < 16 && serialFd_ >= 0; ++reads) {
        uint8_t buffer[modbus::kMaxRtuFrame];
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
        const RetentiveSettings before = settings_.current();
        std::vector<uint8_t> reply =
            RtuReply(slave_, static_cast<uint8_t>(options_.serial.unit), frame);
        // A broadcast that changed the settings is saved too, though nobody waits for it.
        const KeptSettings::Hold hold =
            frame.empty()
                ? KeptSettings::Hold{}
                : settings_.afterRequest(before, frame.data() + 1, frame.size() - 1, Clock::now());
        if (reply.empty() || serialFd_ < 0) continue;
        if (hold.refused) reply = RtuException(frame, modbus::kDeviceFailure);
        serialOut_.add(
            std::move(reply), hold.waitFor,
            hold.waitFor ? RtuException(frame, modbus::kDeviceFailure) : std::vector<uint8_t>{});
        answered = true;
    }
    if (answered && serialOut_.size() && !flushSerial()) closeSerial("failed");
}

bool Server::flushSerial() {
    while (serialOut_.size()) {
        const ssize_t n = ::write(serialFd_, serialOut_.data(), serialOut_.size());
        if (n > 0) {
            serialOut_.sent(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

void Server::closeSerial(const char* why) {
    if (serialFd_ < 0) return;  // already closed earlier in this pass
    std::fprintf(stderr, "toravel-plc: %s %s; trying to open it again every second\n",
                 options_.serial.device.c_str(), why);
    ::close(serialFd_);
    serialFd_ = -1;
    serialOut_.clear();
    serialIn_ = modbus::RtuFramer(
        modbus::RtuSilenceUs(options_.serial.baud, options_.serial.dataBits,
                             options_.serial.parity != 'N', options_.serial.stopBits));
    reopenAt_ = Clock::now() + 1s;
}

}  // namespace softplc::server
