// How the skid's PLC memory and commands appear on Modbus. The station's driver and the
// soft PLC server toravel-plc both follow this map, and a real PLC program implements it
// to be reachable from the station (see docs/plc-link.md).
//
//   flag F n      coil FlagBase + n
//   register R n  holding registers RegisterBase + 2n and + 2n + 1, high word first
//                 (low word first when the setup says so)
//   command block holding registers ControlBase + 0 .. + 7
#pragma once

#include <cstdint>

namespace modbus {

// The command block sits far above the register map, where no skid register lies.
constexpr uint32_t kDefaultControlBase = 60000;

// Offsets inside the command block.
constexpr int kCommandWord = 0;   // write: command code; read: 1 running, 0 stopped
constexpr int kArgumentWord = 1;  // argument of the next command
constexpr int kClockWord = 2;     // year, month, day, hour, minute, second (six words)
constexpr int kClockWords = 6;
constexpr int kCommandBlockWords = kClockWord + kClockWords;

// Command codes written to the command word. The command runs when the command word is
// written; the argument is whatever the argument word holds at that moment, so a master
// writes both words in one request (function 16).
enum Command : uint16_t {
    kCommandRun = 1,
    kCommandStop = 2,
    kCommandRestart = 3,  // argument 0 cold, 1 warm
    kCommandClear = 4,    // argument: medium letter 'O', 'R', 'F', 'T', 'H' or 'A'
};

// Modbus function codes the link uses.
enum Function : uint8_t {
    kReadCoils = 0x01,
    kReadHoldingRegisters = 0x03,
    kWriteSingleCoil = 0x05,
    kWriteSingleRegister = 0x06,
    kWriteMultipleCoils = 0x0F,
    kWriteMultipleRegisters = 0x10,
    kReportServerId = 0x11,  // who the PLC is and whether it runs
};

// Limits of one request, from the Modbus application protocol.
constexpr int kMaxReadCoils = 2000;
constexpr int kMaxReadRegisters = 125;
constexpr int kMaxWriteCoils = 1968;
constexpr int kMaxWriteRegisters = 123;
constexpr int kMaxPdu = 253;

// Exception codes.
enum Exception : uint8_t {
    kIllegalFunction = 1,
    kIllegalAddress = 2,
    kIllegalValue = 3,
    kDeviceFailure = 4,
    kDeviceBusy = 6,
    kGatewayTargetFailed = 11,  // the addressed unit did not answer
};

}  // namespace modbus
