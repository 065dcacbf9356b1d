/*
 * Builds master requests and checks replies, working on byte vectors only. Each builder returns a
 * Request: the PDU bytes plus the function, address and quantity it asks for. TcpAdu or RtuAdu
 * wraps that PDU for the wire. CheckReply takes the same Request and first strips the transport
 * frame, which is the MBAP header for TCP or the unit id and CRC for RTU. It then lets CheckPdu
 * match the function, byte count, length or echo against what was asked. SplitRegister and
 * JoinRegister convert a 32-bit value to and from two register words.
 */
#include "modbus/ModbusFrames.h"

#include "modbus/Bytes.h"
#include "modbus/Crc16.h"
#include "modbus/ModbusMap.h"

namespace modbus {

namespace {

// Every PDU built here begins with the function code and the big-endian start address; each caller
// appends its quantity or value. The stored address and quantity are what CheckPdu later checks
// the reply against.
Request Header(uint8_t function, uint16_t address, uint16_t quantity) {
    Request r;
    r.function = function;
    r.address = address;
    r.quantity = quantity;
    r.pdu.push_back(function);
    Put16(r.pdu, address);
    return r;
}

// A default ReplyCheck has verdict Bad, so closeLink() is true.
ReplyCheck Bad() {
    return ReplyCheck{};
}

// Checks the PDU of a reply (function code onwards) against the request.
ReplyCheck CheckPdu(const Request& request, const uint8_t* pdu, size_t size) {
    if (size < 2) return Bad();
    ReplyCheck check;
    // An exception reply repeats the function code with bit 7 set and carries one code byte, so it
    // is exactly 2 bytes.
    if (pdu[0] == (request.function | 0x80)) {
        if (size != 2) return Bad();
        check.verdict = ReplyCheck::Verdict::Exception;
        check.exception = pdu[1];
        return check;
    }
    if (pdu[0] != request.function) return Bad();
    switch (request.function) {
        case kReadCoils:
        case kReadHoldingRegisters: {
            // For example, 10 coils give (10 + 7) / 8 = 2 data bytes, and 10 registers give 20.
            // The byte count must equal this, and the PDU must end right after the data.
            const size_t expected = request.function == kReadCoils ? (request.quantity + 7u) / 8u
                                                                   : request.quantity * 2u;
            if (pdu[1] != expected || size != 2 + expected) return Bad();
            check.data.assign(pdu + 2, pdu + size);
            break;
        }
        case kReportServerId:
            // Device-specific data of any length the byte count announces.
            if (size != 2u + pdu[1]) return Bad();
            check.data.assign(pdu + 2, pdu + size);
            break;
        case kWriteSingleCoil:
        case kWriteMultipleCoils:
        case kWriteMultipleRegisters:
            // The echo must repeat what was asked: address and value or quantity.
            if (size != 5 || request.pdu.size() < 5) return Bad();
            for (size_t i = 1; i < 5; ++i) {
                if (pdu[i] != request.pdu[i]) return Bad();
            }
            break;
        // Only the functions this file builds are accepted as answers.
        default:
            return Bad();
    }
    check.verdict = ReplyCheck::Verdict::Answer;
    return check;
}

}  // namespace

Request ReadCoils(uint16_t address, uint16_t quantity) {
    Request r = Header(kReadCoils, address, quantity);
    Put16(r.pdu, quantity);
    return r;
}

Request ReadHoldingRegisters(uint16_t address, uint16_t quantity) {
    Request r = Header(kReadHoldingRegisters, address, quantity);
    Put16(r.pdu, quantity);
    return r;
}

Request WriteSingleCoil(uint16_t address, bool on) {
    Request r = Header(kWriteSingleCoil, address, 1);
    Put16(r.pdu, on ? 0xFF00 : 0x0000);
    return r;
}

Request WriteMultipleCoils(uint16_t address, const char* values, uint16_t quantity) {
    Request r = Header(kWriteMultipleCoils, address, quantity);
    Put16(r.pdu, quantity);
    // For example, 10 coils need 2 bytes. Coil i sets bit i % 8 of byte i / 8, so coil 9 is bit 1
    // of the second byte. Any character other than '1' leaves its coil off.
    const size_t bytes = (quantity + 7u) / 8u;
    r.pdu.push_back(static_cast<uint8_t>(bytes));
    const size_t first = r.pdu.size();
    r.pdu.resize(first + bytes, 0);
    for (size_t i = 0; i < quantity; ++i) {
        if (values[i] == '1') r.pdu[first + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    }
    return r;
}

Request WriteMultipleRegisters(uint16_t address, const uint16_t* words, uint16_t quantity) {
    Request r = Header(kWriteMultipleRegisters, address, quantity);
    Put16(r.pdu, quantity);
    r.pdu.push_back(static_cast<uint8_t>(quantity * 2));
    for (size_t i = 0; i < quantity; ++i) Put16(r.pdu, words[i]);
    return r;
}

Request ReportServerId() {
    Request r;
    r.function = kReportServerId;
    r.pdu.push_back(kReportServerId);
    return r;
}

std::vector<uint8_t> TcpAdu(uint16_t transactionId, uint8_t unitId, const Request& request) {
    std::vector<uint8_t> adu;
    adu.reserve(7 + request.pdu.size());
    Put16(adu, transactionId);
    Put16(adu, 0);
    // The MBAP length counts the unit id plus the PDU. The protocol id before it is always 0.
    Put16(adu, static_cast<uint16_t>(request.pdu.size() + 1));
    adu.push_back(unitId);
    adu.insert(adu.end(), request.pdu.begin(), request.pdu.end());
    return adu;
}

std::vector<uint8_t> RtuAdu(uint8_t unitId, const Request& request) {
    std::vector<uint8_t> adu;
    adu.reserve(3 + request.pdu.size());
    adu.push_back(unitId);
    adu.insert(adu.end(), request.pdu.begin(), request.pdu.end());
    // On the RTU line the frame is the unit id, then the PDU, then the CRC with its low byte
    // first.
    return WithCrc(std::move(adu));
}

ReplyCheck CheckReply(const Request& request, Transport transport, uint16_t transactionId,
                      uint8_t unitId, const uint8_t* adu, size_t size) {
    if (!adu) return Bad();
    if (transport == Transport::Tcp) {
        // The 7 header bytes plus at least a function code and one data byte. The length field
        // must equal the bytes that follow it.
        if (size < 9) return Bad();
        if (Get16(adu) != transactionId || Get16(adu + 2) != 0) return Bad();
        if (Get16(adu + 4) != size - 6 || adu[6] != unitId) return Bad();
        return CheckPdu(request, adu + 7, size - 7);
    }
    // The smallest RTU reply is the unit id, function, one byte and two CRC bytes. The CRC covers
    // everything before its own two bytes, and the PDU excludes the unit id and CRC, hence size -
    // 3.
    if (size < 5 || adu[0] != unitId) return Bad();
    const uint16_t crc = Crc16(adu, size - 2);
    if (adu[size - 2] != (crc & 0xFF) || adu[size - 1] != (crc >> 8)) return Bad();
    return CheckPdu(request, adu + 1, size - 3);
}

void SplitRegister(int32_t value, bool lowWordFirst, uint16_t* words) {
    // For example, -2 is 0xFFFFFFFE: high word 0xFFFF, low word 0xFFFE. With lowWordFirst,
    // words[0] is 0xFFFE.
    const auto bits = static_cast<uint32_t>(value);
    const auto high = static_cast<uint16_t>(bits >> 16);
    const auto low = static_cast<uint16_t>(bits & 0xFFFF);
    words[0] = lowWordFirst ? low : high;
    words[1] = lowWordFirst ? high : low;
}

int32_t JoinRegister(const uint16_t* words, bool lowWordFirst) {
    const uint32_t high = lowWordFirst ? words[1] : words[0];
    const uint32_t low = lowWordFirst ? words[0] : words[1];
    // The words are joined as unsigned 32-bit values, so the shift cannot overflow a signed int.
    // The cast back to int32_t restores negative values such as -2.
    return static_cast<int32_t>((high << 16) | low);
}

}  // namespace modbus
