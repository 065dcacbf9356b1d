// toravel-plc's request handling against arbitrary bytes from a client: the byte stream
// of one connection goes through the framer, each frame through the reply function.
// Every reply must be a well-formed Modbus TCP frame answering its request.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "modbus/MbapFramer.h"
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
    ++data;
    --size;

    // The same bytes once as a bare PDU...
    const std::vector<uint8_t> pdu = slave.replyPdu(data, size);
    if (pdu.size() < 2 || pdu.size() > 253) std::abort();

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
            const std::vector<uint8_t> reply = slave.replyAdu(frame.data(), frame.size());
            if (reply.size() < 9 || reply.size() > 260) std::abort();
            if (reply[0] != frame[0] || reply[1] != frame[1] || reply[6] != frame[6]) std::abort();
            if (((reply[4] << 8) | reply[5]) != static_cast<int>(reply.size() - 6)) std::abort();
            if ((reply[7] & 0x7F) != (frame[7] & 0x7F)) std::abort();
            if ((reply[7] & 0x80) && reply.size() != 9) std::abort();
        }
    }
    return 0;
}
