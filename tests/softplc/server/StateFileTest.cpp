// The state file that keeps the skid's settings across restarts of toravel-plc.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "softplc/server/StateFile.h"

namespace {

using namespace softplc;
using namespace softplc::server;

RetentiveSettings Sample() {
    RetentiveSettings s{};
    for (int i = 0; i < kSettingsCount; ++i) s[static_cast<size_t>(i)] = i * 100 - 7;
    s[21] = INT32_MIN;
    return s;
}

TEST(StateFileTest, TextRoundTrip) {
    const RetentiveSettings s = Sample();
    const std::string text = RetentiveToText(s);
    EXPECT_EQ(text.substr(0, 10), "R200=-7\nR2");
    std::string error;
    const auto back = RetentiveFromText(text, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, s);
    // Comments, blank lines and any order are fine.
    std::string shuffled = "# kept by toravel-plc\n\n";
    for (int i = kSettingsCount - 1; i >= 0; --i)
        shuffled += "R" + std::to_string(200 + i) + "=" + std::to_string(s[size_t(i)]) + "\r\n";
    EXPECT_EQ(RetentiveFromText(shuffled, &error), s) << error;
}

TEST(StateFileTest, DamagedTextIsRefusedWhole) {
    const std::string good = RetentiveToText(Sample());
    const std::string cases[] = {
        "",
        good.substr(0, good.size() - 1),                          // cut in the last line
        good.substr(0, good.find("R221")),                        // R221 missing
        good + "R200=1\n",                                        // twice
        good + "R222=1\n",                                        // not a setting
        "X" + good,                                               // not a register line
        good.substr(0, 5) + "x" + good.substr(5),                 // bad number
        "R200=99999999999\n" + good.substr(good.find('\n') + 1),  // beyond 32 bits
        "R200=\n" + good.substr(good.find('\n') + 1),
    };
    for (const std::string& text : cases) {
        std::string error;
        EXPECT_FALSE(RetentiveFromText(text, &error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

TEST(StateFileTest, WriteReplacesTheFileWhole) {
    const std::string dir = std::filesystem::temp_directory_path() / "toravel-state-XXXXXX";
    std::string templ = dir;
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    const std::string path = templ + "/plc.state";
    bool missing = false;
    std::string error;
    EXPECT_FALSE(ReadStateFile(path, &missing, &error));
    EXPECT_TRUE(missing);

    ASSERT_TRUE(WriteStateFile(path, Sample(), &error)) << error;
    RetentiveSettings other = Sample();
    other[0] = 42;
    ASSERT_TRUE(WriteStateFile(path, other, &error)) << error;
    EXPECT_EQ(ReadStateFile(path, &missing, &error), other);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // A folder that cannot be written leaves the old file as it was.
    if (::geteuid() != 0) {
        ::chmod(templ.c_str(), 0500);
        EXPECT_FALSE(WriteStateFile(path, Sample(), &error));
        ::chmod(templ.c_str(), 0700);
        EXPECT_EQ(ReadStateFile(path, &missing, &error), other);
    }
    // A file in a place that does not exist fails with a reason.
    EXPECT_FALSE(WriteStateFile(templ + "/no/such/dir/plc.state", Sample(), &error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(templ);
}

}  // namespace
