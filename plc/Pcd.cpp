// The library's entry points: argument checks, the handle table and dispatch to the
// open links. A handle is only ever looked up, never trusted, so a stale or made-up
// handle gets a result code instead of touching freed memory.
#include "plc/Pcd.h"

#include <cstring>
#include <map>
#include <memory>
#include <new>

#include "plc/ChannelSetup.h"
#include "plc/PlcLink.h"

namespace {

constexpr int32_t kMaxRegisterBlock = 60;  // what one Modbus read can carry
// A flag read stores one character per flag plus a NUL, so a full block of 256 flags needs a
// 257-byte buffer.
constexpr int32_t kMaxFlagBlock = 256;

// Owns every link opened through the library, keyed by the handle given to the caller. next starts
// at 1, so 0 names no link.
struct HandleTable {
    std::map<PcdHandle, std::unique_ptr<plc::PlcLink>> links;
    PcdHandle next = 1;
};

// A function-local static, built on the first call, so no entry point needs a set-up call before
// it.
HandleTable& Handles() {
    static HandleTable table;
    return table;
}

// Uses find rather than operator[], so looking up an unknown handle never adds an empty entry;
// unknown handles yield nullptr.
plc::PlcLink* Find(PcdHandle handle) {
    auto& links = Handles().links;
    const auto it = links.find(handle);
    return it == links.end() ? nullptr : it->second.get();
}

// Runs op on the handle's link with every failure turned into a code.
template <typename Op>
PcdResult WithLink(PcdHandle handle, Op op) {
    // A handle missing from the table gives PCD_ERR_BAD_HANDLE, while a link that is still in the
    // table but closed itself gives PCD_ERR_NOT_OPEN. op runs only on an open link, and any
    // exception becomes PCD_ERR_INTERNAL.
    try {
        plc::PlcLink* link = Find(handle);
        if (!link) return PCD_ERR_BAD_HANDLE;
        if (!link->isOpen()) return PCD_ERR_NOT_OPEN;
        return op(*link);
    } catch (const std::bad_alloc&) {
        return PCD_ERR_INTERNAL;
    } catch (...) {
        return PCD_ERR_INTERNAL;
    }
}

// The first failing check wins, in this order: media, then buffer and count, then address. For
// example, a register read with the flag media and count 0 gives PCD_ERR_BAD_MEDIA, and count 61
// at address -1 gives PCD_ERR_BAD_ARGUMENT. Only negative addresses are caught here.
PcdResult CheckBlock(int32_t media, int32_t wanted, int32_t address, int32_t count,
                     int32_t maxCount, const void* buffer) {
    if (media != wanted) return PCD_ERR_BAD_MEDIA;
    if (!buffer || count < 1 || count > maxCount) return PCD_ERR_BAD_ARGUMENT;
    if (address < 0) return PCD_ERR_ADDRESS;
    return PCD_OK;
}

// Copies at most size - 1 characters and always writes a terminator. A 10-character name into a
// buffer of size 4 becomes its first 3 characters and a NUL, and size 1 gives an empty string.
PcdResult CopyName(const std::string& name, char* buffer, int32_t size) {
    if (!buffer || size < 1) return PCD_ERR_BAD_ARGUMENT;
    const size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return PCD_OK;
}

// Closes each link whatever its state and ignores exceptions, so one failing close does not stop
// the others. Clearing the map then destroys every link, so any handle given out earlier answers
// PCD_ERR_BAD_HANDLE.
void CloseAll() {
    auto& links = Handles().links;
    for (auto& [handle, link] : links) {
        try {
            link->close();
        } catch (...) {
        }
    }
    links.clear();
}

}  // namespace

// *handle is read as well as written, so it must hold a value; only a handle naming a link that is
// still open refuses the call. The setup check's text is dropped and only PCD_ERR_BAD_ARGUMENT is
// returned. flags and parent are unused.
PcdResult PcdConnectChannel(PcdHandle* handle, PcdChanSetup* setup, uint32_t, QWidget*) {
    if (!handle || !setup) return PCD_ERR_BAD_ARGUMENT;
    try {
        if (plc::PlcLink* old = Find(*handle); old && old->isOpen()) return PCD_ERR_ALREADY_OPEN;
        const std::string problem = plc::CheckSetup(*setup);
        if (!problem.empty()) return PCD_ERR_BAD_ARGUMENT;
        std::unique_ptr<plc::PlcLink> link;
        const PcdResult result = plc::OpenLink(*setup, link);
        if (result != PCD_OK) return result;
        // OpenLink reporting success without filling link counts as an internal error instead of
        // storing an empty entry.
        if (!link) return PCD_ERR_INTERNAL;
        HandleTable& table = Handles();
        const PcdHandle id = table.next++;
        // If the counter wraps round to 0, it restarts at 1, keeping 0 as the value no link gets.
        if (table.next == 0) table.next = 1;
        table.links[id] = std::move(link);
        *handle = id;
        setup->IsOpen = 1;
        setup->OpenHandle = id;
        return PCD_OK;
    } catch (...) {
        return PCD_ERR_INTERNAL;
    }
}

