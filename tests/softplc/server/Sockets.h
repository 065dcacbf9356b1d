// Small blocking-with-deadline socket helpers for the Modbus tests. Every wait is bounded,
// so a server that stalls fails the test instead of hanging it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace testnet {

inline sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A connected socket, or -1.
inline int Connect(int port, const char* address = "127.0.0.1") {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(port);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

inline bool SendAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

enum class Got { Bytes, Closed, Timeout };

// Reads exactly size bytes, or tells why not within timeoutMs.
inline Got RecvExactly(int fd, size_t size, std::vector<uint8_t>& out, int timeoutMs) {
    out.clear();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < size) {
        const int64_t left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 deadline - std::chrono::steady_clock::now())
                                 .count();
        if (left <= 0) return Got::Timeout;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        uint8_t buffer[512];
        const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, size - out.size()), 0);
        if (n <= 0) return Got::Closed;
        out.insert(out.end(), buffer, buffer + n);
    }
    return Got::Bytes;
}

// Reads one Modbus TCP frame (header and the length it announces).
inline Got RecvFrame(int fd, std::vector<uint8_t>& frame, int timeoutMs) {
    std::vector<uint8_t> head;
    const Got got = RecvExactly(fd, 6, head, timeoutMs);
    if (got != Got::Bytes) return got;
    std::vector<uint8_t> rest;
    const size_t length = static_cast<size_t>((head[4] << 8) | head[5]);
    const Got more = RecvExactly(fd, length, rest, timeoutMs);
    frame = head;
    frame.insert(frame.end(), rest.begin(), rest.end());
    return more;
}

// A Modbus TCP frame around a PDU.
inline std::vector<uint8_t> Frame(uint16_t tid, const std::vector<uint8_t>& pdu, uint8_t unit = 1) {
    // Sized once and filled in place: growing the header by an insert trips a false bounds
    // warning in g++ 12 at -O3.
    std::vector<uint8_t> f(7 + pdu.size());
    f[0] = static_cast<uint8_t>(tid >> 8);
    f[1] = static_cast<uint8_t>(tid & 0xFF);
    f[4] = static_cast<uint8_t>((pdu.size() + 1) >> 8);
    f[5] = static_cast<uint8_t>((pdu.size() + 1) & 0xFF);
    f[6] = unit;
    std::copy(pdu.begin(), pdu.end(), f.begin() + 7);
    return f;
}

}  // namespace testnet
