// The station's check of a PLC's reply against arbitrary bytes: whatever comes back, the
// check accepts only a reply that answers the request exactly, and never reads past it.
// Half the inputs get a sound frame around them (Modbus TCP header, or RTU unit and CRC),
// so the checks behind the framing are reached too. The reply's bytes, and the registers
// of an accepted read, go through the word join and split, which must give back what
// came in.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "modbus/Crc16.h"
#include "modbus/ModbusFrames.h"
#include "modbus/ModbusMap.h"

using namespace modbus;

namespace {

constexpr uint8_t kUnit = 1;

// A reply frame around payload, as a PLC that keeps to the framing sends it.
std::vector<uint8_t> Framed(Transport transport, uint16_t tid, const uint8_t* payload,
                            size_t size) {
    std::vector<uint8_t> adu;
    if (transport == Transport::Tcp) {
        const size_t length = size + 1;
        adu = {static_cast<uint8_t>(tid >> 8),    static_cast<uint8_t>(tid),    0,    0,
               static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), kUnit};
        adu.insert(adu.end(), payload, payload + size);
    } else {
        adu.push_back(kUnit);
        adu.insert(adu.end(), payload, payload + size);
        const uint16_t crc = Crc16(adu.data(), adu.size());
        adu.push_back(static_cast<uint8_t>(crc & 0xFF));
        adu.push_back(static_cast<uint8_t>(crc >> 8));
    }
    return adu;
}

void CheckWordsRoundTrip(const std::vector<uint8_t>& data, bool lowWordFirst) {
    for (size_t i = 0; i + 4 <= data.size(); i += 4) {
        const uint16_t words[2] = {static_cast<uint16_t>((data[i] << 8) | data[i + 1]),
                                   static_cast<uint16_t>((data[i + 2] << 8) | data[i + 3])};
        const int32_t value = JoinRegister(words, lowWordFirst);
        uint16_t back[2];
        SplitRegister(value, lowWordFirst, back);
        if (back[0] != words[0] || back[1] != words[1]) std::abort();
        // The other word order gives the same value with its words swapped.
        const uint16_t swapped[2] = {words[1], words[0]};
        if (JoinRegister(swapped, !lowWordFirst) != value) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const uint8_t mode = data[0];
    const uint16_t address = static_cast<uint16_t>((data[1] << 8) | data[2]);
    const uint16_t quantity = static_cast<uint16_t>(1 + data[3] % 120);
    const uint16_t tid = data[4];
    const Transport transport = (mode & 0x80) ? Transport::Rtu : Transport::Tcp;
    const bool frame = mode & 0x40;
    const bool lowWordFirst = mode & 0x20;
    Request request;
    size_t dataBytes = 0;
    switch (mode % 5) {
        case 0:
            request = ReadCoils(address, quantity);
            dataBytes = (quantity + 7u) / 8u;
            break;
        case 1:
            request = ReadHoldingRegisters(address, quantity);
            dataBytes = quantity * 2u;
            break;
        case 2:
            // Half of these ask who the PLC is instead.
            request = (data[3] & 2) ? ReportServerId() : WriteSingleCoil(address, data[3] & 1);
            break;
        case 3: {
            const std::vector<char> flags(quantity, '1');
            request = WriteMultipleCoils(address, flags.data(), quantity);
            break;
        }
        default: {
            const std::vector<uint16_t> words(quantity, 0x1234);
            request = WriteMultipleRegisters(address, words.data(), quantity);
            break;
        }
    }
    // The reply in a buffer of its own size, so reading past it is caught.
    const std::vector<uint8_t> reply = frame ? Framed(transport, tid, data + 5, size - 5)
                                             : std::vector<uint8_t>(data + 5, data + size);
    const ReplyCheck check = CheckReply(request, transport, tid, kUnit,
                                        reply.empty() ? nullptr : reply.data(), reply.size());
    // Any four bytes are a register's two words on the wire.
    CheckWordsRoundTrip(reply, lowWordFirst);
    switch (check.verdict) {
        case ReplyCheck::Verdict::Answer:
            if (request.function == kReportServerId) {
                // As many bytes as the reply's byte count said, and no more than a PDU holds.
                if (check.data.size() > kMaxPdu - 2) std::abort();
                break;
            }
            if (check.data.size() != dataBytes) std::abort();
            if (request.function == kReadHoldingRegisters)
                CheckWordsRoundTrip(check.data, lowWordFirst);
            break;
        case ReplyCheck::Verdict::Exception:
            if (!check.data.empty()) std::abort();
            break;
        case ReplyCheck::Verdict::Bad:
            if (!check.closeLink()) std::abort();
            break;
    }
    return 0;
}
