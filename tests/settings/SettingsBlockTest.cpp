// The settings block's table and the sample time encoding of R214.
#include <gtest/gtest.h>

#include <set>

#include "settings/PlcControl.h"
#include "settings/SettingsBlock.h"

namespace {

// R214 decodes as hour = value / 100 and minute = value % 100. An hour of 24 or more (2400), a
// minute of 60 or more (1275, 1260) or any negative value gives no time.
TEST(SettingsBlock, SampleTimeDecoding) {
    struct Case {
        int32_t value;
        bool valid;
        int hour;
        int minute;
    } cases[] = {
        {1430, true, 14, 30}, {0, true, 0, 0},     {5, true, 0, 5},          {2359, true, 23, 59},
        {705, true, 7, 5},    {2400, false, 0, 0}, {1275, false, 0, 0},      {1260, false, 0, 0},
        {-1, false, 0, 0},    {-100, false, 0, 0}, {INT32_MIN, false, 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<QTime> time = settings::DecodeSampleTime(c.value);
        ASSERT_EQ(time.has_value(), c.valid) << c.value;
        if (c.valid) {
            EXPECT_EQ(*time, QTime(c.hour, c.minute)) << c.value;
        }
    }
}

// Seconds are dropped, not rounded, so 7:05:59 encodes as 705, the same as 7:05.
TEST(SettingsBlock, SampleTimeEncodingDropsSeconds) {
    EXPECT_EQ(settings::EncodeSampleTime(QTime(7, 5)), 705);
    EXPECT_EQ(settings::EncodeSampleTime(QTime(7, 5, 59)), 705);
    EXPECT_EQ(settings::EncodeSampleTime(QTime(0, 0)), 0);
    EXPECT_EQ(settings::EncodeSampleTime(QTime(23, 59)), 2359);
}

// set::insert returns false in .second when a row and column pair is already taken. A duplicate
// therefore fails with that setting's caption, and so does a form value outside its minimum and
// maximum.
TEST(SettingsBlock, EverySettingHasItsOwnPlaceAndAFormValueInRange) {
    std::set<std::pair<int, int>> places;
    for (const settings::Setting& s : settings::Settings()) {
        EXPECT_TRUE(places.insert({s.row, s.column}).second) << s.caption;
        EXPECT_GE(s.formValue, s.minimum) << s.caption;
        EXPECT_LE(s.formValue, s.maximum) << s.caption;
    }
}

// The restart index passes through unchanged. Each clear item index maps to a fixed code, and the
// start item maps to the same code written as a character literal.
TEST(PlcControlCodes, RadioItemsMapToLibraryArguments) {
    EXPECT_EQ(settings::RestartItems(), QStringList({"COLD", "WARM"}));
    EXPECT_EQ(settings::RestartKind(0), 0);
    EXPECT_EQ(settings::RestartKind(1), 1);
    EXPECT_EQ(settings::ClearItems(),
              QStringList({"OUTPUTS", "REGISTERS", "FLAGS", "TIMERS", "HISTORY", "ALL"}));
    const int32_t letters[] = {79, 82, 70, 84, 72, 65};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(settings::ClearMedia(i), letters[i]) << i;
    EXPECT_EQ(settings::ClearMedia(settings::kClearStartItem), 'F');
}

}  // namespace
