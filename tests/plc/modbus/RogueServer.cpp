/*
 * Runs a Modbus TCP server on a free loopback port whose replies are chosen by a script. A
 * background thread accepts one client at a time and splits its byte stream into frames with
 * MbapFramer. For each frame it computes the reply the soft PLC would give, then sends whatever
 * the script returns: delayed, dribbled byte by byte, cut short or followed by a close or reset.
 * The destructor and the thread share stop_, and every poll uses a 20 ms timeout so that the
 * thread notices it soon.
 */
#include "tests/plc/modbus/RogueServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "modbus/MbapFramer.h"
#include "tests/softplc/server/Sockets.h"

namespace roguetest {

RogueServer::RogueServer(Script script) : script_(std::move(script)) {
    // Register 10 holds 6, so a test that reads R10 through a sound reply can tell real data from
    // a stray answer.
    plc_.memory().reg(10) = 6;
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back into port_.
    sockaddr_in a = testnet::Loopback(0);
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listenFd_, 8);
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // The thread starts last, once the socket and port_ are ready.
    thread_ = std::thread([this] { serve(); });
}

RogueServer::~RogueServer() {
    stop_ = true;
    // Join can take up to one 20 ms poll, plus any delayMs sleep that is already running.
    thread_.join();
    ::close(listenFd_);
}

void RogueServer::serve() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // A timeout or an interrupted poll only loops back to check stop_ again.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        // Only one client is served at a time, so a second connection waits in the backlog until
        // this one ends.
        if (fd >= 0) serveClient(fd);
    }
}

void RogueServer::serveClient(int fd) {
    modbus::MbapFramer framer;
    bool open = true;
    while (!stop_ && open) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        uint8_t buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        framer.append(buffer, static_cast<size_t>(n));
        Bytes request;
        while (open && framer.next(request) == modbus::MbapFramer::Next::Frame) {
            // The sound reply is built first, so that the script can send it as is, patch it or
            // cut it short.
            const Bytes sound = slave_.replyAdu(request.data(), request.size());
            const Answer answer = script_(request, sound);
            if (answer.delayMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
            if (answer.dribbleMs) {
                // Checking stop_ here keeps the destructor from waiting for a long dribbled reply
                // to finish.
                for (size_t i = 0; i < answer.bytes.size() && !stop_; ++i) {
                    ::send(fd, &answer.bytes[i], 1, MSG_NOSIGNAL);
                    std::this_thread::sleep_for(std::chrono::milliseconds(answer.dribbleMs));
                }
            } else if (!answer.bytes.empty()) {
                testnet::SendAll(fd, answer.bytes);
            }
            if (answer.then == Then::Reset) {
                // Linger on with a zero timeout makes the close below send a reset instead of a
                // normal shutdown.
                const linger hard{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            }
            // Close and Reset both end this client; any frames still in the framer are dropped.
            if (answer.then != Then::Stay) open = false;
        }
    }
    ::close(fd);
}

}  // namespace roguetest
