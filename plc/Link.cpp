// The library's entry points: argument checks, the handle table and dispatch to the
// open links. A handle is only ever looked up, never trusted, so a stale or made-up
// handle gets a result code instead of touching freed memory.
#include "plc/Link.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "plc/ChannelSetup.h"
#include "plc/PlcLink.h"

namespace {

constexpr int32_t kMaxRegisterBlock = 60;  // what one Modbus read can carry
constexpr int32_t kMaxFlagBlock = 256;

struct HandleTable {
    std::map<LinkHandle, std::unique_ptr<plc::PlcLink>> links;
    // Why a link closed itself, kept after the link is forgotten.
    std::map<LinkHandle, LinkResult> closeReasons;
    LinkHandle next = 1;
};

// A connection attempt on a worker thread. The worker fills in the outcome under the
// mutex; the caller's thread takes it over from there.
struct Attempt {
    std::mutex mutex;
    bool done = false;
    bool cancelled = false;
    LinkResult result = LINK_ERR_INTERNAL;
    std::unique_ptr<plc::PlcLink> link;
    int32_t value = 0;
};

struct AttemptTable {
    std::map<LinkHandle, std::shared_ptr<Attempt>> attempts;
    std::vector<std::pair<std::shared_ptr<Attempt>, std::thread>> workers;
    LinkHandle next = 1;
};

AttemptTable& Attempts() {
    static AttemptTable table;
    return table;
}

bool Done(Attempt& attempt) {
    std::lock_guard lock(attempt.mutex);
    return attempt.done;
}

// Joins the workers that have finished; with all set, waits for every worker.
void JoinWorkers(bool all) {
    auto& workers = Attempts().workers;
    for (auto it = workers.begin(); it != workers.end();) {
        if (all || Done(*it->first)) {
            if (it->second.joinable()) it->second.join();
            it = workers.erase(it);
        } else {
            ++it;
        }
    }
}

HandleTable& Handles() {
    static HandleTable table;
    return table;
}

plc::PlcLink* Find(LinkHandle handle) {
    auto& links = Handles().links;
    const auto it = links.find(handle);
    return it == links.end() ? nullptr : it->second.get();
}

// Runs op on the handle's link with every failure turned into a code.
template <typename Op>
LinkResult WithLink(LinkHandle handle, Op op) {
    try {
        plc::PlcLink* link = Find(handle);
        if (!link) return LINK_ERR_BAD_HANDLE;
        if (!link->isOpen()) return LINK_ERR_NOT_OPEN;
        const LinkResult result = op(*link);
        if (!link->isOpen())
            Handles().closeReasons[handle] = result == LINK_OK ? LINK_ERR_LINK_LOST : result;
        return result;
    } catch (const std::bad_alloc&) {
        return LINK_ERR_INTERNAL;
    } catch (...) {
        return LINK_ERR_INTERNAL;
    }
}

LinkResult CheckBlock(int32_t media, int32_t wanted, int32_t address, int32_t count,
                      int32_t maxCount, const void* buffer) {
    if (media != wanted) return LINK_ERR_BAD_MEDIA;
    if (!buffer || count < 1 || count > maxCount) return LINK_ERR_BAD_ARGUMENT;
    if (address < 0) return LINK_ERR_ADDRESS;
    return LINK_OK;
}

LinkResult CopyName(const std::string& name, char* buffer, int32_t size) {
    if (!buffer || size < 1) return LINK_ERR_BAD_ARGUMENT;
    const size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return LINK_OK;
}

// Puts an open link into the handle table and fills in the setup's open fields.
LinkHandle Adopt(std::unique_ptr<plc::PlcLink> link, LinkSetup* setup) {
    HandleTable& table = Handles();
    const LinkHandle id = table.next++;
    if (table.next == 0) table.next = 1;
    table.links[id] = std::move(link);
    table.closeReasons.erase(id);
    setup->IsOpen = 1;
    setup->OpenHandle = id;
    return id;
}

// The worker of LinkConnectBegin: open, then one read as the first sign of life.
void RunAttempt(const std::shared_ptr<Attempt>& attempt, LinkSetup setup, int32_t media,
                int32_t address) {
    std::unique_ptr<plc::PlcLink> link;
    LinkResult result = LINK_ERR_INTERNAL;
    int32_t value = 0;
    try {
        result = plc::OpenLink(setup, link);
        if (result == LINK_OK && !link) result = LINK_ERR_INTERNAL;
        if (result == LINK_OK && !link->isOpen()) result = LINK_ERR_NOT_OPEN;
        if (result == LINK_OK) {
            if (media == LINK_MEDIA_REGISTER) {
                result = link->readRegisters(address, 1, &value);
            } else {
                char flag = '0';
                result = link->readFlags(address, 1, &flag);
                value = flag == '1' ? 1 : 0;
            }
        }
        if (result == LINK_OK && !link->isOpen()) result = LINK_ERR_LINK_LOST;
    } catch (...) {
        result = LINK_ERR_INTERNAL;
    }
    std::lock_guard lock(attempt->mutex);
    if (result != LINK_OK || attempt->cancelled) {
        try {
            if (link && link->isOpen()) link->close();
        } catch (...) {
        }
        link.reset();
    }
    attempt->result = result;
    attempt->value = value;
    attempt->link = std::move(link);
    attempt->done = true;
}

void CancelAttempts() {
    auto& attempts = Attempts().attempts;
    for (auto& [id, attempt] : attempts) {
        std::lock_guard lock(attempt->mutex);
        attempt->cancelled = true;
        if (attempt->link) {
            try {
                attempt->link->close();
            } catch (...) {
            }
            attempt->link.reset();
        }
    }
    attempts.clear();
    JoinWorkers(true);
}

void CloseAll() {
    CancelAttempts();
    Handles().closeReasons.clear();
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

LinkResult LinkConnect(LinkHandle* handle, LinkSetup* setup, uint32_t, QWidget*) {
    if (!handle || !setup) return LINK_ERR_BAD_ARGUMENT;
    try {
        if (plc::PlcLink* old = Find(*handle); old && old->isOpen()) return LINK_ERR_ALREADY_OPEN;
        const std::string problem = plc::CheckSetup(*setup);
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

LinkResult LinkConnectBegin(const LinkSetup* setup, int32_t media, int32_t address,
                            LinkHandle* attempt) {
    if (!setup || !attempt) return LINK_ERR_BAD_ARGUMENT;
    if (media != LINK_MEDIA_REGISTER && media != LINK_MEDIA_FLAG) return LINK_ERR_BAD_MEDIA;
    if (address < 0) return LINK_ERR_ADDRESS;
    try {
        if (!plc::CheckSetup(*setup).empty()) return LINK_ERR_BAD_ARGUMENT;
        JoinWorkers(false);
        AttemptTable& table = Attempts();
        auto state = std::make_shared<Attempt>();
        std::thread worker(RunAttempt, state, *setup, media, address);
        const LinkHandle id = table.next++;
        if (table.next == 0) table.next = 1;
        table.attempts[id] = state;
        table.workers.emplace_back(state, std::move(worker));
        *attempt = id;
        return LINK_OK;
    } catch (...) {
        return LINK_ERR_INTERNAL;
    }
}

LinkResult LinkConnectEnd(LinkHandle attempt, LinkHandle* handle, LinkSetup* setup,
                          int32_t* value) {
    if (!handle || !setup || !value) return LINK_ERR_BAD_ARGUMENT;
    try {
        auto& attempts = Attempts().attempts;
        const auto it = attempts.find(attempt);
        if (it == attempts.end()) return LINK_ERR_BAD_HANDLE;
        const std::shared_ptr<Attempt> state = it->second;
        std::unique_ptr<plc::PlcLink> link;
        LinkResult result = LINK_PENDING;
        {
            std::lock_guard lock(state->mutex);
            if (!state->done) return LINK_PENDING;
            result = state->result;
            *value = state->value;
            link = std::move(state->link);
        }
        attempts.erase(it);
        JoinWorkers(false);
        if (result != LINK_OK) return result;
        if (!link || !link->isOpen()) return LINK_ERR_LINK_LOST;
        if (plc::PlcLink* old = Find(*handle); old && old->isOpen()) {
            link->close();
            return LINK_ERR_ALREADY_OPEN;
        }
        *handle = Adopt(std::move(link), setup);
        return LINK_OK;
    } catch (...) {
        return LINK_ERR_INTERNAL;
    }
}

LinkResult LinkConnectCancel(LinkHandle attempt) {
    try {
        auto& attempts = Attempts().attempts;
        const auto it = attempts.find(attempt);
        if (it == attempts.end()) return LINK_ERR_BAD_HANDLE;
        {
            std::lock_guard lock(it->second->mutex);
            it->second->cancelled = true;
            if (it->second->link) {
                it->second->link->close();
                it->second->link.reset();
            }
        }
        attempts.erase(it);
        return LINK_OK;
    } catch (...) {
        return LINK_ERR_INTERNAL;
    }
}

LinkResult LinkCloseReason(LinkHandle handle) {
    try {
        HandleTable& table = Handles();
        const auto link = table.links.find(handle);
        if (link != table.links.end() && link->second->isOpen()) return LINK_OK;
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
        auto& links = Handles().links;
        const auto it = links.find(handle);
        if (it == links.end()) return LINK_ERR_BAD_HANDLE;
        LinkResult result = LINK_OK;
        if (it->second->isOpen()) result = it->second->close();
        links.erase(it);
        Handles().closeReasons.erase(handle);
        return result;
    } catch (...) {
        return LINK_ERR_INTERNAL;
    }
}

LinkResult LinkOpenState(LinkHandle handle, LinkSetup* setup) {
    if (!setup) return LINK_ERR_BAD_ARGUMENT;
    try {
        auto& links = Handles().links;
        const auto it = links.find(handle);
        const bool open = it != links.end() && it->second->isOpen();
        setup->IsOpen = open ? 1 : 0;
        setup->OpenHandle = open ? handle : 0;
        if (open) return LINK_OK;
        // A link that closed itself after a failure is forgotten here; the operator
        // reconnects with a new handle. Why it closed stays known.
        if (it != links.end()) {
            Handles().closeReasons.emplace(handle, LINK_ERR_LINK_LOST);
            links.erase(it);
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
        case LINK_PENDING:
            return "Connection attempt under way";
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
        if (result == LINK_OK) buffer[count] = '\0';
        return result;
    });
}

LinkResult LinkWriteFlag(LinkHandle handle, int32_t media, int32_t address, int32_t count,
                         const char* values) {
    const LinkResult check =
        CheckBlock(media, LINK_MEDIA_FLAG, address, count, kMaxFlagBlock, values);
    if (check != LINK_OK) return check;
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
    return WithLink(handle, [&](plc::PlcLink& l) { return l.clear(static_cast<char>(media)); });
}

LinkResult LinkRunState(LinkHandle handle, int32_t* running) {
    if (!running) return LINK_ERR_BAD_ARGUMENT;
    return WithLink(handle, [&](plc::PlcLink& l) {
        bool on = false;
        const LinkResult result = l.runState(on);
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
    CloseAll();
    return LINK_OK;
}

LinkResult LinkExit() {
    CloseAll();
    return LINK_OK;
}
