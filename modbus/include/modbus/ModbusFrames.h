// The master's side of Modbus: building requests and checking the PLC's replies, as plain
// functions over bytes. The station's driver sends what these build and believes only
// what CheckReply accepts; the fuzz target feeds CheckReply arbitrary bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace modbus {

enum class Transport { Tcp, Rtu };

// One request PDU (function code and data) and what it asks for, so the reply can be
// checked against it.
struct Request {
    uint8_t function = 0;
    uint16_t address = 0;
    uint16_t quantity = 0;
    std::vector<uint8_t> pdu;
};

Request ReadCoils(uint16_t address, uint16_t quantity);
Request ReadHoldingRegisters(uint16_t address, uint16_t quantity);
Request WriteSingleCoil(uint16_t address, bool on);
// values: one '0' or '1' per coil.
Request WriteMultipleCoils(uint16_t address, const char* values, uint16_t quantity);
Request WriteMultipleRegisters(uint16_t address, const uint16_t* words, uint16_t quantity);
// Function 17: the PLC says who it is. The reply's data (ReplyCheck::data) are the bytes
// after its byte count; toravel-plc sends its unit id, a run indicator (0xFF while its
// program runs, 0x00 while stopped) and the text "toravel-plc VERSION".
Request ReportServerId();

// The request as it goes on the wire.
std::vector<uint8_t> TcpAdu(uint16_t transactionId, uint8_t unitId, const Request& request);
std::vector<uint8_t> RtuAdu(uint8_t unitId, const Request& request);

// What a reply said. A Modbus exception is a valid answer and keeps the channel open;
// anything that does not answer the request (wrong transaction, unit, function, length
// or byte count) asks for the channel to be closed, because what follows on the line can
// no longer be trusted to belong to the next request.
struct ReplyCheck {
    enum class Verdict { Answer, Exception, Bad };
    Verdict verdict = Verdict::Bad;
    uint8_t exception = 0;      // the exception code when the PLC sent one
    std::vector<uint8_t> data;  // read and server id replies: the bytes after the byte count
    bool closeLink() const { return verdict == Verdict::Bad; }
};

ReplyCheck CheckReply(const Request& request, Transport transport, uint16_t transactionId,
                      uint8_t unitId, const uint8_t* adu, size_t size);

// A 32-bit register as two holding register words in the PLC's word order, and back.
void SplitRegister(int32_t value, bool lowWordFirst, uint16_t* words);
int32_t JoinRegister(const uint16_t* words, bool lowWordFirst);

}  // namespace modbus
