// The state file that keeps the skid's settings across restarts of toravel-plc.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "softplc/server/StateFile.h"
#include "tests/softplc/server/TestFiles.h"

namespace {

using namespace softplc;
using namespace softplc::server;
using testfiles::FileText;
using testfiles::NamesStartingWith;
using testfiles::TempDir;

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

    ASSERT_EQ(WriteStateFile(path, Sample(), &error), StateWrite::Written) << error;
    RetentiveSettings other = Sample();
    other[0] = 42;
    ASSERT_EQ(WriteStateFile(path, other, &error), StateWrite::Written) << error;
    EXPECT_EQ(ReadStateFile(path, &missing, &error), other);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_EQ(NamesStartingWith(templ, "plc.state.tmp"), std::vector<std::string>{});

    // A folder that cannot be written leaves the old file as it was.
    if (::geteuid() != 0) {
        ::chmod(templ.c_str(), 0500);
        EXPECT_EQ(WriteStateFile(path, Sample(), &error), StateWrite::NotWritten);
        ::chmod(templ.c_str(), 0700);
        EXPECT_EQ(ReadStateFile(path, &missing, &error), other);
    }
    // A file in a place that cannot be a folder fails with a reason.
    std::ofstream(templ + "/plain") << "x";
    EXPECT_EQ(WriteStateFile(templ + "/plain/plc.state", Sample(), &error), StateWrite::NotWritten);
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(templ);
}

