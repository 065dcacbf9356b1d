/*
 * Turns the skid catalogue into the device's metric table and answers lookups on it. A point's
 * name comes from its block's folder, its kind letter and address, and its cleaned catalogue name;
 * its alias comes from kind and address, and its type from kind and divisor. The table keeps
 * catalogue order, so a lookup's index is the point's position in kAllPoints.
 */
#include "plant/Metrics.h"

#include <string_view>

namespace plant {

namespace {

// A flag with a raised event (eventRaised not negative) counts as an alarm, and on the Status
// block that puts it in the Alarms folder instead of Status.
bool IsAlarm(const skid::Point& point) {
    return point.kind == skid::Kind::Flag && point.eventRaised >= 0;
}

// The folder a point's metric lies in, by the block that carries it.
const char* Folder(const skid::Point& point) {
    namespace b = skid::blocks;
    // Blocks are matched by address, so only the catalogue's own block objects are recognised; any
    // other block falls to Other.
    const skid::Block* block = point.block;
    if (block == &b::SkidNumber) return "Skid";
    if (block == &b::Values) return "Values";
    if (block == &b::Settings) return "Settings";
    if (block == &b::SimValues || block == &b::SimLevels || block == &b::SimulationMode)
        return "Simulation";
    if (block == &b::Status) return IsAlarm(point) ? "Alarms" : "Status";
    if (block == &b::ControlSwitches || block == &b::AlarmReset || block == &b::Card1)
        return "Card 1";
    if (block == &b::LevelSwitches) return "Level switches";
    if (block == &b::Card3) return "Card 3";
    if (block == &b::Equipment) return "Equipment";
    return "Other";
}

std::string CleanName(std::string_view text) {
    std::string out;
    // blank is set only once text has been written and spends its one space only before the next
    // kept character, so "  Water   tank " becomes "Water tank".
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c == '/' ? '-' : c;
    }
    return out;
}

std::vector<DeviceMetric> Build() {
    std::vector<DeviceMetric> out;
    out.reserve(std::size(skid::kAllPoints));
    for (const skid::Point* p : skid::kAllPoints) {
        DeviceMetric m;
        m.point = p;
        m.name = MetricName(*p);
        m.address = (p->kind == skid::Kind::Register ? "R" : "F") + std::to_string(p->address);
        m.alias = AliasOf(*p);
        m.type = TypeOf(*p);
        out.push_back(std::move(m));
    }
    return out;
}

}  // namespace

const std::vector<DeviceMetric>& DeviceMetrics() {
    // Built on the first call (a local static's initialisation is thread-safe) and the same vector
    // is returned after that.
    static const std::vector<DeviceMetric> metrics = Build();
    return metrics;
}

std::string MetricName(const skid::Point& point) {
    const char letter = point.kind == skid::Kind::Register ? 'R' : 'F';
    // Register 205 on Settings named "Setpoint  temperature" gives "Settings/R205 Setpoint
    // temperature"; an all-blank name leaves "Settings/R205".
    std::string name = std::string(Folder(point)) + "/" + letter + std::to_string(point.address);
    const std::string words = CleanName(point.name);
    if (!words.empty()) name += " " + words;
    return name;
}

uint64_t AliasOf(const skid::Point& point) {
    return (point.kind == skid::Kind::Register ? 10000u : 20000u) +
           static_cast<uint64_t>(point.address);
}

MetricType TypeOf(const skid::Point& point) {
    if (point.kind == skid::Kind::Flag) return MetricType::Boolean;
    return point.divisor == 1 ? MetricType::Int32 : MetricType::Double;
}

double EngineeringValue(const skid::Point& point, int32_t raw) {
    // Raw 253 with divisor 10 gives 25.3.
    return static_cast<double>(raw) / static_cast<double>(point.divisor);
}

std::optional<int> DeviceMetricByName(const std::string& name) {
    const auto& all = DeviceMetrics();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].name == name) return static_cast<int>(i);
    return std::nullopt;
}

std::optional<int> DeviceMetricByAlias(uint64_t alias) {
    const auto& all = DeviceMetrics();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].alias == alias) return static_cast<int>(i);
    return std::nullopt;
}

}  // namespace plant
