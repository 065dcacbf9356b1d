// Label texts, clamping and toggling of the simulation window, without a window.
#include <gtest/gtest.h>

#include "simulation/SimText.h"

namespace {

// Each case is a slider position and its divisor, with the expected text under a point locale and
// a comma locale; whole results drop the fraction (280/10 gives "28"), and small ones keep their
// leading zero (1/100 gives "0.01").
TEST(SimText, ScaledPositionIsShortestGeneralFormWithTheUsersSeparator) {
    const QLocale point(QLocale::English, QLocale::UnitedStates);
    const QLocale comma(QLocale::Dutch, QLocale::Netherlands);
    const struct {
        int position;
        int divisor;
        const char* withPoint;
        const char* withComma;
    } cases[] = {
        {24, 10, "2.4", "2,4"},     {345, 10, "34.5", "34,5"}, {280, 10, "28", "28"},
        {500, 100, "5", "5"},       {250, 100, "2.5", "2,5"},  {1, 100, "0.01", "0,01"},
        {1000, 10, "100", "100"},   {1000, 100, "10", "10"},   {0, 10, "0", "0"},
        {999, 100, "9.99", "9,99"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sim::ScaledPosition(c.position, c.divisor, point), c.withPoint) << c.position;
        EXPECT_EQ(sim::ScaledPosition(c.position, c.divisor, comma), c.withComma) << c.position;
    }
}

TEST(SimText, LabelsHaveNoBlankBeforeTheUnit) {
    const QLocale comma(QLocale::Dutch, QLocale::Netherlands);
    // Pressure and temperature positions are shown divided by ten (24 gives "2,4"), and the level
    // is shown as is.
    EXPECT_EQ(sim::WaterSupplyPressureText(24, comma), "Water druk supply: 2,4Bar");
    EXPECT_EQ(sim::FATankTempText(345, comma), "Temp. FA tank: 34,5C");
    EXPECT_EQ(sim::StorageFAPressureText(250, comma), "Storage FA tank druk: 2,5Bar");
    EXPECT_EQ(sim::ReactorLevelText(7), "Reactor tank level: 7%");
}

// Values outside 0..maximum are pulled to the nearer end (150 with maximum 100 gives 100,
// INT32_MIN gives 0); values inside are kept.
TEST(SimText, PlcValuesAreClampedIntoTheSliderRange) {
    const struct {
        int32_t value;
        int maximum;
        int position;
    } cases[] = {
        {150, 100, 100}, {-5, 1000, 0},   {INT32_MIN, 100, 0}, {INT32_MAX, 1000, 1000},
        {0, 100, 0},     {100, 100, 100}, {73, 100, 73},       {1001, 1000, 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sim::ClampToSlider(c.value, c.maximum), c.position) << c.value;
}

TEST(SimText, ToggleClearsOnlyASetFlagAndColoursFollowTheSameRule) {
    EXPECT_STREQ(sim::ToggledFlag('1'), "0");
    // Any character other than '1', including '\0' and a blank, counts as cleared: it toggles to
    // "1" and gets the pale-green panel colour.
    for (char other : {'0', 'x', '\0', ' '}) {
        EXPECT_STREQ(sim::ToggledFlag(other), "1") << int(other);
        EXPECT_EQ(sim::PanelColour(other), QColor(0xC0, 0xDC, 0xC0)) << int(other);
    }
    EXPECT_EQ(sim::PanelColour('1'), QColor(0x00, 0xFF, 0x00));
}

}  // namespace