TEST(StateFileTest, TheTemporaryFileIsANewOneNeverOneThatIsThereOrALink) {
    TempDir dir;
    const std::string path = dir.path + "/plc.state";
    // A link to another file where the temporary file used to go: it is not written
    // through, nor does it take the state file's place.
    const std::string victim = dir.path + "/victim";
    std::ofstream(victim) << "keep me\n";
    std::filesystem::create_symlink(victim, path + ".tmp");
    std::string error;
    ASSERT_EQ(WriteStateFile(path, Sample(), &error), StateWrite::Written) << error;
    EXPECT_EQ(FileText(victim), "keep me\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
    bool missing = false;
    EXPECT_EQ(ReadStateFile(path, &missing, &error), Sample()) << error;

    // A write that fails at the rename (a folder in the file's place) leaves no
    // temporary file behind.
    std::filesystem::remove(path);
    std::filesystem::create_directories(path + "/inside");
    EXPECT_EQ(WriteStateFile(path, Sample(), &error), StateWrite::NotWritten);
    EXPECT_NE(error.find("rename"), std::string::npos) << error;
    EXPECT_EQ(NamesStartingWith(dir.path, "plc.state.tmp-"), std::vector<std::string>{});
}

TEST(StateFileTest, AFolderRemovedUnderTheServerIsMadeAgain) {
    TempDir dir;
    const std::string path = dir.path + "/state/sub/plc.state";
    std::string error;
    ASSERT_EQ(WriteStateFile(path, Sample(), &error), StateWrite::Written) << error;
    std::filesystem::remove_all(dir.path + "/state");
    RetentiveSettings other = Sample();
    other[3] = 3;
    ASSERT_EQ(WriteStateFile(path, other, &error), StateWrite::Written) << error;
    bool missing = false;
    EXPECT_EQ(ReadStateFile(path, &missing, &error), other) << error;
}

// fsync that fails on a folder, or on a file.
int FailOnFolders(int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    if (S_ISDIR(st.st_mode)) {
        errno = EIO;
        return -1;
    }
    return 0;
}
int FailOnFiles(int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    if (S_ISREG(st.st_mode)) {
        errno = EIO;
        return -1;
    }
    return 0;
}

TEST(StateFileTest, ASyncThatFailsIsAFailureAndAFolderThatFailsLeavesTheFileUnsure) {
    TempDir dir;
    const std::string path = dir.path + "/plc.state";
    std::string error;
    ASSERT_EQ(WriteStateFile(path, Sample(), &error), StateWrite::Written) << error;
    RetentiveSettings other = Sample();
    other[0] = 1;
    bool missing = false;
    // The file's own sync fails: it is not replaced.
    EXPECT_EQ(WriteStateFile(path, other, &error, FailOnFiles), StateWrite::NotWritten);
    EXPECT_EQ(ReadStateFile(path, &missing, &error), Sample());
    // The folder's sync fails after the rename: the new text is there, but whether it
    // survives a crash nobody knows.
    EXPECT_EQ(WriteStateFile(path, other, &error, FailOnFolders), StateWrite::Unsure);
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
    EXPECT_EQ(NamesStartingWith(dir.path, "plc.state.tmp-"), std::vector<std::string>{});
}

TEST(StateFileTest, OnlyARegularFileOfAStateFilesSizeIsRead) {
    TempDir dir;
    const std::string settings = RetentiveToText(Sample());
    const auto fill = [&](size_t size) {
        // Comment lines in front of the settings, up to the given size.
        std::string text;
        while (text.size() + settings.size() < size) {
            const size_t left = size - settings.size() - text.size();
            text += "#" + std::string(std::min<size_t>(left, 80) - 1, 'x');
            text.back() = '\n';
        }
        return text + settings;
    };
    const std::string fifo = dir.path + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path + "/folder");
    std::ofstream(dir.path + "/largest") << fill(kMaxStateFileBytes);
    std::ofstream(dir.path + "/too-large") << fill(kMaxStateFileBytes + 1);
    std::ofstream(dir.path + "/huge") << std::string(4 << 20, '#');
    const struct {
        std::string path;
        const char* says;  // part of the reason; empty: it is read
    } cases[] = {
        {fifo, "a pipe"},
        {dir.path + "/folder", "a folder"},
        {"/dev/null", "a device"},
        {dir.path + "/too-large", "more than a state file"},
        {dir.path + "/huge", "more than a state file"},
        {dir.path + "/largest", ""},
        {dir.path + "/missing", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string unfit = UnfitStateFile(c.path);
        if (*c.says) {
            EXPECT_NE(unfit.find(c.says), std::string::npos) << unfit;
        } else {
            EXPECT_EQ(unfit, "");
        }
        if (c.path == fifo) continue;  // reading it is what would hang on a failure
        bool missing = false;
        std::string error;
        const auto read = ReadStateFile(c.path, &missing, &error);
        if (*c.says) {
            EXPECT_FALSE(read);
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
        }
    }
    bool missing = false;
    std::string error;
    EXPECT_EQ(ReadStateFile(dir.path + "/largest", &missing, &error), Sample()) << error;
}

TEST(StateFileTest, EveryDamagedFileIsKeptUnderANameOfItsOwn) {
    TempDir dir;
    const std::string path = dir.path + "/plc.state";
    // A folder under the name older versions used is no obstacle.
    std::filesystem::create_directory(path + ".damaged");
    std::string aside, error;
    for (const char* text : {"first damaged\n", "second damaged\n", "third damaged\n"}) {
        std::ofstream(path) << text;
        ASSERT_TRUE(MoveDamagedAside(path, &aside, &error)) << error;
        EXPECT_EQ(aside.rfind(path + ".damaged-", 0), 0u) << aside;
        EXPECT_EQ(FileText(aside), text);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    const auto names = NamesStartingWith(dir.path, "plc.state.damaged-");
    ASSERT_EQ(names.size(), 3u);
    std::vector<std::string> texts;
    for (const auto& n : names) texts.push_back(FileText(dir.path + "/" + n));
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts,
              (std::vector<std::string>{"first damaged\n", "second damaged\n", "third damaged\n"}));
    // Nothing there: nothing moved, no failure.
    EXPECT_TRUE(MoveDamagedAside(path, &aside, &error));
    EXPECT_EQ(aside, "");
}

TEST(StateFileTest, StaleTemporaryFilesAreRemovedAndNothingElse) {
    TempDir dir;
    const std::string path = dir.path + "/plc.state";
    for (const char* name : {"plc.state.tmp-a1B2c3", "plc.state.tmp-zzzzzz", "plc.state.tmp",
                             "plc.state.tmp-abcdefg", "other.tmp-abcdef", "plc.state"})
        std::ofstream(dir.path + "/" + name) << "x";
    std::filesystem::create_symlink(dir.path + "/plc.state", path + ".tmp-link00");
    std::filesystem::create_directory(path + ".tmp-folder");
    RemoveStaleTemporaryFiles(path);
    EXPECT_EQ(NamesStartingWith(dir.path, ""),
              (std::vector<std::string>{"other.tmp-abcdef", "plc.state", "plc.state.tmp",
                                        "plc.state.tmp-abcdefg", "plc.state.tmp-folder",
                                        "plc.state.tmp-link00"}));
}

}  // namespace
