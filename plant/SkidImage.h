// The skid's values as the plant network last published them: one raw value per point of
// the catalogue (a register's number, a flag's 0 or 1), unknown until a read brought it.
// Taking in a tick tells which points changed, so a data message carries exactly those.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "plant/Metrics.h"
#include "plc/SessionRequest.h"
#include "plc/SessionTypes.h"

namespace plant {

class SkidImage {
  public:
    using Value = std::optional<int32_t>;

    const Value& at(int index) const { return values_[static_cast<size_t>(index)]; }
    bool anyKnown() const;
    // Everything unknown again (a new connection to the PLC: nothing old is current).
    void clear();

    // Sets one point; true when that changed it.
    bool set(int index, int32_t raw);
    // Takes in every block a tick read without failure (the picture's, the simulation
    // window's, the simulation mode) and the mode it followed; adds the indices of the
    // points that changed to `changed`, each once, in the catalogue's order.
    void takeTick(const plc::Tick& tick, std::vector<int>& changed);
    // A read or write the station carried out over the open connection (the settings
    // page's read and write, the simulation window's writes): what it read or wrote.
    void takeOutcome(const plc::Request& request, const plc::Outcome& outcome,
                     std::vector<int>& changed);
    void takeBlock(const plc::BlockRead& read, std::vector<int>& changed);

  private:
    void note(int index, int32_t raw, std::vector<int>& changed);
    std::array<Value, kDeviceMetricCount> values_{};
};

}  // namespace plant
