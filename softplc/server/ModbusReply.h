// The soft PLC's side of Modbus: one request in, one reply out. Every request, however
// malformed, gets either a normal reply or an exception reply; nothing here blocks, keeps
// a connection or throws, so the server loop, the unit tests and the fuzzer all call it
// the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "modbus/ModbusMap.h"
#include "softplc/PlcDevice.h"

namespace softplc::server {

// Where flags, registers and the command block sit in the Modbus address space.
struct ServerMap {
    uint32_t flagBase = 0;
    uint32_t registerBase = 0;
    uint32_t controlBase = modbus::kDefaultControlBase;
    bool lowWordFirst = false;
};

// Why the map cannot be served: a block that runs past address 65535, or the command
// block lying on the registers (both are holding registers). Empty when the map is sound.
std::string MapClash(const ServerMap& map);

class ModbusSlave {
  public:
    ModbusSlave(PlcDevice& plc, ServerMap map) : plc_(plc), map_(map) {}

    // Answers one request PDU (function code onwards) with the response PDU. serverId: the
    // unit id the server answers as, which "report server id" (function 17) gives.
    std::vector<uint8_t> replyPdu(const uint8_t* pdu, size_t size, uint8_t serverId);
    // The same for a caller without a unit id: function 17 answers as unit 1, the unit
    // id stations use by default.
    std::vector<uint8_t> replyPdu(const uint8_t* pdu, size_t size) {
        return replyPdu(pdu, size, 1);
    }

    // Answers one complete Modbus TCP frame (MBAP header and PDU) with the response frame,
    // carrying the same transaction id and unit id. The header must already have been
    // checked by modbus::MbapFramer. Without serverId it answers as the request's unit.
    std::vector<uint8_t> replyAdu(const uint8_t* adu, size_t size, uint8_t serverId);
    std::vector<uint8_t> replyAdu(const uint8_t* adu, size_t size) {
        return replyAdu(adu, size, adu && size > 6 ? adu[6] : 0);
    }

  private:
    std::vector<uint8_t> readCoils(const uint8_t* pdu, size_t size);
    std::vector<uint8_t> readHolding(const uint8_t* pdu, size_t size);
    std::vector<uint8_t> writeSingleCoil(const uint8_t* pdu, size_t size);
    std::vector<uint8_t> writeSingleRegister(const uint8_t* pdu, size_t size);
    std::vector<uint8_t> writeCoils(const uint8_t* pdu, size_t size);
    std::vector<uint8_t> writeRegisters(const uint8_t* pdu, size_t size);
    std::vector<uint8_t> reportServerId(const uint8_t* pdu, size_t size, uint8_t serverId);
    // Writes words to holding registers; an exception code or 0.
    uint8_t writeWords(uint32_t address, const uint16_t* words, uint32_t count);
    uint8_t writeControl(uint32_t offset, const uint16_t* words, uint32_t count);
    uint8_t runCommand(uint16_t code, uint16_t argument);

    PlcDevice& plc_;
    ServerMap map_;
    uint16_t argument_ = 0;  // the command block's argument word
};

// toravel-plc's answer to one Modbus TCP frame (checked by modbus::MbapFramer). unit 0 answers
// every unit id, as that unit; otherwise it answers as unit, also to 0 and 255 (the ids
// that address the server itself), and a request for another unit gets exception 11,
// "no answer from the target", as a gateway gives for a device it does not reach. Empty
// when the connection must be closed: a function code of 128 or more is no request, and
// a reply to it could not be told apart from an exception.
std::vector<uint8_t> TcpReply(ModbusSlave& slave, int unit, const uint8_t* adu, size_t size);

// The exception reply to a request frame (TCP: MBAP header and PDU), carrying the
// request's transaction and unit id.
std::vector<uint8_t> TcpException(const uint8_t* adu, size_t size, uint8_t code);

// toravel-plc's answer to one RTU request frame (unit id and PDU, CRC checked) as it goes
// on the line: unit, response PDU, CRC. Empty when no answer is due: the frame is for
// another unit on the line, it is a broadcast (unit 0), which is carried out but
// never answered, or its function code is 128 or more, which no master sends.
std::vector<uint8_t> RtuReply(ModbusSlave& slave, uint8_t unit, const std::vector<uint8_t>& frame);

// The exception reply to an RTU request frame (unit id and PDU) as it goes on the line.
std::vector<uint8_t> RtuException(const std::vector<uint8_t>& frame, uint8_t code);

}  // namespace softplc::server
