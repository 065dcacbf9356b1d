// One server per state file: the lock beside it.
#include "softplc/server/StateLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/softplc/server/TestFiles.h"

namespace {

using softplc::server::StateLock;
using testfiles::TempDir;

TEST(StateLockTest, ASecondOwnerIsRefusedNamingTheFileAndTheOwner) {
    TempDir dir;
    const std::string path = dir.path + "/plc.state";
    std::string error;
    {
        StateLock first(path);
        ASSERT_TRUE(first.take(&error)) << error;
        StateLock second(path);
        EXPECT_FALSE(second.take(&error));
        EXPECT_NE(error.find(path + " is in use by another toravel-plc"), std::string::npos)
            << error;
        EXPECT_NE(error.find("process " + std::to_string(::getpid())), std::string::npos) << error;
    }
    // Ended with its owner, the lock is free; the lock file stays.
    StateLock third(path);
    EXPECT_TRUE(third.take(&error)) << error;
    EXPECT_TRUE(std::filesystem::exists(path + ".lock"));
    // A link in the lock file's place is not followed.
    TempDir other;
    std::filesystem::create_symlink(dir.path + "/elsewhere", other.path + "/plc.state.lock");
    StateLock linked(other.path + "/plc.state");
    EXPECT_FALSE(linked.take(&error));
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/elsewhere"));
}

TEST(StateLockTest, ALockFileRemovedWithItsFolderIsTakenAgainUnlessAnotherHasIt) {
    TempDir dir;
    const std::string path = dir.path + "/state/plc.state";
    std::filesystem::create_directories(dir.path + "/state");
    std::string error;
    StateLock owner(path);
    ASSERT_TRUE(owner.take(&error)) << error;
    EXPECT_TRUE(owner.stillHeld(&error)) << error;

    std::filesystem::remove_all(dir.path + "/state");
    EXPECT_TRUE(owner.stillHeld(&error)) << error;
    EXPECT_TRUE(std::filesystem::exists(path + ".lock"));
    StateLock late(path);
    EXPECT_FALSE(late.take(&error));

    // Removed again, and this time another server is first to lock the new file.
    std::filesystem::remove_all(dir.path + "/state");
    std::filesystem::create_directories(dir.path + "/state");
    ASSERT_TRUE(late.take(&error)) << error;
    EXPECT_FALSE(owner.stillHeld(&error));
    EXPECT_NE(error.find("in use by another toravel-plc"), std::string::npos) << error;
}

}  // namespace