// Closes only a link that is still open, but erases the entry in either case, so the handle is
// unknown afterwards. The close result is returned after the link is gone.
PcdResult PcdDisconnectChannel(PcdHandle handle, uint32_t, QWidget*) {
    try {
        auto& links = Handles().links;
        const auto it = links.find(handle);
        if (it == links.end()) return PCD_ERR_BAD_HANDLE;
        PcdResult result = PCD_OK;
        if (it->second->isOpen()) result = it->second->close();
        links.erase(it);
        return result;
    } catch (...) {
        return PCD_ERR_INTERNAL;
    }
}

// An unknown handle is reported as PCD_ERR_NOT_OPEN with IsOpen and OpenHandle set to 0, not as
// PCD_ERR_BAD_HANDLE.
PcdResult PcdGetOpenData(PcdHandle handle, PcdChanSetup* setup) {
    if (!setup) return PCD_ERR_BAD_ARGUMENT;
    try {
        auto& links = Handles().links;
        const auto it = links.find(handle);
        const bool open = it != links.end() && it->second->isOpen();
        setup->IsOpen = open ? 1 : 0;
        setup->OpenHandle = open ? handle : 0;
        if (open) return PCD_OK;
        // A link that closed itself after a failure is forgotten here; the operator
        // reconnects with a new handle.
        if (it != links.end()) links.erase(it);
        return PCD_ERR_NOT_OPEN;
    } catch (...) {
        return PCD_ERR_INTERNAL;
    }
}

PcdResult PcdGetPortName(const PcdChanSetup* setup, char* buffer, int32_t size) {
    if (!setup) return PCD_ERR_BAD_ARGUMENT;
    return CopyName(plc::PortName(*setup), buffer, size);
}

PcdResult PcdGetBaudrateName(const PcdChanSetup* setup, char* buffer, int32_t size) {
    if (!setup) return PCD_ERR_BAD_ARGUMENT;
    return CopyName(plc::BaudrateName(*setup), buffer, size);
}

const char* PcdMessage(PcdResult code) {
    switch (code) {
        case PCD_OK:
            return "OK";
        case PCD_ERR_BAD_HANDLE:
            return "Invalid channel handle";
        case PCD_ERR_NOT_OPEN:
            return "Channel is not open";
        case PCD_ERR_ALREADY_OPEN:
            return "Channel is already open";
        case PCD_ERR_BAD_ARGUMENT:
            return "Invalid argument";
        case PCD_ERR_BAD_MEDIA:
            return "Invalid media type";
        case PCD_ERR_ADDRESS:
            return "Address out of range";
        case PCD_ERR_NO_DRIVER:
            return "Driver not available";
        case PCD_ERR_SETUP_NOT_FOUND:
            return "Setup not found, defaults used";
        case PCD_ERR_SETUP_DAMAGED:
            return "Setup file damaged, defaults used";
        case PCD_ERR_SETUP_WRITE:
            return "Setup file could not be written";
        case PCD_ERR_CONNECT:
            return "PLC not reachable";
        case PCD_ERR_TIMEOUT:
            return "No response from PLC (timeout), channel closed";
        case PCD_ERR_LINK_LOST:
            return "Connection to PLC lost, channel closed";
        case PCD_ERR_BAD_REPLY:
            return "Invalid response from PLC, channel closed";
        case PCD_ERR_NOT_SUPPORTED:
            return "Command not supported by the PLC";
        case PCD_ERR_PLC_BUSY:
            return "PLC refused the command";
        case PCD_ERR_MB_ILLEGAL_FUNCTION:
            return "PLC exception: illegal function";
        case PCD_ERR_MB_ILLEGAL_ADDRESS:
            return "PLC exception: illegal data address";
        case PCD_ERR_MB_ILLEGAL_VALUE:
            return "PLC exception: illegal data value";
        case PCD_ERR_MB_DEVICE_FAILURE:
            return "PLC exception: device failure";
        case PCD_ERR_MB_EXCEPTION:
            return "PLC exception: unexpected exception code";
        case PCD_ERR_INTERNAL:
            return "Internal library error";
        default:
            return "Unknown error code";
    }
}

