/*
 * Builds Modbus request PDUs, wraps them for TCP or RTU, and checks replies against the Request
 * that produced them. Each builder records the function, address and quantity next to the PDU
 * bytes, and CheckReply uses them to demand the right byte count or echo. A 32-bit station
 * register travels as two 16-bit words, split and joined in the order lowWordFirst sets.
 */
#include "plc/modbus/ModbusFrames.h"

#include "plc/modbus/ModbusMap.h"

namespace plc::modbus {

namespace {

// Modbus sends 16-bit fields high byte first: 0x1234 becomes 0x12, 0x34.
void Put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// Starts every PDU with the function and the address; each builder appends the rest.
Request Header(uint8_t function, uint16_t address, uint16_t quantity) {
    Request r;
    r.function = function;
    r.address = address;
    r.quantity = quantity;
    r.pdu.push_back(function);
    Put16(r.pdu, address);
    return r;
}

// Returns a default ReplyCheck. Only the paths that accept a reply or an exception set closeLink
// to false.
ReplyCheck Bad() {
    return ReplyCheck{};
}

// Checks the PDU of a reply (function code onwards) against the request.
ReplyCheck CheckPdu(const Request& request, const uint8_t* pdu, size_t size) {
    if (size < 2) return Bad();
    ReplyCheck check;
    // An exception reply is the function code with its top bit set, plus one exception byte, e.g.
    // 0x83 0x02 for a register read. It keeps the link open and carries the mapped result.
    if (pdu[0] == (request.function | 0x80)) {
        if (size != 2) return Bad();
        check.result = ResultFromException(pdu[1]);
        check.exception = pdu[1];
        check.closeLink = false;
        return check;
    }
    if (pdu[0] != request.function) return Bad();
    switch (request.function) {
        case kReadCoils:
        case kReadHoldingRegisters: {
            // Coils pack eight to a byte and registers take two bytes each: 10 coils need 2 data
            // bytes and 4 registers need 8. Both the byte count and the total size must match.
            const size_t expected = request.function == kReadCoils ? (request.quantity + 7u) / 8u
                                                                   : request.quantity * 2u;
            if (pdu[1] != expected || size != 2 + expected) return Bad();
            check.data.assign(pdu + 2, pdu + size);
            break;
        }
        case kWriteSingleCoil:
        case kWriteMultipleCoils:
        case kWriteMultipleRegisters:
            // The echo must repeat what was asked: address and value or quantity.
            if (size != 5 || request.pdu.size() < 5) return Bad();
            // Bytes 1 to 4 of the request PDU are the address and the value or quantity. For
            // multiple writes only these are echoed, not the data.
            for (size_t i = 1; i < 5; ++i) {
                if (pdu[i] != request.pdu[i]) return Bad();
            }
            break;
        default:
            return Bad();
    }
    check.result = LINK_OK;
    check.closeLink = false;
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
    // Coil i goes to bit i % 8 of byte i / 8, low bit first: with 10 coils, coil 9 sets bit 1 of
    // the second byte. Any char other than '1' leaves its bit clear.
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

// The TCP header holds the transaction id, a protocol field of 0, and a length that counts the
// unit id and the PDU. A 5-byte read PDU gives a length of 6 and a 12-byte ADU.
std::vector<uint8_t> TcpAdu(uint16_t transactionId, uint8_t unitId, const Request& request) {
    std::vector<uint8_t> adu;
    adu.reserve(7 + request.pdu.size());
    Put16(adu, transactionId);
    Put16(adu, 0);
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
    // The CRC covers the unit id and the PDU.
    const uint16_t crc = Crc16(adu.data(), adu.size());
    adu.push_back(static_cast<uint8_t>(crc & 0xFF));  // the CRC travels low byte first
    adu.push_back(static_cast<uint8_t>(crc >> 8));
    return adu;
}

uint16_t Crc16(const uint8_t* data, size_t size) {
    // This is the Modbus RTU CRC-16: it starts at 0xFFFF and shifts right one bit at a time.
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<uint16_t>(crc >> 1);
        }
    }
    return crc;
}

ReplyCheck CheckReply(const Request& request, Transport transport, uint16_t transactionId,
                      uint8_t unitId, const uint8_t* adu, size_t size) {
    if (!adu) return Bad();
    if (transport == Transport::Tcp) {
        // A TCP reply needs seven header bytes plus at least two PDU bytes. Its length field must
        // count exactly the bytes after it, which is size - 6.
        if (size < 9) return Bad();
        if (Get16(adu) != transactionId || Get16(adu + 2) != 0) return Bad();
        if (Get16(adu + 4) != size - 6 || adu[6] != unitId) return Bad();
        return CheckPdu(request, adu + 7, size - 7);
    }
    // An RTU reply needs a unit id, two PDU bytes and two CRC bytes at least. The CRC is
    // recomputed over everything but its own two bytes and compared low byte first.
    if (size < 5 || adu[0] != unitId) return Bad();
    const uint16_t crc = Crc16(adu, size - 2);
    if (adu[size - 2] != (crc & 0xFF) || adu[size - 1] != (crc >> 8)) return Bad();
    // Subtracting 3 strips the unit id in front and the two CRC bytes behind.
    return CheckPdu(request, adu + 1, size - 3);
}

// Codes beyond the four named ones all map to the generic LINK_ERR_MB_EXCEPTION.
LinkResult ResultFromException(uint8_t code) {
    switch (code) {
        case kIllegalFunction:
            return LINK_ERR_MB_ILLEGAL_FUNCTION;
        case kIllegalAddress:
            return LINK_ERR_MB_ILLEGAL_ADDRESS;
        case kIllegalValue:
            return LINK_ERR_MB_ILLEGAL_VALUE;
        case kDeviceFailure:
            return LINK_ERR_MB_DEVICE_FAILURE;
        default:
            return LINK_ERR_MB_EXCEPTION;
    }
}

// For example, -2 is 0xFFFFFFFE, with high word 0xFFFF and low word 0xFFFE. With lowWordFirst, the
// words go out as 0xFFFE then 0xFFFF.
void SplitRegister(int32_t value, bool lowWordFirst, uint16_t* words) {
    const auto bits = static_cast<uint32_t>(value);
    const auto high = static_cast<uint16_t>(bits >> 16);
    const auto low = static_cast<uint16_t>(bits & 0xFFFF);
    words[0] = lowWordFirst ? low : high;
    words[1] = lowWordFirst ? high : low;
}

// Reverses SplitRegister. The cast back to int32_t restores the sign, so the words above give -2
// again.
int32_t JoinRegister(const uint16_t* words, bool lowWordFirst) {
    const uint32_t high = lowWordFirst ? words[1] : words[0];
    const uint32_t low = lowWordFirst ? words[0] : words[1];
    return static_cast<int32_t>((high << 16) | low);
}

}  // namespace plc::modbus
