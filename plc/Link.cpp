// The library's entry points: argument checks, the handle table and dispatch to the
// open links. A handle is only ever looked up, never trusted, so a stale or made-up
// handle gets a result code instead of touching freed memory.
#include "plc/Link.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "plc/ChannelSetup.h"
#include "plc/PlcLink.h"

namespace {

// Counts are checked before the driver is reached, so a block larger than this is refused with
// LINK_ERR_BAD_ARGUMENT rather than split.
constexpr int32_t kMaxRegisterBlock = 60;  // what one Modbus read can carry
constexpr int32_t kMaxFlagBlock = 256;

// One open channel. A call holds the link for as long as it runs, so a link that another
// thread forgets meanwhile (LinkExit at shut-down) is closed only when that call is done.
struct Entry {
    std::shared_ptr<plc::PlcLink> link;
    // Number of calls currently inside WithLink on this link; CloseAll skips closing a link while
    // it is above zero.
    int busy = 0;
};

// The table is shared by every thread that calls the library; the mutex guards the table,
// never a call to a PLC.
struct HandleTable {
    std::mutex mutex;
    std::map<LinkHandle, Entry> links;
    // Why a link closed itself, kept after the link is forgotten.
    std::map<LinkHandle, LinkResult> closeReasons;
    // Handle 0 is never issued, so 0 can serve as "no handle" in OpenHandle.
    LinkHandle next = 1;
};

// Never destroyed: a call still waiting for its response timeout when the station closes
// must not find its link torn down by the process's exit.
HandleTable& Handles() {
    // The table is allocated with new and never deleted, so no static destructor runs for it.
    static HandleTable* table = new HandleTable;
    return *table;
}

// The handle's link, marked busy until Release.
std::shared_ptr<plc::PlcLink> Acquire(LinkHandle handle) {
    HandleTable& table = Handles();
    std::lock_guard lock(table.mutex);
    const auto it = table.links.find(handle);
    if (it == table.links.end()) return nullptr;
    // The shared_ptr copy keeps the link alive even if LinkDisconnect or CloseAll erases the entry
    // while the call runs.
    ++it->second.busy;
    return it->second.link;
}

// A call that found the link open and left it closed says why it closed.
void Release(LinkHandle handle, const std::shared_ptr<plc::PlcLink>& link, bool called,
             LinkResult result) {
    HandleTable& table = Handles();
    std::lock_guard lock(table.mutex);
    const auto it = table.links.find(handle);
    // If the handle was erased, or now holds a different link, the counter and close reason belong
    // to someone else and are left alone.
    if (it == table.links.end() || it->second.link != link) return;
    --it->second.busy;
    if (called && !link->isOpen())
        table.closeReasons[handle] = result == LINK_OK ? LINK_ERR_LINK_LOST : result;
}

// Runs op on the handle's link with every failure turned into a code.
template <typename Op>
LinkResult WithLink(LinkHandle handle, Op op) {
    std::shared_ptr<plc::PlcLink> link;
    LinkResult result = LINK_ERR_INTERNAL;
    bool called = false;
    try {
        link = Acquire(handle);
        // This return skips Release, which is correct because Acquire found nothing and marked
        // nothing busy.
        if (!link) return LINK_ERR_BAD_HANDLE;
        // called is true only if the link was open before op ran. Release then records a close
        // reason just for a call that saw it go from open to closed.
        called = link->isOpen();
        result = called ? op(*link) : LINK_ERR_NOT_OPEN;
    } catch (...) {
        result = LINK_ERR_INTERNAL;
    }
    // Release runs even after op threw, so busy is always undone; its own exceptions are swallowed
    // to keep the no-throw promise.
    try {
        Release(handle, link, called, result);
    } catch (...) {
    }
    return result;
}

LinkResult CheckBlock(int32_t media, int32_t wanted, int32_t address, int32_t count,
                      int32_t maxCount, const void* buffer) {
    // The checks run in a fixed order, so the first failing one decides the code. Flags passed to
    // LinkReadRegisters with a null buffer give LINK_ERR_BAD_MEDIA, not BAD_ARGUMENT. Only the
    // lower address bound is checked here; the upper one is left to the driver.
    if (media != wanted) return LINK_ERR_BAD_MEDIA;
    if (!buffer || count < 1 || count > maxCount) return LINK_ERR_BAD_ARGUMENT;
    if (address < 0) return LINK_ERR_ADDRESS;
    return LINK_OK;
}

LinkResult CopyName(const std::string& name, char* buffer, int32_t size) {
    if (!buffer || size < 1) return LINK_ERR_BAD_ARGUMENT;
    // Truncates to size - 1 bytes and always terminates. For example, a name "COM12" with size 4
    // becomes "COM". A size of 1 yields an empty string.
    const size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return LINK_OK;
}

// Puts an open link into the handle table and fills in the setup's open fields.
LinkHandle Adopt(std::unique_ptr<plc::PlcLink> link, LinkSetup* setup) {
    HandleTable& table = Handles();
    std::lock_guard lock(table.mutex);
    LinkHandle id = table.next++;
    while (id == 0 || table.links.count(id)) id = table.next++;
    table.links[id] = Entry{std::move(link), 0};
    // Drops a reason left by an earlier link under the same id, so the new link does not report an
    // old failure.
    table.closeReasons.erase(id);
    setup->IsOpen = 1;
    setup->OpenHandle = id;
    return id;
}

bool OpenOn(LinkHandle handle) {
    HandleTable& table = Handles();
    std::lock_guard lock(table.mutex);
    const auto it = table.links.find(handle);
    // Only a link that is both known and open counts. A known but closed entry does not block
    // LinkConnect from adopting a new handle.
    return it != table.links.end() && it->second.link->isOpen();
}

void CloseAll() {
    std::vector<std::shared_ptr<plc::PlcLink>> idle;
    {
        HandleTable& table = Handles();
        std::lock_guard lock(table.mutex);
        // Close reasons are dropped too, so after shut-down every old handle reads LINK_OK from
        // LinkCloseReason.
        table.closeReasons.clear();
        // A link a call still uses is only forgotten: it closes when that call lets go.
        for (auto& [handle, entry] : table.links)
            if (entry.busy == 0) idle.push_back(entry.link);
        table.links.clear();
    }
    // Links are closed after the lock is released, so a slow close never holds up other threads
    // using the table.
    for (const auto& link : idle) {
        try {
            link->close();
        } catch (...) {
        }
    }
}

}  // namespace