// All arguments are checked before the handle is looked up, so a bad count with a stale handle
// gives PCD_ERR_BAD_ARGUMENT.
PcdResult PcdRdRTC(PcdHandle handle, int32_t media, int32_t address, int32_t count,
                   int32_t* buffer) {
    const PcdResult check =
        CheckBlock(media, PCD_MEDIA_REGISTER, address, count, kMaxRegisterBlock, buffer);
    if (check != PCD_OK) return check;
    return WithLink(handle,
                    [&](plc::PlcLink& l) { return l.readRegisters(address, count, buffer); });
}

PcdResult PcdWrRTC(PcdHandle handle, int32_t media, int32_t address, int32_t count,
                   const int32_t* values) {
    const PcdResult check =
        CheckBlock(media, PCD_MEDIA_REGISTER, address, count, kMaxRegisterBlock, values);
    if (check != PCD_OK) return check;
    return WithLink(handle,
                    [&](plc::PlcLink& l) { return l.writeRegisters(address, count, values); });
}

PcdResult PcdRdIOF(PcdHandle handle, int32_t media, int32_t address, int32_t count, char* buffer) {
    const PcdResult check =
        CheckBlock(media, PCD_MEDIA_FLAG, address, count, kMaxFlagBlock, buffer);
    if (check != PCD_OK) return check;
    return WithLink(handle, [&](plc::PlcLink& l) {
        const PcdResult result = l.readFlags(address, count, buffer);
        // The terminator is written only on success. After a failure the buffer may hold no NUL,
        // so check the result before reading the buffer as text.
        if (result == PCD_OK) buffer[count] = '\0';
        return result;
    });
}

PcdResult PcdWrOF(PcdHandle handle, int32_t media, int32_t address, int32_t count,
                  const char* values) {
    const PcdResult check =
        CheckBlock(media, PCD_MEDIA_FLAG, address, count, kMaxFlagBlock, values);
    if (check != PCD_OK) return check;
    // Every character is checked before the link is called, so a values string such as "1021" is
    // refused whole and no flag is written.
    for (int32_t i = 0; i < count; ++i) {
        if (values[i] != '0' && values[i] != '1') return PCD_ERR_BAD_ARGUMENT;
    }
    return WithLink(handle, [&](plc::PlcLink& l) { return l.writeFlags(address, count, values); });
}

PcdResult PcdRun(PcdHandle handle, uint32_t) {
    return WithLink(handle, [](plc::PlcLink& l) { return l.run(); });
}

PcdResult PcdStop(PcdHandle handle, uint32_t) {
    return WithLink(handle, [](plc::PlcLink& l) { return l.stop(); });
}

// mode 1 becomes a warm restart and 0 a cold one; any other value is refused before the handle is
// looked up.
PcdResult PcdRestart(PcdHandle handle, uint32_t, int32_t mode) {
    if (mode != 0 && mode != 1) return PCD_ERR_BAD_ARGUMENT;
    return WithLink(handle, [&](plc::PlcLink& l) { return l.restart(mode == 1); });
}

// Only the listed media constants pass. The value is narrowed to char and handed unchanged to the
// link's clear.
PcdResult PcdClear(PcdHandle handle, int32_t media) {
    switch (media) {
        case PCD_MEDIA_OUTPUT:
        case PCD_MEDIA_REGISTER:
        case PCD_MEDIA_FLAG:
        case PCD_MEDIA_TIMER:
        case PCD_MEDIA_HISTORY:
        case PCD_MEDIA_ALL:
            break;
        default:
            return PCD_ERR_BAD_MEDIA;
    }
    return WithLink(handle, [&](plc::PlcLink& l) { return l.clear(static_cast<char>(media)); });
}

PcdResult PcdRdClock(PcdHandle handle, PcdClock* clock) {
    if (!clock) return PCD_ERR_BAD_ARGUMENT;
    return WithLink(handle, [&](plc::PlcLink& l) { return l.readClock(*clock); });
}

PcdResult PcdWrClock(PcdHandle handle, const PcdClock* clock) {
    if (!clock) return PCD_ERR_BAD_ARGUMENT;
    return WithLink(handle, [&](plc::PlcLink& l) { return l.writeClock(*clock); });
}

// Both unload entry points close and forget every link and always return PCD_OK, and flags is
// unused. A second call finds the table empty.
PcdResult PcdComUnloadDrv(int32_t) {
    CloseAll();
    return PCD_OK;
}

PcdResult PcdExitInterface() {
    CloseAll();
    return PCD_OK;
}
