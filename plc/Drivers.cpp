/*
 * Keeps one process-wide table mapping driver kinds to factory functions, plus an optional
 * override factory that, when set, opens every link regardless of kind. The simulated skid is
 * registered the first time the table is used. RegisterDriver and SetDriverOverride fill the
 * table, and OpenLink picks a factory under the mutex and calls it after releasing the lock.
 */
#include <map>
#include <mutex>

#include "plc/PlcLink.h"
#include "plc/SimulatedSkidDriver.h"

namespace plc {

namespace {

// Links are opened on the PLC session's thread while tests and start-up register drivers
// on the window thread, so the table is guarded.
struct DriverTable {
    std::mutex mutex;
    std::map<LinkDriverKind, DriverFactory> byKind;
    DriverFactory override;
};

DriverTable& Table() {
    static DriverTable table;
    // A function-local static initialised by a lambda registers the simulated skid exactly once,
    // even when the first calls race on several threads.
    static const bool builtIn = [] {
        table.byKind[LINK_DRIVER_SIMULATED] = OpenSimulatedSkid;
        return true;
    }();
    (void)builtIn;
    return table;
}

}  // namespace

void RegisterDriver(LinkDriverKind kind, DriverFactory factory) {
    DriverTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.byKind[kind] = std::move(factory);
}

void SetDriverOverride(DriverFactory factory) {
    DriverTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.override = std::move(factory);
}

LinkResult OpenLink(const LinkSetup& setup, std::unique_ptr<PlcLink>& link) {
    DriverTable& table = Table();
    DriverFactory factory;
    {
        std::lock_guard lock(table.mutex);
        // A set override wins over every registered kind, including the simulated skid.
        if (table.override) {
            factory = table.override;
        } else {
            const auto it = table.byKind.find(static_cast<LinkDriverKind>(setup.Driver));
            if (it != table.byKind.end()) factory = it->second;
        }
    }
    // The factory is copied out and called outside the lock, so a slow connect never blocks
    // RegisterDriver on the window thread.
    if (!factory) return LINK_ERR_NO_DRIVER;
    return factory(setup, link);
}

}  // namespace plc