LinkResult LinkConnect(LinkHandle* handle, LinkSetup* setup, uint32_t, QWidget*) {
    // *handle is read before anything else, so the caller must pass an initialised value; 0 never
    // names a link.
    if (!handle || !setup) return LINK_ERR_BAD_ARGUMENT;
    try {
        if (OpenOn(*handle)) return LINK_ERR_ALREADY_OPEN;
        const std::string problem = plc::CheckSetup(*setup);
        // The text from CheckSetup is not passed on; callers only see LINK_ERR_BAD_ARGUMENT.
        if (!problem.empty()) return LINK_ERR_BAD_ARGUMENT;
        std::unique_ptr<plc::PlcLink> link;
        const LinkResult result = plc::OpenLink(*setup, link);
        if (result != LINK_OK) return result;
        if (!link) return LINK_ERR_INTERNAL;
        *handle = Adopt(std::move(link), setup);
        return LINK_OK;
    } catch (...) {
        return LINK_ERR_INTERNAL;
    }
}

LinkResult LinkCloseReason(LinkHandle handle) {
    try {
        HandleTable& table = Handles();
        std::lock_guard lock(table.mutex);
        const auto link = table.links.find(handle);
        // The order decides the answer. An open link gives LINK_OK, then a recorded reason wins. A
        // known closed link with no reason gives LINK_ERR_LINK_LOST. An unknown handle with no
        // reason gives LINK_OK, which is the state after LinkDisconnect.
        if (link != table.links.end() && link->second.link->isOpen()) return LINK_OK;
        const auto reason = table.closeReasons.find(handle);
        if (reason != table.closeReasons.end()) return reason->second;
        if (link != table.links.end()) return LINK_ERR_LINK_LOST;
        return LINK_OK;
    } catch (...) {
        return LINK_ERR_INTERNAL;
    }
}

LinkResult LinkDisconnect(LinkHandle handle, uint32_t, QWidget*) {
    try {
        std::shared_ptr<plc::PlcLink> link;
        {
            HandleTable& table = Handles();
            std::lock_guard lock(table.mutex);
            const auto it = table.links.find(handle);
            if (it == table.links.end()) return LINK_ERR_BAD_HANDLE;
            // The link is taken out under the lock and closed after it, so the table is never held
            // during PLC traffic. A call still busy on it keeps its own reference.
            link = std::move(it->second.link);
            table.links.erase(it);
            table.closeReasons.erase(handle);
        }
        return link->isOpen() ? link->close() : LINK_OK;
    } catch (...) {
        return LINK_ERR_INTERNAL;
    }
}

