// The size the station is drawn at: stored per user, read back, turned into the toolkit's
// scale factor on top of one already asked for.
#include <gtest/gtest.h>

#include "config/DisplaySize.h"
#include "config/RegistryIni.h"
#include "tests/support/TestEnvironment.h"

namespace {

TEST(DisplaySize, OnlyTheOfferedSizesAreTaken) {
    const struct {
        const char* text;
        int size;
    } cases[] = {{"100", 100}, {"125", 125}, {"150", 150}, {"200", 200}, {" 150 ", 150}, {"", 100},
                 {"175", 100}, {"300", 100}, {"2", 100},   {"abc", 100}, {"-200", 100}};
    for (const auto& c : cases) EXPECT_EQ(config::DisplaySizeFromText(c.text), c.size) << c.text;
}

TEST(DisplaySize, StoredPerUserAndReadBack) {
    testenv::ClearConfig();
    EXPECT_EQ(config::StoredDisplaySize(), 100);  // first run
    config::StoreDisplaySize(150);
    EXPECT_EQ(config::StoredDisplaySize(), 150);
    {
        config::RegistryIni key(config::kToravelKey);
        EXPECT_EQ(key.readStringOr("View", "Size", ""), "150");
        key.writeString("View", "Size", "999");  // edited by hand
    }
    EXPECT_EQ(config::StoredDisplaySize(), 100);
}

TEST(DisplaySize, ScaleFactorMultipliesOneAlreadyAskedFor) {
    EXPECT_EQ(config::ScaleFactorFor(200, ""), "2");
    EXPECT_EQ(config::ScaleFactorFor(125, ""), "1.25");
    EXPECT_EQ(config::ScaleFactorFor(150, "2"), "3");
    EXPECT_EQ(config::ScaleFactorFor(200, "nonsense"), "2");
    EXPECT_EQ(config::ScaleFactorFor(100, "1.5"), "1.5");
}

}  // namespace
