// The simulation window on the built-in simulated skid: what the operator sets arrives in
// the PLC, and what the PLC holds comes back into the window.
#include <gtest/gtest.h>

#include <QTimer>

#include "plc/PlcSession.h"
#include "plc/SimulatedSkidDriver.h"
#include "simulation/ClickPanel.h"
#include "simulation/SelectionSlider.h"
#include "simulation/Sim.h"
#include "simulation/SimText.h"
#include "tests/support/SessionDriver.h"
#include "tests/support/TestEnvironment.h"

namespace {

TEST(SimOnBuiltInSkid, OperatorDrivesTheSkidAndSeesItReadBack) {
    testenv::ClearConfig();
    auto session = testenv::ManualSession();
    TSimForm form(*session);
    ASSERT_TRUE(testenv::Open(*session)) << session->status().result;
    testenv::Tick(*session);  // what the window writes must first have been read
    softplc::PlcMemory& memory = plc::BuiltInSkid().memory();

    form.TrackBarBH2O2->setValue(64);
    testenv::Settle(*session);
    EXPECT_EQ(memory.reg(621), 64);
    form.TrackBarTempH2O2->setValue(317);
    testenv::Settle(*session);
    EXPECT_EQ(memory.reg(601), 317);

    const bool wasSet = memory.flag(613);
    form.SetFlag(613);
    testenv::Settle(*session);
    EXPECT_NE(memory.flag(613), wasSet);

    // Whatever the skid's program makes of them, the tick shows what the PLC holds. The
    // program is stopped for the tick, so that what the PLC holds cannot change between the
    // tick's reads and the comparison below.
    plc::BuiltInSkid().stop();
    testenv::Tick(*session);
    EXPECT_EQ(form.TrackBarBH2O2->value(), sim::ClampToSlider(memory.reg(621), 100));
    EXPECT_EQ(form.TrackBarTempH2O2->value(), sim::ClampToSlider(memory.reg(601), 1000));
    EXPECT_EQ(form.panelFor(613)->colour(), sim::PanelColour(memory.flag(613) ? '1' : '0'));
    plc::BuiltInSkid().run();
}

}  // namespace
