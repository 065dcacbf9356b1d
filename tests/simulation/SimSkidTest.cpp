// The simulation window on the built-in simulated skid: what the operator sets arrives in
// the PLC, and what the PLC holds comes back into the window. The addresses below are
// written out as the skid's PLC program fixes them, on purpose: they check the station's
// catalogue of points, so a point moved there fails here.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <map>
#include <memory>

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

const QColor kLime(0x00, 0xFF, 0x00);
const QColor kPaleGreen(0xC0, 0xDC, 0xC0);

// Every slider with the register it sets and a value within its range.
struct SliderAddress {
    SelectionSlider* TSimForm::*slider;
    int reg;
    int32_t value;
};
const SliderAddress kSliders[] = {
    {&TSimForm::TrackBarWT, 620, 71},      {&TSimForm::TrackBarBH2O2, 621, 62},
    {&TSimForm::TrackBarBFA, 622, 53},     {&TSimForm::TrackBarR, 623, 44},
    {&TSimForm::TrackBarTempRT, 600, 301}, {&TSimForm::TrackBarTempH2O2, 601, 212},
    {&TSimForm::TrackBarTempFA, 602, 123}, {&TSimForm::TrackBarWPS, 603, 34},
    {&TSimForm::TrackBarSH2O2, 604, 645},  {&TSimForm::TrackBarSFA, 605, 756},
};

// Every panel, found by its caption, with the flag it toggles.
struct PanelAddress {
    const char* caption;
    int flag;
};
const PanelAddress kPanels[] = {
    {"Start/stop proces", 610}, {"Transfer P AAN-UIT", 611}, {"Dosing pomp manual", 612},
    {"Dosing pomp AUTO", 613},  {"Switch rinse water", 614}, {" RESET ALARM", 615},
    {"RESET COUNTER", 616},     {"NOODSTOP", 617},           {"Conductivity", 630},
    {"H2O2 counter", 631},      {"FA counter", 632},         {"Thermisch", 633},
    {"Power fail", 634},        {"Water druk", 635},         {"Doors", 636},
};

class SimSkidTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testenv::ClearConfig();
        QLocale::setDefault(QLocale::c());
        session = testenv::ManualSession();
        form = std::make_unique<TSimForm>(*session);
        for (const PanelAddress& p : kPanels) saved_[p.flag] = memory().flag(p.flag);
        ASSERT_TRUE(testenv::Open(*session)) << session->status().result;
        tick();  // the window writes only what it has read
    }
    // The card flags come back as they were, simulation mode off and the program running.
    void TearDown() override {
        form.reset();
        session.reset();
        memory().setFlag(600, false);
        for (const PanelAddress& p : kPanels) memory().setFlag(p.flag, saved_[p.flag]);
        plc::BuiltInSkid().run();
    }
    void tick() { testenv::Tick(*session); }
    void settle() { testenv::Settle(*session); }
    static softplc::PlcMemory& memory() { return plc::BuiltInSkid().memory(); }
    // The skid's program stands still, so that the PLC holds what the test and the window
    // put there.
    void stopTheProgram() { plc::BuiltInSkid().stop(); }
    ClickPanel* panel(const char* caption) {
        for (ClickPanel* p : form->findChildren<ClickPanel*>())
            if (p->text() == caption) return p;
        ADD_FAILURE() << "no panel " << caption;
        return nullptr;
    }
    // The card flags as "flag=0/1" words, to see which ones a click changed.
    std::string cardFlags() {
        std::string out;
        for (const PanelAddress& p : kPanels)
            out += std::to_string(p.flag) + (memory().flag(p.flag) ? "=1 " : "=0 ");
        return out;
    }

    std::unique_ptr<plc::PlcSession> session;
    std::unique_ptr<TSimForm> form;
    std::map<int, bool> saved_;
};

TEST_F(SimSkidTest, EachSliderWritesAndFollowsItsOwnRegister) {
    stopTheProgram();
    for (const SliderAddress& s : kSliders) {
        (form.get()->*s.slider)->setValue(s.value);
        settle();
        EXPECT_EQ(memory().reg(s.reg), s.value) << "R" << s.reg;
    }
    // A move writes its whole block: what the other sliders of the block set stays.
    for (const SliderAddress& s : kSliders) EXPECT_EQ(memory().reg(s.reg), s.value) << "R" << s.reg;

    for (const SliderAddress& s : kSliders) memory().reg(s.reg) = s.value - 7;
    tick();
    for (const SliderAddress& s : kSliders)
        EXPECT_EQ((form.get()->*s.slider)->value(), s.value - 7) << "R" << s.reg;
}

TEST_F(SimSkidTest, EachPanelTogglesAndShowsItsOwnFlag) {
    stopTheProgram();
    for (const PanelAddress& p : kPanels) memory().setFlag(p.flag, false);
    tick();
    for (const PanelAddress& p : kPanels) {
        SCOPED_TRACE(p.caption);
        ClickPanel* clicked = panel(p.caption);
        ASSERT_NE(clicked, nullptr);
        const std::string before = cardFlags();
        QTest::mouseClick(clicked, Qt::LeftButton);
        settle();
        EXPECT_TRUE(memory().flag(p.flag)) << "F" << p.flag << " not set";
        memory().setFlag(p.flag, false);
        EXPECT_EQ(cardFlags(), before) << "another flag changed";

        // Only this flag set: only this panel lights up at the tick.
        memory().setFlag(p.flag, true);
        tick();
        for (const PanelAddress& other : kPanels)
            EXPECT_EQ(panel(other.caption)->colour().name().toStdString(),
                      (other.flag == p.flag ? kLime : kPaleGreen).name().toStdString())
                << other.caption;
        memory().setFlag(p.flag, false);
    }
}

// Through the window to the skid's program and back: in simulation mode the program takes
// the window's values and switches and answers in its status flags.
TEST_F(SimSkidTest, TheSkidsProgramAnswersWhatTheWindowSets) {
    memory().setFlag(600, true);
    form->TrackBarTempRT->setValue(455);
    form->TrackBarWPS->setValue(31);
    // The program scans as the PLC's clock moves on; the next library call catches up.
    auto letTheProgramScan = [this] {
        QTest::qWait(2 * softplc::SoftPlc::kMaxScanMs);
        tick();
    };
    ClickPanel* rinse = panel("Switch rinse water");
    ASSERT_NE(rinse, nullptr);
    if (memory().flag(614)) {
        QTest::mouseClick(rinse, Qt::LeftButton);
        letTheProgramScan();
    }
    QTest::mouseClick(rinse, Qt::LeftButton);  // switched on: the rinse starts
    settle();
    ASSERT_TRUE(memory().flag(614));
    letTheProgramScan();
    EXPECT_EQ(memory().reg(100), 455);  // R600 stands in for the reaction tank's sensor
    EXPECT_EQ(memory().reg(103), 31);   // R603 for the water supply's
    EXPECT_TRUE(memory().flag(114));    // 45.5 °C: reaction tank too hot
    EXPECT_TRUE(memory().flag(103));    // rinse water
    EXPECT_TRUE(memory().flag(687));    // the rinse valve open
    QTest::mouseClick(rinse, Qt::LeftButton);
    settle();
    EXPECT_FALSE(memory().flag(614));
}

}  // namespace
