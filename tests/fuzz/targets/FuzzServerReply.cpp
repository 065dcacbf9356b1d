// toravel-plc's request handling against arbitrary bytes from a client: the bytes go
// through the RTU framer and reply as a serial line's, and through the TCP framer and
// reply as one connection's stream. Every reply must be a well-formed frame answering
// its request.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "modbus/Crc16.h"
#include "modbus/MbapFramer.h"
#include "modbus/RtuFramer.h"
#include "softplc/DefaultProgram.h"
#include "softplc/SoftPlc.h"
#include "softplc/server/ModbusReply.h"

using modbus::MbapFramer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    softplc::SoftPlc plc(softplc::MakeDefaultProgram());
    plc.setWallClock([] { return int64_t{1700000000}; });
    softplc::server::ServerMap map;
    map.lowWordFirst = data[0] & 1;
    if (data[0] & 2) map.flagBase = 100;
    if (data[0] & 4) map.controlBase = 9000;
    softplc::server::ModbusSlave slave(plc, map);
    const int unit = (data[0] & 8) ? 5 : 0;  // --unit 5, or every unit
    ++data;
    --size;

    // The same bytes once as a bare PDU...
    const std::vector<uint8_t> pdu = slave.replyPdu(data, size, unit ? 5 : 1);
    if (pdu.size() < 2 || pdu.size() > 253) std::abort();

    // ...as a serial line's bytes, arriving in pieces with pauses between some of them...
    modbus::RtuFramer rtu(1750);
    std::vector<uint8_t> rtuFrame;
    int64_t us = 0;
    for (size_t at = 0; at < size;) {
        const size_t piece = std::min<size_t>(size - at, 1 + data[at] % 23);
        rtu.append(data + at, piece, us);
        us += (data[at] & 1) ? 2000 : 100;
        at += piece;
        while (rtu.next(rtuFrame, us)) {
            const std::vector<uint8_t> reply = softplc::server::RtuReply(slave, 1, rtuFrame);
            if (reply.empty()) continue;
            if (reply.size() < 5 || reply.size() > modbus::kMaxRtuFrame || reply[0] != 1 ||
                modbus::Crc16(reply.data(), reply.size()) != 0)
                std::abort();
        }
        if (rtu.buffered() > 2 * modbus::kMaxRtuFrame) std::abort();
    }

    // ...and as a connection's stream, cut into pieces of varying size.
    MbapFramer framer;
    std::vector<uint8_t> frame;
    size_t at = 0;
    int64_t now = 0;
    while (at < size) {
        const size_t piece = std::min<size_t>(size - at, 1 + data[at] % 17);
        framer.append(data + at, piece);
        at += piece;
        plc.advanceTo(now += 50);
        for (;;) {
            const MbapFramer::Next next = framer.next(frame);
            if (next != MbapFramer::Next::Frame) {
                if (next == MbapFramer::Next::Broken) return 0;
                break;
            }
            const std::vector<uint8_t> reply =
                softplc::server::TcpReply(slave, unit, frame.data(), frame.size());
            if (reply.empty()) {
                if (frame[7] < 0x80) std::abort();  // only a non-request closes
                return 0;
            }
            if (reply.size() < 9 || reply.size() > 260) std::abort();
            if (reply[0] != frame[0] || reply[1] != frame[1] || reply[6] != frame[6]) std::abort();
            if (((reply[4] << 8) | reply[5]) != static_cast<int>(reply.size() - 6)) std::abort();
            if ((reply[7] & 0x7F) != (frame[7] & 0x7F)) std::abort();
            if ((reply[7] & 0x80) && reply.size() != 9) std::abort();
        }
    }
    return 0;
}
