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

// The text form itself (round trips, comments, damaged text) is tested with the skid's
// retentive memory; here: the file around it.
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