LinkResult LinkOpenState(LinkHandle handle, LinkSetup* setup) {
    if (!setup) return LINK_ERR_BAD_ARGUMENT;
    try {
        HandleTable& table = Handles();
        std::lock_guard lock(table.mutex);
        const auto it = table.links.find(handle);
        const bool open = it != table.links.end() && it->second.link->isOpen();
        setup->IsOpen = open ? 1 : 0;
        // On a closed channel both fields are zeroed, so the record never names a handle that is
        // no longer usable.
        setup->OpenHandle = open ? handle : 0;
        if (open) return LINK_OK;
        // A link that closed itself after a failure is forgotten here; the operator
        // reconnects with a new handle. Why it closed stays known.
        if (it != table.links.end()) {
            // emplace does not overwrite, so a more specific reason already recorded by Release,
            // such as a timeout, is kept.
            table.closeReasons.emplace(handle, LINK_ERR_LINK_LOST);
            table.links.erase(it);
        }
        return LINK_ERR_NOT_OPEN;
    } catch (...) {
        return LINK_ERR_INTERNAL;
    }
}

LinkResult LinkPortName(const LinkSetup* setup, char* buffer, int32_t size) {
    if (!setup) return LINK_ERR_BAD_ARGUMENT;
    return CopyName(plc::PortName(*setup), buffer, size);
}

LinkResult LinkBaudRateName(const LinkSetup* setup, char* buffer, int32_t size) {
    if (!setup) return LINK_ERR_BAD_ARGUMENT;
    return CopyName(plc::BaudrateName(*setup), buffer, size);
}

const char* LinkMessage(LinkResult code) {
    switch (code) {
        case LINK_OK:
            return "OK";
        case LINK_ERR_BAD_HANDLE:
            return "Invalid channel handle";
        case LINK_ERR_NOT_OPEN:
            return "Channel is not open";
        case LINK_ERR_ALREADY_OPEN:
            return "Channel is already open";
        case LINK_ERR_BAD_ARGUMENT:
            return "Invalid argument";
        case LINK_ERR_BAD_MEDIA:
            return "Invalid media type";
        case LINK_ERR_ADDRESS:
            return "Address out of range";
        case LINK_ERR_NO_DRIVER:
            return "Driver not available";
        case LINK_ERR_SETUP_NOT_FOUND:
            return "Setup not found, defaults used";
        case LINK_ERR_SETUP_DAMAGED:
            return "Setup file unreadable or damaged";
        case LINK_ERR_SETUP_WRITE:
            return "Setup file could not be written";
        case LINK_ERR_CONNECT:
            return "PLC not reachable";
        case LINK_ERR_TIMEOUT:
            return "No response from PLC (timeout), channel closed";
        case LINK_ERR_LINK_LOST:
            return "Connection to PLC lost, channel closed";
        case LINK_ERR_BAD_REPLY:
            return "Invalid response from PLC, channel closed";
        case LINK_ERR_NOT_SUPPORTED:
            return "Command not supported by the PLC";
        case LINK_ERR_PLC_BUSY:
            return "PLC refused the command";
        case LINK_ERR_MB_ILLEGAL_FUNCTION:
            return "PLC exception: illegal function";
        case LINK_ERR_MB_ILLEGAL_ADDRESS:
            return "PLC exception: illegal data address";
        case LINK_ERR_MB_ILLEGAL_VALUE:
            return "PLC exception: illegal data value";
        case LINK_ERR_MB_DEVICE_FAILURE:
            return "PLC exception: device failure";
        case LINK_ERR_MB_EXCEPTION:
            return "PLC exception: unexpected exception code";
        case LINK_ERR_MB_ACKNOWLEDGE:
            return "PLC exception: acknowledge (accepted, still being carried out)";
        case LINK_ERR_MB_DEVICE_BUSY:
            return "PLC exception: device busy";
        case LINK_ERR_MB_PARITY:
            return "PLC exception: memory parity error";
        case LINK_ERR_MB_GATEWAY_PATH:
            return "PLC exception: gateway path unavailable";
        case LINK_ERR_MB_GATEWAY_TARGET:
            return "PLC exception: no answer from the device behind the gateway";
        case LINK_ERR_INTERNAL:
            return "Internal library error";
        default:
            return "Unknown error code";
    }
}

LinkResult LinkReadRegisters(LinkHandle handle, int32_t media, int32_t address, int32_t count,
                             int32_t* buffer) {
    const LinkResult check =
        CheckBlock(media, LINK_MEDIA_REGISTER, address, count, kMaxRegisterBlock, buffer);
    if (check != LINK_OK) return check;
    return WithLink(handle,
                    [&](plc::PlcLink& l) { return l.readRegisters(address, count, buffer); });
}

