// What panel 0 says after a poll tick: the connection, a stopped PLC, the first block that
// failed and how many more did.
#include <gtest/gtest.h>

#include "monitor/TickStatus.h"

namespace {

// Each case gives what TickStatusText makes of a stopped flag and a list of failed blocks: with
// neither, the connection text passes through unchanged; the first failure in the list is spelled
// out with its block's range and error, and the others are only counted, so three failures give
// "(+2 more)"; a stopped PLC replaces the connection text and comes before any failure, joined by
// a semicolon.
TEST(TickStatus, TheFirstFailureIsNamedAndTheRestCounted) {
    using namespace skid::blocks;
    const BlockFailure values{Values, LINK_ERR_MB_DEVICE_FAILURE};
    const BlockFailure status{Status, LINK_ERR_TIMEOUT};
    const BlockFailure mode{SimulationMode, LINK_ERR_MB_ILLEGAL_ADDRESS};
    const QString connected = "Connection : OK   Built-in skid, - bps";
    const struct {
        bool stopped;
        std::vector<BlockFailure> failures;
        const char* text;
    } cases[] = {
        {false, {}, "Connection : OK   Built-in skid, - bps"},
        {true, {}, "PLC stopped"},
        {false, {values}, "Read R100..R121 failed: PLC exception: device failure"},
        {false,
         {values, status},
         "Read R100..R121 failed: PLC exception: device failure (+1 more)"},
        {false,
         {mode, values, status},
         "Read F600 failed: PLC exception: illegal data address (+2 more)"},
        {true,
         {status},
         "PLC stopped; Read F100..F121 failed: No response from PLC (timeout), "
         "channel closed"},
    };
    for (const auto& c : cases) EXPECT_EQ(TickStatusText(connected, c.stopped, c.failures), c.text);
}

}  // namespace
