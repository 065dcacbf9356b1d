// The spin box rules as plain functions: range, correction, value taking, typing.
#include <gtest/gtest.h>

#include "settings/SpinRules.h"

namespace {

struct RangeCase {
    const char* text;
    int32_t minimum;
    int32_t maximum;
    const char* fixedUp;  // after the operator leaves the box
    int32_t taken;        // what a write sends
};

TEST(SpinRules, FixUpAndTakeFollowTheRange) {
    const RangeCase cases[] = {
        {"600", 0, 1000, "600", 600},
        {"2000", 0, 1000, "1000", 1000},
        {"-5", 0, 1000, "0", 0},
        {"5", 10, 1000, "10", 10},            // E207 below its minimum
        {"10001", 0, 10001, "10001", 10001},  // E221 at its maximum
        {"99", 5, 30, "30", 30},
        // Not a whole number: left as typed, taken as the minimum.
        {"", 0, 1000, "", 0},
        {"", 10, 1000, "", 10},
        {"-", 5, 30, "-", 5},
        {"+", 5, 30, "+", 5},
        {"1-2", 0, 100, "1-2", 0},
        {"abc", 100, 2000, "abc", 100},
        {"99999999999", 0, 1000, "99999999999", 0},  // beyond 32 bits
        // A box without range takes any value.
        {"77", 0, 0, "77", 77},
        {"-3", 0, 0, "-3", -3},
        {"", 0, 0, "", 0},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' in " + std::to_string(c.minimum) + ".." +
                     std::to_string(c.maximum));
        EXPECT_EQ(spin::FixUp(c.text, c.minimum, c.maximum), c.fixedUp);
        EXPECT_EQ(spin::Take(c.text, c.minimum, c.maximum), c.taken);
    }
}

TEST(SpinRules, ParseWholeAcceptsSignsAndBlanksOnly) {
    EXPECT_EQ(spin::ParseWhole("42"), 42);
    EXPECT_EQ(spin::ParseWhole("+42"), 42);
    EXPECT_EQ(spin::ParseWhole("-42"), -42);
    EXPECT_EQ(spin::ParseWhole(" 42 "), 42);
    EXPECT_EQ(spin::ParseWhole("-2147483648"), INT32_MIN);
    EXPECT_EQ(spin::ParseWhole("2147483648"), std::nullopt);
    for (const char* text : {"", " ", "-", "+", "4 2", "4.2", "0x10", "--1", "12a"})
        EXPECT_EQ(spin::ParseWhole(text), std::nullopt) << text;
}

TEST(SpinRules, StepsStayWithinTheRange) {
    EXPECT_EQ(spin::Step("9999", 1, 1, 0, 10001), 10000);
    EXPECT_EQ(spin::Step("10000", 1, 1, 0, 10001), 10001);
    EXPECT_EQ(spin::Step("10001", 1, 1, 0, 10001), 10001);
    EXPECT_EQ(spin::Step("0", -1, 1, 0, 1000), 0);
    EXPECT_EQ(spin::Step("", 1, 1, 10, 1000), 11);  // empty counts as the minimum
    EXPECT_EQ(spin::Step("10000", 1, 1000, 100, 10001), 10001);
    EXPECT_EQ(spin::Step("140", 1, 10, 50, 150), 150);
    EXPECT_EQ(spin::Step("0", -1, 10, 0, 0), -10);  // no range
}

TEST(SpinRules, TypingIsLimitedButSystemTextMayBeShortened) {
    struct Case {
        const char* before;
        const char* after;
        int maxChars;
        bool accepted;
    } cases[] = {
        {"999", "9999", 4, true},
        {"9999", "99999", 4, false},  // a fifth character
        {"10001", "1000", 4, true},   // a long value the PLC sent may be shortened
        {"10001", "100012", 4, false},
        {"12", "12a", 4, false},  // letters are not typed
        {"12", "12 ", 4, false},
        {"abc", "ab", 4, true},  // a stored non-number may be corrected
        {"", "-", 4, true},
        {"1", "1+", 4, true},
        {"9", "99", 2, true},
        {"99", "999", 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spin::AcceptsEdit(c.before, c.after, c.maxChars), c.accepted)
            << c.before << " -> " << c.after;
}

}  // namespace
