// The catalogue as metrics: one metric per point, names a host can show and tell apart,
// aliases that say which register or flag they are.
#include <gtest/gtest.h>

#include <set>

#include "plant/Metrics.h"

namespace plant {
namespace {

TEST(MetricsTest, EveryPointHasOneMetricWithItsOwnNameAndAlias) {
    const auto& all = DeviceMetrics();
    ASSERT_EQ(all.size(), std::size(skid::kAllPoints));
    std::set<std::string> names;
    std::set<uint64_t> aliases;
    for (size_t i = 0; i < all.size(); ++i) {
        const DeviceMetric& m = all[i];
        EXPECT_EQ(m.point, skid::kAllPoints[i]);
        EXPECT_TRUE(names.insert(m.name).second) << m.name;
        EXPECT_TRUE(aliases.insert(m.alias).second) << m.name;
        // No alias of a device metric is one of the node's.
        EXPECT_GE(m.alias, 100u) << m.name;
        EXPECT_EQ(m.name.find("  "), std::string::npos) << m.name;
        EXPECT_NE(m.name.back(), ' ') << m.name;
        // One folder level: the catalogue's own '/' would make another.
        EXPECT_EQ(std::count(m.name.begin(), m.name.end(), '/'), 1) << m.name;
        EXPECT_EQ(DeviceMetricByAlias(m.alias), static_cast<int>(i));
        EXPECT_EQ(DeviceMetricByName(m.name), static_cast<int>(i));
    }
}

TEST(MetricsTest, NamesTypesAndAliasesFollowThePoint) {
    struct Case {
        const skid::Point& point;
        const char* name;
        uint64_t alias;
        MetricType type;
    };
    namespace p = skid::points;
    const Case cases[] = {
        {p::SkidNumber, "Skid/R10 Skid", 10010, MetricType::Int32},
        {p::ReactionTemp, "Values/R100 Water temperature in reaction tank", 10100,
         MetricType::Double},
        {p::RedoxUntreated, "Values/R106 Redox untreated", 10106, MetricType::Int32},
        {p::TempSetpoint, "Settings/R205 Setpoint temperature", 10205, MetricType::Int32},
        {p::SimReactionTemp, "Simulation/R600 Temp. Reaction tank", 10600, MetricType::Double},
        {p::StatusRunning, "Status/F101 Proces is running", 20101, MetricType::Boolean},
        {p::AlarmLeak, "Alarms/F106 Liquid leak", 20106, MetricType::Boolean},
        {p::ProcessSwitch, "Card 1/F610 Start-stop proces", 20610, MetricType::Boolean},
        {p::Simulation, "Simulation/F600 Simulatie", 20600, MetricType::Boolean},
        {p::Heater, "Equipment/F670 Heater", 20670, MetricType::Boolean},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MetricName(c.point), c.name);
        EXPECT_EQ(AliasOf(c.point), c.alias) << c.name;
        EXPECT_EQ(TypeOf(c.point), c.type) << c.name;
    }
    EXPECT_DOUBLE_EQ(EngineeringValue(p::H2o2Pressure, 125), 1.25);
}

}  // namespace
}  // namespace plant