LinkResult LinkWriteRegisters(LinkHandle handle, int32_t media, int32_t address, int32_t count,
                              const int32_t* values) {
    const LinkResult check =
        CheckBlock(media, LINK_MEDIA_REGISTER, address, count, kMaxRegisterBlock, values);
    if (check != LINK_OK) return check;
    return WithLink(handle,
                    [&](plc::PlcLink& l) { return l.writeRegisters(address, count, values); });
}

LinkResult LinkReadFlags(LinkHandle handle, int32_t media, int32_t address, int32_t count,
                         char* buffer) {
    const LinkResult check =
        CheckBlock(media, LINK_MEDIA_FLAG, address, count, kMaxFlagBlock, buffer);
    if (check != LINK_OK) return check;
    return WithLink(handle, [&](plc::PlcLink& l) {
        const LinkResult result = l.readFlags(address, count, buffer);
        // The NUL goes in only on success, at buffer[count]; this is why the caller's buffer needs
        // count + 1 bytes.
        if (result == LINK_OK) buffer[count] = '\0';
        return result;
    });
}

LinkResult LinkWriteFlag(LinkHandle handle, int32_t media, int32_t address, int32_t count,
                         const char* values) {
    const LinkResult check =
        CheckBlock(media, LINK_MEDIA_FLAG, address, count, kMaxFlagBlock, values);
    if (check != LINK_OK) return check;
    // Every character is checked before the link is acquired, so a bad one anywhere means nothing
    // is written to the PLC.
    for (int32_t i = 0; i < count; ++i) {
        if (values[i] != '0' && values[i] != '1') return LINK_ERR_BAD_ARGUMENT;
    }
    return WithLink(handle, [&](plc::PlcLink& l) { return l.writeFlags(address, count, values); });
}

LinkResult LinkRun(LinkHandle handle, uint32_t) {
    return WithLink(handle, [](plc::PlcLink& l) { return l.run(); });
}

LinkResult LinkStop(LinkHandle handle, uint32_t) {
    return WithLink(handle, [](plc::PlcLink& l) { return l.stop(); });
}

LinkResult LinkRestart(LinkHandle handle, uint32_t, int32_t mode) {
    if (mode != 0 && mode != 1) return LINK_ERR_BAD_ARGUMENT;
    // mode 1 asks the driver for a warm restart, mode 0 for a cold one; any other value never
    // reaches the link.
    return WithLink(handle, [&](plc::PlcLink& l) { return l.restart(mode == 1); });
}

LinkResult LinkClear(LinkHandle handle, int32_t media) {
    switch (media) {
        case LINK_MEDIA_OUTPUT:
        case LINK_MEDIA_REGISTER:
        case LINK_MEDIA_FLAG:
        case LINK_MEDIA_TIMER:
        case LINK_MEDIA_HISTORY:
        case LINK_MEDIA_ALL:
            break;
        default:
            return LINK_ERR_BAD_MEDIA;
    }
    // The six accepted media letters all fit in a char, so the narrowing cast keeps their value.
    return WithLink(handle, [&](plc::PlcLink& l) { return l.clear(static_cast<char>(media)); });
}

LinkResult LinkRunState(LinkHandle handle, int32_t* running) {
    if (!running) return LINK_ERR_BAD_ARGUMENT;
    return WithLink(handle, [&](plc::PlcLink& l) {
        bool on = false;
        const LinkResult result = l.runState(on);
        // *running is left untouched when the driver reports a failure.
        if (result == LINK_OK) *running = on ? 1 : 0;
        return result;
    });
}

LinkResult LinkReadClock(LinkHandle handle, LinkClock* clock) {
    if (!clock) return LINK_ERR_BAD_ARGUMENT;
    return WithLink(handle, [&](plc::PlcLink& l) { return l.readClock(*clock); });
}

LinkResult LinkWriteClock(LinkHandle handle, const LinkClock* clock) {
    if (!clock) return LINK_ERR_BAD_ARGUMENT;
    return WithLink(handle, [&](plc::PlcLink& l) { return l.writeClock(*clock); });
}

LinkResult LinkUnloadDriver(int32_t) {
    // The flags argument is ignored, and the handle counter is not reset, so handles issued
    // afterwards do not repeat earlier ones.
    CloseAll();
    return LINK_OK;
}

LinkResult LinkExit() {
    CloseAll();
    return LINK_OK;
}
