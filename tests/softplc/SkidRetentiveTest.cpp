// The skid's settings as retentive memory: saved from and loaded into R200..R221, and
// kept as text by a host.
#include <gtest/gtest.h>

#include "softplc/SkidRetentive.h"

namespace {

using softplc::RetentiveSettings;

// Fills R200..R221 with 1000 down to 979 and puts markers in the neighbouring R199 and R222, so
// that a save or load reaching past the block would show up.
TEST(SkidRetentive, SaveAndLoadTouchOnlyTheSettings) {
    softplc::PlcMemory memory;
    for (int i = 0; i < softplc::kSettingsCount; ++i) memory.reg(200 + i) = 1000 - i;
    memory.reg(199) = 7;
    memory.reg(222) = 8;
    const RetentiveSettings saved = softplc::SaveRetentive(memory);
    EXPECT_EQ(saved[0], 1000);
    // Index i stands for register R(200+i), so saved[21] is R221, which holds 1000 - 21 = 979.
    EXPECT_EQ(saved[21], 979);

    softplc::PlcMemory other;
    softplc::LoadRetentive(other, saved);
    EXPECT_EQ(softplc::SaveRetentive(other), saved);
    // Memory "other" started at zero, so zeros still in R199 and R222 show that the load wrote
    // only the block.
    EXPECT_EQ(other.reg(199), 0);
    EXPECT_EQ(other.reg(222), 0);
    EXPECT_FALSE(softplc::SettingsBlank(other));
    EXPECT_TRUE(softplc::SettingsBlank(softplc::PlcMemory{}));
}

TEST(SkidRetentive, DefaultsLieWithinTheSettingsPageRanges) {
    struct Range {
        int lo, hi;
    };
    // The ranges the operator's spin boxes accept, R200..R221 (R214 as HHMM).
    const Range ranges[softplc::kSettingsCount] = {
        {0, 1000}, {0, 1000}, {0, 1000}, {0, 1000}, {0, 1000}, {0, 1000}, {0, 1000}, {10, 1000},
        {5, 30},   {0, 100},  {0, 100},  {0, 600},  {0, 600},  {0, 600},  {0, 2359}, {0, 1000},
        {0, 100},  {0, 100},  {0, 100},  {0, 100},  {5, 30},   {0, 10001}};
    // Each default is checked against the range at its own index, and the message names the
    // register: for example, index 7 is R207, with range 10..1000.
    const RetentiveSettings d = softplc::DefaultSettings();
    for (int i = 0; i < softplc::kSettingsCount; ++i) {
        EXPECT_GE(d[i], ranges[i].lo) << "R" << 200 + i;
        EXPECT_LE(d[i], ranges[i].hi) << "R" << 200 + i;
    }
    // R214 is HHMM, so its last two digits are minutes and must stay below 60; the range 0..2359
    // alone would let 1275 pass.
    EXPECT_LT(d[14] % 100, 60);               // a valid time of day
    EXPECT_TRUE(d[6] < d[5] && d[5] < d[4]);  // too low < setpoint < too high
}

TEST(SkidRetentive, TextRoundTripsEveryValue) {
    RetentiveSettings s = softplc::DefaultSettings();
    // The extremes and a negative value check sign and full width; "R200=-2147483648" is 16
    // characters, and the newline makes 17.
    s[0] = INT32_MIN;
    s[1] = INT32_MAX;
    s[2] = -5;
    const std::string text = softplc::RetentiveToText(s);
    EXPECT_EQ(text.substr(0, 17), "R200=-2147483648\n");
    const auto back = softplc::RetentiveFromText(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, s);
}

TEST(SkidRetentive, TextAcceptsCommentsBlanksAndAnyOrder) {
    // A comment line, CRLF endings, a blank line, padding, spaces around '=' and a leading '+' are
    // all mixed in, with lines running from R221 down to R200; each R(200+i) holds i, so a mix-up
    // of order would show.
    std::string text = "# skid 6 settings\r\n\n";
    for (int i = 21; i >= 0; --i)
        text += "  R" + std::to_string(200 + i) + " = +" + std::to_string(i) + " \r\n";
    const auto back = softplc::RetentiveFromText(text);
    ASSERT_TRUE(back.has_value());
    for (int i = 0; i < softplc::kSettingsCount; ++i) EXPECT_EQ((*back)[i], i);
}

TEST(SkidRetentive, BrokenTextIsRefusedWhole) {
    const std::string good = softplc::RetentiveToText(softplc::DefaultSettings());
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        // Only the first match is replaced, so each case changes exactly one spot of the valid
        // default text.
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"one missing", replace("R221=1000\n", "")},
        {"twice", good + "R205=300\n"},
        {"unknown register", good + "R222=1\n"},
        {"below the block", replace("R200=", "R199=")},
        {"no number", replace("R205=280", "R205=")},
        {"letters", replace("R205=280", "R205=28O")},
        {"fraction", replace("R205=280", "R205=28.0")},
        {"overflow", replace("R205=280", "R205=2147483648")},
        {"no equals", replace("R205=280", "R205 280")},
        {"not a register line", "X" + good},
        {"signed address", replace("R205=", "R+205=")},
        {"truncated line", good.substr(0, good.size() - 3)},
    };
    for (const Case& c : cases) {
        std::string error;
        // Every refusal must give no value and a non-empty error, so a host never gets part of a
        // settings set.
        EXPECT_FALSE(softplc::RetentiveFromText(c.text, &error).has_value()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

}  // namespace
