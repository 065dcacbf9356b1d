#include <map>
#include <mutex>

#include "plc/PlcLink.h"
#include "plc/SimulatedSkidDriver.h"

namespace plc {

namespace {

struct DriverTable {
    std::map<LinkDriverKind, DriverFactory> byKind;
    DriverFactory override;
};

DriverTable& Table() {
    static DriverTable table = [] {
        DriverTable t;
        t.byKind[LINK_DRIVER_SIMULATED] = OpenSimulatedSkid;
        return t;
    }();
    return table;
}

}  // namespace

void RegisterDriver(LinkDriverKind kind, DriverFactory factory) {
    Table().byKind[kind] = std::move(factory);
}

void SetDriverOverride(DriverFactory factory) {
    Table().override = std::move(factory);
}

LinkResult OpenLink(const LinkSetup& setup, std::unique_ptr<PlcLink>& link) {
    DriverTable& table = Table();
    if (table.override) return table.override(setup, link);
    const auto it = table.byKind.find(static_cast<LinkDriverKind>(setup.Driver));
    if (it == table.byKind.end() || !it->second) return LINK_ERR_NO_DRIVER;
    return it->second(setup, link);
}

}  // namespace plc
