// The skid's points as metrics on the plant network: one metric per point of the catalogue,
// named from the catalogue, with an alias that never changes between versions of the
// station, so a host application may keep what it learnt from an older birth.
//
//   alias 10000 + n : register R n   ("Values/R100 Water temperature in reaction tank")
//   alias 20000 + n : flag F n       ("Alarms/F106 Liquid leak")
//   alias 1 .. 99   : the node's own metrics (NodeMetric below)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "skid/Points.h"

namespace plant {

// The Sparkplug B data types the station sends (numbers as in the payload's definition).
enum class MetricType : uint32_t {
    Int32 = 3,
    Int64 = 4,
    UInt64 = 8,
    Double = 10,
    Boolean = 11,
    String = 12,
};

struct DeviceMetric {
    const skid::Point* point = nullptr;
    std::string name;     // "Settings/R205 Setpoint temperature"
    std::string address;  // "R205"
    uint64_t alias = 0;
    MetricType type = MetricType::Int32;
};

// Every point of the catalogue, in the catalogue's order (index i is skid::kAllPoints[i]).
const std::vector<DeviceMetric>& DeviceMetrics();
inline constexpr int kDeviceMetricCount = static_cast<int>(std::size(skid::kAllPoints));

// A point's metric name: its folder, its address and its catalogue name with runs of blanks
// made one and a '/' (which a host takes for a folder) written '-'.
std::string MetricName(const skid::Point& point);
uint64_t AliasOf(const skid::Point& point);
// Flags are Boolean; a register shown with a divisor is Double (its engineering value),
// one shown as it is Int32.
MetricType TypeOf(const skid::Point& point);
// The engineering value of a register as the station shows it: raw / divisor.
double EngineeringValue(const skid::Point& point, int32_t raw);

// The node's own metrics.
struct NodeMetric {
    const char* name;
    uint64_t alias;  // 0: sent without alias (bdSeq)
    MetricType type;
};
namespace node_metrics {
inline constexpr NodeMetric BdSeq{"bdSeq", 0, MetricType::Int64};
inline constexpr NodeMetric Rebirth{"Node Control/Rebirth", 1, MetricType::Boolean};
// One journal event: the text as value, kind and details as properties.
inline constexpr NodeMetric Journal{"Journal/Event", 2, MetricType::String};
inline constexpr NodeMetric Software{"Node Info/Software", 3, MetricType::String};
// "open", "closed", "lost (timeout)", "reconnecting".
inline constexpr NodeMetric PlcLink{"Node Info/PLC link", 4, MetricType::String};
// Changes dropped from a full queue while the broker could not be reached, since start.
inline constexpr NodeMetric Dropped{"Node Info/Changes dropped", 5, MetricType::UInt64};
}  // namespace node_metrics

// The index of the device metric with this name or alias; nullopt when none.
std::optional<int> DeviceMetricByName(const std::string& name);
std::optional<int> DeviceMetricByAlias(uint64_t alias);

}  // namespace plant
