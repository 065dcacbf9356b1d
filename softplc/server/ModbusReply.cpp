/*
 * Answers Modbus requests against a PLC device. Flags appear as coils from flagBase, and each
 * 32-bit register appears as two holding registers from registerBase. A command block at
 * controlBase holds the run state, an argument and a six-word clock. replyPdu dispatches on the
 * function code; each handler checks the frame length, the count limits and the address window
 * before calling the device, and maps a device status to an exception code. The TCP and RTU
 * wrappers add the framing, choose the unit id, and drop or refuse frames meant for other
 * stations.
 */
#include "softplc/server/ModbusReply.h"

#include <algorithm>

#include "modbus/Bytes.h"
#include "modbus/Crc16.h"
#include "softplc/PlcMemory.h"

namespace softplc::server {

namespace {

using namespace ::modbus;

// An exception reply is the function code with its high bit set, followed by the exception code.
std::vector<uint8_t> ExceptionReply(uint8_t function, uint8_t code) {
    return {static_cast<uint8_t>(function | 0x80), code};
}

// Ok maps to 0, which callers read as "no exception"; any status not listed answers device
// failure.
uint8_t ExceptionFrom(DeviceStatus status) {
    switch (status) {
        case DeviceStatus::Ok:
            return 0;
        case DeviceStatus::BadAddress:
            return kIllegalAddress;
        case DeviceStatus::BadValue:
        case DeviceStatus::BadMedia:
            return kIllegalValue;
    }
    return kDeviceFailure;
}

// True when [address, address + count) lies inside [base, base + size).
bool Inside(uint32_t address, uint32_t count, uint32_t base, uint32_t size) {
    // The sum is taken in 64 bits, so an address near 65535 plus a count cannot wrap around.
    return address >= base && uint64_t{address} + count <= uint64_t{base} + size;
}

constexpr uint32_t kRegisterWords = 2 * PlcMemory::kRegisters;

}  // namespace

// Returns an empty string when the map fits, else a message naming the option at fault. Checks run
// in order: flags in coil space, registers, then the command block, each within 65536 addresses,
// then overlap between the command block and the registers. range(first, count) prints the last
// address as first + count - 1.
std::string MapClash(const ServerMap& map) {
    constexpr uint64_t kSpace = 0x10000;
    const auto range = [](uint64_t first, uint64_t count) {
        return std::to_string(first) + ".." + std::to_string(first + count - 1);
    };
    if (map.flagBase + uint64_t{PlcMemory::kFlags} > kSpace)
        return "--flag-base " + std::to_string(map.flagBase) + ": flags F0..F" +
               std::to_string(PlcMemory::kFlags - 1) + " would need coils " +
               range(map.flagBase, PlcMemory::kFlags) + ", past 65535";
    if (map.registerBase + uint64_t{kRegisterWords} > kSpace)
        return "--register-base " + std::to_string(map.registerBase) + ": registers R0..R" +
               std::to_string(PlcMemory::kRegisters - 1) + " would need holding registers " +
               range(map.registerBase, kRegisterWords) + ", past 65535";
    if (map.controlBase + uint64_t{kCommandBlockWords} > kSpace)
        return "--control-base " + std::to_string(map.controlBase) +
               ": the command block would need holding registers " +
               range(map.controlBase, kCommandBlockWords) + ", past 65535";
    // Two half-open ranges overlap when each one starts before the other ends. Coils are a
    // separate space, so flags are not compared here.
    if (map.controlBase < uint64_t{map.registerBase} + kRegisterWords &&
        map.registerBase < uint64_t{map.controlBase} + kCommandBlockWords)
        return "--control-base " + std::to_string(map.controlBase) +
               ": the command block (holding registers " +
               range(map.controlBase, kCommandBlockWords) + ") overlaps the registers R0..R" +
               std::to_string(PlcMemory::kRegisters - 1) + " (holding registers " +
               range(map.registerBase, kRegisterWords) + " with --register-base " +
               std::to_string(map.registerBase) + ")";
    return {};
}

std::vector<uint8_t> ModbusSlave::replyPdu(const uint8_t* pdu, size_t size, uint8_t serverId) {
    // A missing or empty PDU is answered as function 0 with illegal function.
    if (!pdu || size == 0) return ExceptionReply(0, kIllegalFunction);
    switch (pdu[0]) {
        case kReadCoils:
            return readCoils(pdu, size);
        case kReadHoldingRegisters:
            return readHolding(pdu, size);
        case kWriteSingleCoil:
            return writeSingleCoil(pdu, size);
        case kWriteSingleRegister:
            return writeSingleRegister(pdu, size);
        case kWriteMultipleCoils:
            return writeCoils(pdu, size);
        case kWriteMultipleRegisters:
            return writeRegisters(pdu, size);
        case kReportServerId:
            return reportServerId(pdu, size, serverId);
        default:
            return ExceptionReply(pdu[0], kIllegalFunction);
    }
}

std::vector<uint8_t> ModbusSlave::replyAdu(const uint8_t* adu, size_t size, uint8_t serverId) {
    std::vector<uint8_t> out;
    // The shortest ADU is the 7-byte header plus a function code; anything shorter gets no reply.
    if (!adu || size < 8) return out;
    const std::vector<uint8_t> pdu = replyPdu(adu + 7, size - 7, serverId);
    out.reserve(7 + pdu.size());
    out.insert(out.end(), adu, adu + 4);  // transaction id, protocol id
    // The length field counts the unit id plus the PDU.
    Put16(out, static_cast<uint16_t>(pdu.size() + 1));
    out.push_back(adu[6]);  // unit id
    out.insert(out.end(), pdu.begin(), pdu.end());
    return out;
}

std::vector<uint8_t> ModbusSlave::readCoils(const uint8_t* pdu, size_t size) {
    // A read must be exactly function, address and count.
    if (size != 5) return ExceptionReply(pdu[0], kIllegalValue);
    const uint16_t address = Get16(pdu + 1);
    const uint16_t count = Get16(pdu + 3);
    if (count < 1 || count > kMaxReadCoils) return ExceptionReply(pdu[0], kIllegalValue);
    if (!Inside(address, count, map_.flagBase, PlcMemory::kFlags))
        return ExceptionReply(pdu[0], kIllegalAddress);
    std::vector<char> flags(count);
    const DeviceStatus status =
        plc_.readFlags(static_cast<int>(address - map_.flagBase), count, flags.data());
    if (status != DeviceStatus::Ok) return ExceptionReply(pdu[0], ExceptionFrom(status));
    // Coils are packed low bit first and rounded up to whole bytes: 10 coils give 2 bytes, and
    // coil i goes to bit i % 8 of byte i / 8.
    const size_t bytes = (count + 7u) / 8u;
    std::vector<uint8_t> out{pdu[0], static_cast<uint8_t>(bytes)};
    out.resize(2 + bytes, 0);
    for (size_t i = 0; i < count; ++i) {
        if (flags[i] == '1') out[2 + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    }
    return out;
}

std::vector<uint8_t> ModbusSlave::readHolding(const uint8_t* pdu, size_t size) {
    if (size != 5) return ExceptionReply(pdu[0], kIllegalValue);
    const uint16_t address = Get16(pdu + 1);
    const uint16_t count = Get16(pdu + 3);
    if (count < 1 || count > kMaxReadRegisters) return ExceptionReply(pdu[0], kIllegalValue);
    std::vector<uint8_t> out{pdu[0], static_cast<uint8_t>(count * 2)};
    // The register window is tried before the command block, so a read that spans both answers
    // illegal address.
    if (Inside(address, count, map_.registerBase, kRegisterWords)) {
        const uint32_t firstWord = address - map_.registerBase;
        // Example: registerBase 1000, address 1003, count 4 covers words 3..6, so registers 1..3
        // are read.
        const uint32_t firstReg = firstWord / 2;
        const uint32_t lastReg = (firstWord + count - 1) / 2;
        std::vector<int32_t> regs(lastReg - firstReg + 1);
        const DeviceStatus status = plc_.readRegisters(static_cast<int>(firstReg),
                                                       static_cast<int>(regs.size()), regs.data());
        if (status != DeviceStatus::Ok) return ExceptionReply(pdu[0], ExceptionFrom(status));
        for (uint32_t w = firstWord; w < firstWord + count; ++w) {
            const auto bits = static_cast<uint32_t>(regs[w / 2 - firstReg]);
            // When lowWordFirst is false, the even word of a pair is the high half; lowWordFirst
            // swaps the halves.
            const bool highWord = (w % 2 == 0) != map_.lowWordFirst;
            Put16(out, static_cast<uint16_t>(highWord ? bits >> 16 : bits & 0xFFFF));
        }
        return out;
    }
    if (Inside(address, count, map_.controlBase, kCommandBlockWords)) {
        uint16_t block[kCommandBlockWords] = {};
        block[kCommandWord] = plc_.isRunning() ? 1 : 0;
        block[kArgumentWord] = argument_;
        const uint32_t offset = address - map_.controlBase;
        // The clock is read only when the request reaches the clock words.
        if (offset + count > kClockWord) {
            DeviceClock clock;
            const DeviceStatus status = plc_.readClock(clock);
            if (status != DeviceStatus::Ok) return ExceptionReply(pdu[0], ExceptionFrom(status));
            const int fields[kClockWords] = {clock.year, clock.month,  clock.day,
                                             clock.hour, clock.minute, clock.second};
            for (int i = 0; i < kClockWords; ++i)
                block[kClockWord + i] = static_cast<uint16_t>(fields[i]);
        }
        for (uint32_t i = 0; i < count; ++i) Put16(out, block[offset + i]);
        return out;
    }
    return ExceptionReply(pdu[0], kIllegalAddress);
}

std::vector<uint8_t> ModbusSlave::writeSingleCoil(const uint8_t* pdu, size_t size) {
    if (size != 5) return ExceptionReply(pdu[0], kIllegalValue);
    const uint16_t address = Get16(pdu + 1);
    const uint16_t value = Get16(pdu + 3);
    // A single coil accepts only 0x0000 or 0xFF00.
    if (value != 0x0000 && value != 0xFF00) return ExceptionReply(pdu[0], kIllegalValue);
    if (!Inside(address, 1, map_.flagBase, PlcMemory::kFlags))
        return ExceptionReply(pdu[0], kIllegalAddress);
    const char flag = value ? '1' : '0';
    const DeviceStatus status =
        plc_.writeFlags(static_cast<int>(address - map_.flagBase), 1, &flag);
    if (status != DeviceStatus::Ok) return ExceptionReply(pdu[0], ExceptionFrom(status));
    // The reply echoes the request.
    return std::vector<uint8_t>(pdu, pdu + 5);
}

std::vector<uint8_t> ModbusSlave::writeSingleRegister(const uint8_t* pdu, size_t size) {
    if (size != 5) return ExceptionReply(pdu[0], kIllegalValue);
    const uint16_t word = Get16(pdu + 3);
    // This shares writeWords with the multiple write, so a single word can set half a register or
    // one command block word.
    const uint8_t code = writeWords(Get16(pdu + 1), &word, 1);
    if (code) return ExceptionReply(pdu[0], code);
    return std::vector<uint8_t>(pdu, pdu + 5);
}

std::vector<uint8_t> ModbusSlave::writeCoils(const uint8_t* pdu, size_t size) {
    if (size < 6) return ExceptionReply(pdu[0], kIllegalValue);
    const uint16_t address = Get16(pdu + 1);
    const uint16_t count = Get16(pdu + 3);
    const size_t bytes = pdu[5];
    // The byte count must match the rounded coil count, and the frame must end right after the
    // data.
    if (count < 1 || count > kMaxWriteCoils || bytes != (count + 7u) / 8u || size != 6 + bytes)
        return ExceptionReply(pdu[0], kIllegalValue);
    if (!Inside(address, count, map_.flagBase, PlcMemory::kFlags))
        return ExceptionReply(pdu[0], kIllegalAddress);
    std::vector<char> flags(count);
    // Unpacked low bit first, the same way readCoils packs.
    for (size_t i = 0; i < count; ++i) flags[i] = (pdu[6 + i / 8] >> (i % 8)) & 1 ? '1' : '0';
    const DeviceStatus status =
        plc_.writeFlags(static_cast<int>(address - map_.flagBase), count, flags.data());
    if (status != DeviceStatus::Ok) return ExceptionReply(pdu[0], ExceptionFrom(status));
    // The reply carries the function, address and count only.
    return std::vector<uint8_t>(pdu, pdu + 5);
}

std::vector<uint8_t> ModbusSlave::writeRegisters(const uint8_t* pdu, size_t size) {
    if (size < 6) return ExceptionReply(pdu[0], kIllegalValue);
    const uint16_t address = Get16(pdu + 1);
    const uint16_t count = Get16(pdu + 3);
    const size_t bytes = pdu[5];
    if (count < 1 || count > kMaxWriteRegisters || bytes != count * 2u || size != 6 + bytes)
        return ExceptionReply(pdu[0], kIllegalValue);
    std::vector<uint16_t> words(count);
    for (size_t i = 0; i < count; ++i) words[i] = Get16(pdu + 6 + 2 * i);
    const uint8_t code = writeWords(address, words.data(), count);
    if (code) return ExceptionReply(pdu[0], code);
    return std::vector<uint8_t>(pdu, pdu + 5);
}

std::vector<uint8_t> ModbusSlave::reportServerId(const uint8_t* pdu, size_t size,
                                                 uint8_t serverId) {
    // This request is the function code alone.
    if (size != 1) return ExceptionReply(pdu[0], kIllegalValue);
    // The station asks once per connection, and learns from it that this PLC reports its
    // run state: unit id, run indicator, then who answers.
    static const std::string kName = std::string("toravel-plc ") + TORAVEL_PLC_VERSION;
    // The byte count covers the unit id, the run indicator (0xFF running, 0x00 stopped) and the
    // name.
    std::vector<uint8_t> out{pdu[0], static_cast<uint8_t>(2 + kName.size()), serverId,
                             static_cast<uint8_t>(plc_.isRunning() ? 0xFF : 0x00)};
    out.insert(out.end(), kName.begin(), kName.end());
    return out;
}

uint8_t ModbusSlave::writeWords(uint32_t address, const uint16_t* words, uint32_t count) {
    // A write that straddles the command block and the registers fails both checks and answers
    // illegal address.
    if (Inside(address, count, map_.controlBase, kCommandBlockWords))
        return writeControl(address - map_.controlBase, words, count);
    if (!Inside(address, count, map_.registerBase, kRegisterWords)) return kIllegalAddress;
    // A write may start or end in the middle of a 32-bit register: the other half keeps
    // what the PLC holds.
    const uint32_t firstWord = address - map_.registerBase;
    const uint32_t firstReg = firstWord / 2;
    // Whole registers are read, changed and written back. With base 0 and high word first, address
    // 1 with count 2 sets the low half of R0 and the high half of R1, and the other halves keep
    // their values.
    const uint32_t lastReg = (firstWord + count - 1) / 2;
    std::vector<int32_t> regs(lastReg - firstReg + 1);
    DeviceStatus status =
        plc_.readRegisters(static_cast<int>(firstReg), static_cast<int>(regs.size()), regs.data());
    if (status != DeviceStatus::Ok) return ExceptionFrom(status);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t w = firstWord + i;
        auto bits = static_cast<uint32_t>(regs[w / 2 - firstReg]);
        const bool highWord = (w % 2 == 0) != map_.lowWordFirst;
        bits = highWord ? (bits & 0x0000FFFFu) | (uint32_t{words[i]} << 16)
                        : (bits & 0xFFFF0000u) | words[i];
        regs[w / 2 - firstReg] = static_cast<int32_t>(bits);
    }
    status =
        plc_.writeRegisters(static_cast<int>(firstReg), static_cast<int>(regs.size()), regs.data());
    // Ok gives 0, which is success.
    return ExceptionFrom(status);
}

uint8_t ModbusSlave::writeControl(uint32_t offset, const uint16_t* words, uint32_t count) {
    // The clock is set whole, in one request, so it never holds half an old time.
    if (offset + count > kClockWord) {
        // Any write reaching the clock words must be exactly the whole clock, starting at its
        // first word.
        if (offset != kClockWord || count != kClockWords) return kIllegalAddress;
        const DeviceClock clock{words[0], words[1], words[2], words[3], words[4], words[5]};
        // The words are passed without checks; writeClock refuses an invalid time.
        return ExceptionFrom(plc_.writeClock(clock));
    }
    // The argument is stored before a command runs, so one request can carry both the command and
    // its argument.
    if (offset + count > kArgumentWord) argument_ = words[kArgumentWord - offset];
    // A command runs only when the write starts at the command word; an argument written alone is
    // kept for a later command.
    if (offset == kCommandWord) return runCommand(words[0], argument_);
    return 0;
}

uint8_t ModbusSlave::runCommand(uint16_t code, uint16_t argument) {
    switch (code) {
        case kCommandRun:
            return ExceptionFrom(plc_.run());
        case kCommandStop:
            return ExceptionFrom(plc_.stop());
        case kCommandRestart:
            // 0 means a cold restart and 1 a warm one; any other value is refused.
            if (argument > 1) return kIllegalValue;
            return ExceptionFrom(plc_.restart(argument == 1));
        case kCommandClear:
            // Only these media letters reach the device; any other letter is illegal value.
            switch (argument) {
                case 'O':
                case 'R':
                case 'F':
                case 'T':
                case 'H':
                case 'A':
                    return ExceptionFrom(plc_.clear(static_cast<char>(argument)));
                default:
                    return kIllegalValue;
            }
        default:
            return kIllegalValue;
    }
}

// Builds the TCP frame for an exception: the request's header with length 3, then unit id,
// function with the high bit set, and the code.
std::vector<uint8_t> TcpException(const uint8_t* adu, size_t size, uint8_t code) {
    if (!adu || size < 8) return {};
    std::vector<uint8_t> out(adu, adu + 4);  // transaction id, protocol id
    Put16(out, 3);
    out.push_back(adu[6]);
    out.push_back(static_cast<uint8_t>(adu[7] | 0x80));
    out.push_back(code);
    return out;
}

std::vector<uint8_t> TcpReply(ModbusSlave& slave, int unit, const uint8_t* adu, size_t size) {
    // A function code of 0x80 or more gets no reply at all.
    if (!adu || size < 8 || adu[7] >= 0x80) return {};
    const uint8_t to = adu[6];
    // Unit 0 answers every unit id. Otherwise only its own id, 0 and 0xFF are served, and any
    // other id gets gateway target failed. The reply carries the configured unit, or the addressed
    // id when unit is 0.
    if (unit != 0 && to != unit && to != 0 && to != 0xFF)
        return TcpException(adu, size, kGatewayTargetFailed);
    return slave.replyAdu(adu, size, static_cast<uint8_t>(unit != 0 ? unit : to));
}

std::vector<uint8_t> RtuException(const std::vector<uint8_t>& frame, uint8_t code) {
    // The reply echoes the address, sets the high bit of the function code, adds the exception
    // code, then the CRC.
    if (frame.size() < 2) return {};
    return WithCrc({frame[0], static_cast<uint8_t>(frame[1] | 0x80), code});
}

std::vector<uint8_t> RtuReply(ModbusSlave& slave, uint8_t unit, const std::vector<uint8_t>& frame) {
    if (frame.size() < 2) return {};
    const uint8_t to = frame[0];
    if (to != unit && to != 0) return {};  // another station's conversation on the line
    // No master sends a function code of 128 or more; an answer to it would read as an
    // exception, so it is ignored like noise.
    if (frame[1] >= 0x80) return {};
    // A broadcast to address 0 is carried out but never answered.
    std::vector<uint8_t> pdu = slave.replyPdu(frame.data() + 1, frame.size() - 1, unit);
    if (to == 0) return {};
    std::vector<uint8_t> out;
    out.reserve(pdu.size() + 3);
    out.push_back(unit);
    out.insert(out.end(), pdu.begin(), pdu.end());
    // The reply frame is the unit address, the PDU and the CRC.
    return WithCrc(std::move(out));
}

}  // namespace softplc::server
