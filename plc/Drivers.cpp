#include <map>
#include <mutex>

#include "plc/PlcLink.h"
#include "plc/SimulatedSkidDriver.h"

namespace plc {

namespace {

struct DriverTable {
    std::map<PcdDriverKind, DriverFactory> byKind;
    DriverFactory override;
};

DriverTable& Table() {
    static DriverTable table = [] {
        DriverTable t;
        t.byKind[PCD_DRIVER_SIMULATED] = OpenSimulatedSkid;
        return t;
    }();
    return table;
}

}  // namespace

void RegisterDriver(PcdDriverKind kind, DriverFactory factory) {
    Table().byKind[kind] = std::move(factory);
}

void SetDriverOverride(DriverFactory factory) {
    Table().override = std::move(factory);
}

PcdResult OpenLink(const PcdChanSetup& setup, std::unique_ptr<PlcLink>& link) {
    DriverTable& table = Table();
    if (table.override) return table.override(setup, link);
    const auto it = table.byKind.find(static_cast<PcdDriverKind>(setup.Driver));
    if (it == table.byKind.end() || !it->second) return PCD_ERR_NO_DRIVER;
    return it->second(setup, link);
}

}  // namespace plc
