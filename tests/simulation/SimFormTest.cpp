// The simulation window against a scripted PLC: labels, slider writes, the timer tick's
// reads, the writes of the operator's moves, and the panel toggles.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <memory>

#include "config/Fonts.h"
#include "plc/PlcSession.h"
#include "simulation/ClickPanel.h"
#include "simulation/SelectionSlider.h"
#include "simulation/Sim.h"
#include "simulation/TemperatureChart.h"
#include "tests/support/FakePlc.h"
#include "tests/support/SessionDriver.h"
#include "tests/support/TestEnvironment.h"

namespace {

using fake::Call;

// A panel shows this colour when its flag reads '1'.
const QColor kLime(0x00, 0xFF, 0x00);
// A panel shows this colour when its flag reads anything other than '1'.
const QColor kPaleGreen(0xC0, 0xDC, 0xC0);

class SimFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testenv::ClearConfig();
        // An English locale keeps the decimal point in labels such as "34.5C" and "2.5Bar".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The form holds a reference to the session, so it is destroyed before a new session
        // replaces the old one. This matters where a test calls SetUp again while a form still
        // exists.
        form.reset();  // a window never outlives the session it was handed
        session = testenv::ManualSession();
        form = std::make_unique<TSimForm>(*session);
        // The first panel's colour is taken before any read, and every panel is expected to show
        // this same starting face.
        buttonFace = form->panelFor(610)->colour();
    }
    void TearDown() override {
        form.reset();
        session.reset();
    }

    void goOnline() {
        ASSERT_TRUE(testenv::Open(*session));
        // Calls made while opening are cleared, so later checks see only what the test itself
        // caused.
        plc.clearCalls();
    }
    // One tick of the session; the window reads its blocks after the picture's.
    void tick() { testenv::Tick(*session); }
    // Waits for what the window asked of the PLC.
    void settle() { testenv::Settle(*session); }
    // The window's own reads of the last tick: from R620..R623 on.
    std::vector<Call> windowReads() const {
        // The picture's reads come first in each tick. If no read of R620..R623 is found, first
        // equals end and the result is empty.
        const std::vector<Call> all = plc.transfers();
        auto first = std::find(all.begin(), all.end(), Call{"RdRTC", 620, 4, ""});
        return {first, all.end()};
    }
    // The PLC holds what the sliders show, so a tick moves nothing.
    void plcHoldsStartPositions() {
        // These equal the sliders' start positions (levels at 50 and the six analog values 280,
        // 240, 345, 24, 500, 500), so a tick changes no slider.
        const int32_t levels[] = {50, 50, 50, 50};
        const int32_t analog[] = {280, 240, 345, 24, 500, 500};
        for (int i = 0; i < 4; ++i) plc.registers[620 + i] = levels[i];
        for (int i = 0; i < 6; ++i) plc.registers[600 + i] = analog[i];
    }
    // Only register block writes are returned; flag writes are left out.
    std::vector<Call> registerWrites() const { return plc.callsOf("WrRTC"); }

    // Declared before the session, so it is destroyed after the session and the form.
    fake::FakePlc plc;
    std::unique_ptr<plc::PlcSession> session;
    std::unique_ptr<TSimForm> form;
    QColor buttonFace;
};

// Temperatures are in tenths of a degree (280 reads 28C, 345 reads 34.5C). Water pressure is in
// tenths of a bar (24 reads 2.4Bar), and the storage pressures read 500 as 5Bar. The selection
// start may lie above its end, as in 200..100 and 90..10.
TEST_F(SimFormTest, SlidersStartAsDesignedWithTheirLabels) {
    TSimForm& f = *form;
    EXPECT_EQ(f.windowTitle(), "Simulatie SKID");
    const struct {
        SelectionSlider* slider;
        QLabel* label;
        int maximum, position, tick, selStart, selEnd;
        const char* hint;
        const char* text;
    } cases[] = {
        {f.TrackBarWT, f.LabelWT, 100, 50, 10, 10, 90, "R620", "Water tank level: 50%"},
        {f.TrackBarBH2O2, f.LabelBH2O2, 100, 50, 10, 10, 90, "R621", "Buffer H2O2 tank level: 50%"},
        {f.TrackBarBFA, f.LabelBFA, 100, 50, 10, 10, 90, "R622", "Buffer FA tank level: 50%"},
        {f.TrackBarR, f.LabelR, 100, 50, 10, 10, 90, "R623", "Reactor tank level: 50%"},
        {f.TrackBarTempRT, f.LabelTempRT, 1000, 280, 100, 200, 100, "R600",
         "Temp. Reaction tank: 28C"},
        {f.TrackBarTempH2O2, f.LabelTempH2O2, 1000, 240, 100, 200, 100, "R601",
         "Temp. H2O2 tank: 24C"},
        {f.TrackBarTempFA, f.LabelTempFA, 1000, 345, 100, 200, 100, "R602", "Temp. FA tank: 34.5C"},
        {f.TrackBarWPS, f.LabelWPS, 100, 24, 10, 90, 10, "R603", "Water druk supply: 2.4Bar"},
        {f.TrackBarSH2O2, f.LabelSH2O2, 1000, 500, 100, 100, 900, "R604",
         "Storage H2O2 tank druk: 5Bar"},
        {f.TrackBarSFA, f.LabelSFA, 1000, 500, 100, 100, 900, "R605", "Storage FA tank druk: 5Bar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(c.slider->orientation(), Qt::Horizontal);
        EXPECT_EQ(c.slider->minimum(), 0);
        EXPECT_EQ(c.slider->maximum(), c.maximum);
        EXPECT_EQ(c.slider->value(), c.position);
        EXPECT_EQ(c.slider->tickPosition(), QSlider::TicksAbove);
        EXPECT_EQ(c.slider->tickInterval(), c.tick);
        EXPECT_EQ(c.slider->singleStep(), 1);
        EXPECT_EQ(c.slider->pageStep(), 2);
        EXPECT_EQ(c.slider->selStart(), c.selStart);
        EXPECT_EQ(c.slider->selEnd(), c.selEnd);
        // Off-line it says why it cannot be moved to any effect.
        EXPECT_EQ(c.slider->toolTip(),
                  QString(c.hint) + " - Off-line: nothing is written to the PLC");
        EXPECT_EQ(c.label->text(), c.text);
    }
    EXPECT_TRUE(plc.calls.empty()) << "start positions are not written";
}

// Every slider's label shows its whole text at either end of its slider, also with only
// DejaVu Sans, wider than the faces the window was laid out for.
TEST_F(SimFormTest, SliderLabelsShowTheirWholeTextInEitherFace) {
    // Every family the window may ask for is mapped to the face under test, so all the labels are
    // laid out in that face.
    const QStringList families = {"MS Sans Serif", "Tahoma", "Verdana", "Arial", "Segoe UI"};
    for (const char* face : {"Liberation Sans", "DejaVu Sans"}) {
        SCOPED_TRACE(face);
        for (const QString& family : families) {
            QFont::removeSubstitutions(family);
            QFont::insertSubstitution(family, face);
        }
        QFontDatabase::removeAllApplicationFonts();  // forgets the faces matched before
        TSimForm window(*session);
        // This confirms the substitution took effect before any width is measured.
        ASSERT_EQ(QFontInfo(window.LabelSH2O2->font()).family(), face);
        for (auto* slider : window.findChildren<QSlider*>()) {
            // Each slider is set to its minimum, its maximum, 36 and 24, each clamped to its
            // range. After every move all ten labels are measured, so a long label on one slider
            // is caught whichever slider moved.
            for (int end : {slider->minimum(), slider->maximum(), 36, 24}) {
                slider->setValue(std::clamp(end, slider->minimum(), slider->maximum()));
                window.SetTrackBars();
                for (QLabel* label :
                     {window.LabelWT, window.LabelBH2O2, window.LabelBFA, window.LabelR,
                      window.LabelTempRT, window.LabelTempH2O2, window.LabelTempFA, window.LabelWPS,
                      window.LabelSH2O2, window.LabelSFA})
                    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                              label->contentsRect().width())
                        << label->text().toStdString();
            }
        }
    }
    // The substitutions are removed and the normal ones put back, so later tests do not inherit
    // this face.
    for (const QString& family : families) QFont::removeSubstitutions(family);
    config::InstallFontSubstitutes();
    QFontDatabase::removeAllApplicationFonts();
}

// The band is drawn from the smaller to the larger end, so the reversed 200..100 and the ordered
// 100..200 give the same rectangle.
TEST_F(SimFormTest, SelectionBandLiesBetweenStartAndEndInEitherOrder) {
    SelectionSlider* temp = form->TrackBarTempRT;  // start 200 above end 100
    const QRect reversed = temp->selectionRect();
    temp->setSelection(100, 200);
    EXPECT_EQ(temp->selectionRect(), reversed);
    EXPECT_GT(reversed.width(), 0);
    // 100..200 of 0..1000 is about a tenth of the track, in its left part.
    const int track = temp->width();
    // 100..200 of 0..1000 is a tenth of the range, so the band is narrower than a fifth of the
    // width and ends before its first third.
    EXPECT_LT(reversed.width(), track / 5);
    EXPECT_LT(reversed.right(), track / 3);
    // Equal start and end leave no band at all.
    temp->setSelection(300, 300);
    EXPECT_EQ(temp->selectionRect().width(), 0);
    // The levels' band 10..90 spans most of the track.
    EXPECT_GT(form->TrackBarWT->selectionRect().width(), form->TrackBarWT->width() / 2);
}

// Flags 610..617 and 630..636 each have a panel of fixed size in the starting face, and 637 has
// none.
TEST_F(SimFormTest, PanelsCarryCaptionsAndHintsAndStartButtonFace) {
    const struct {
        int flag;
        const char* caption;
        const char* hint;
    } cases[] = {
        {610, "Start/stop proces", "O80 - F610"},
        {611, "Transfer P AAN-UIT", "O81 - F611"},
        {612, "Dosing pomp manual", "O82 - F612"},
        {613, "Dosing pomp AUTO", "O83- F613"},
        {614, "Switch rinse water", "O84 - F614"},
        {615, " RESET ALARM", "O85 - F615"},
        {616, "RESET COUNTER", "O86 - F616"},
        {617, "NOODSTOP", "O87 - F617"},
        {630, "Conductivity", "O112 - F630"},
        {631, "H2O2 counter", "O113 - F631"},
        {632, "FA counter", "O114 - F632"},
        {633, "Thermisch", "O115 - F633"},
        {634, "Power fail", "O116 - F634"},
        {635, "Water druk", "O117 - F635"},
        {636, "Doors", "O118 - F636"},
    };
    for (const auto& c : cases) {
        ClickPanel* p = form->panelFor(c.flag);
        ASSERT_NE(p, nullptr) << c.flag;
        EXPECT_EQ(p->text(), c.caption);
        EXPECT_TRUE(p->toolTip().startsWith(c.hint)) << p->toolTip().toStdString();
        EXPECT_EQ(p->size(), QSize(129, 16));
        EXPECT_EQ(p->colour(), buttonFace);
    }
    EXPECT_EQ(form->panelFor(637), nullptr);
}

// Off-line a move still updates its label (73 reads 73%, 999 reads 99.9C), but the slider and
// panels are disabled, and neither a tick nor a toggle reaches the PLC.
TEST_F(SimFormTest, OfflineSlidersMoveTheirLabelsAndWriteNothing) {
    form->TrackBarWT->setValue(73);
    form->TrackBarTempFA->setValue(999);
    EXPECT_EQ(form->LabelWT->text(), "Water tank level: 73%");
    EXPECT_EQ(form->LabelTempFA->text(), "Temp. FA tank: 99.9C");
    EXPECT_FALSE(form->TrackBarWT->isEnabled());
    EXPECT_FALSE(form->panelFor(612)->isEnabled());
    tick();
    form->SetFlag(612);
    settle();
    EXPECT_TRUE(plc.transfers().empty());
}

// Each move writes the whole block of its slider: six registers from R600, or four from R620.
// TrackBarR set to 7 writes 7, and a page step of 2 down then writes 5 as a second write.
TEST_F(SimFormTest, OnlineSliderWritesItsWholeBlock) {
    plcHoldsStartPositions();
    goOnline();
    tick();
    plc.clearCalls();
    form->TrackBarSFA->setValue(250);
    EXPECT_EQ(form->LabelSFA->text(), "Storage FA tank druk: 2.5Bar");
    form->TrackBarR->setValue(7);
    form->TrackBarR->triggerAction(QAbstractSlider::SliderPageStepSub);  // keyboard page: 2
    settle();
    EXPECT_EQ(registerWrites(), (std::vector<Call>{{"WrRTC", 600, 6, "280,240,345,24,500,250"},
                                                   {"WrRTC", 620, 4, "50,50,50,7"},
                                                   {"WrRTC", 620, 4, "50,50,50,5"}}));
    EXPECT_EQ(form->LabelR->text(), "Reactor tank level: 5%");
}

// After the picture's single flag read, the window reads both register blocks and then both flag
// cards, in this order. The successful read enables the slider and drops the off-line reason from
// its tooltip.
TEST_F(SimFormTest, TickReadsFourBlocksInOrderAfterThePicture) {
    plcHoldsStartPositions();
    goOnline();
    tick();
    EXPECT_EQ(windowReads(), (std::vector<Call>{{"RdRTC", 620, 4, ""},
                                                {"RdRTC", 600, 6, ""},
                                                {"RdIOF", 610, 8, ""},
                                                {"RdIOF", 630, 8, ""}}));
    EXPECT_EQ(plc.transfers().front(), (Call{"RdIOF", 600, 1, ""}));
    EXPECT_TRUE(form->TrackBarWT->isEnabled());
    EXPECT_EQ(form->TrackBarWT->toolTip(), "R620");
}

// Each case runs its own SetUp and TearDown inside the loop, so it starts with a fresh session,
// form and scripted PLC.
TEST_F(SimFormTest, OutOfRangePlcValuesAreClampedOnScreenAndNeverWrittenBack) {
    const struct {
        int reg;
        int32_t value;
        SelectionSlider* TSimForm::*slider;
        int position;
        const char* write;
    } cases[] = {
        {620, 150, &TSimForm::TrackBarWT, 100, "100,50,50,50"},
        {623, 101, &TSimForm::TrackBarR, 100, "50,50,50,100"},
        {600, -5, &TSimForm::TrackBarTempRT, 0, "0,240,345,24,500,500"},
        {603, 250, &TSimForm::TrackBarWPS, 100, "280,240,345,100,500,500"},
        {605, INT32_MIN, &TSimForm::TrackBarSFA, 0, "280,240,345,24,500,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reg);
        SetUp();
        plcHoldsStartPositions();
        plc.registers[c.reg] = c.value;
        goOnline();
        tick();
        SelectionSlider* slider = (*form).*(c.slider);
        // The slider shows the value clamped to its range: 150 and 101 become 100, while -5 and
        // INT32_MIN become 0.
        EXPECT_EQ(slider->value(), c.position);
        EXPECT_TRUE(registerWrites().empty());
        // The tick wrote nothing, so the PLC still holds the raw out-of-range value.
        EXPECT_EQ(plc.registers[c.reg], c.value);

        // Only the operator's move writes the block, with what the sliders show.
        slider->setValue(c.position + (c.position == 0 ? 1 : -1));
        slider->setValue(c.position);
        settle();
        // Registers from 620 on belong to the four-register level block, and the others belong to
        // the six-register block starting at 600.
        const int start = c.reg >= 620 ? 620 : 600;
        const std::vector<Call> writes = registerWrites();
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_EQ(writes.back(), (Call{"WrRTC", start, start == 620 ? 4 : 6, c.write}));
        TearDown();
    }
}

// On reconnecting, the sliders are disabled again until a read. The move to 20 and the toggle made
// before that read send nothing, and the 77 changed at the PLC survives.
TEST_F(SimFormTest, AfterReconnectingNothingIsWrittenUntilTheBlocksAreReadAgain) {
    plcHoldsStartPositions();
    goOnline();
    tick();
    testenv::Close(*session);
    plc.registers[621] = 77;  // changed at the PLC while the station was off-line
    goOnline();
    EXPECT_FALSE(form->TrackBarWT->isEnabled());
    EXPECT_EQ(form->TrackBarWT->toolTip(), "R620 - Not read from the PLC yet");
    form->TrackBarWT->setValue(20);
    form->SetFlag(636);
    settle();
    EXPECT_TRUE(plc.transfers().empty());
    EXPECT_EQ(plc.registers[621], 77);
    tick();
    EXPECT_TRUE(form->TrackBarWT->isEnabled());
    EXPECT_EQ(form->TrackBarBH2O2->value(), 77);
    // The move to 20 made before the read is discarded, and the slider shows the PLC's 50.
    EXPECT_EQ(form->TrackBarWT->value(), 50);
    form->TrackBarWT->setValue(20);
    settle();
    // The write carries the 77 the tick read, not the value the slider showed before reconnecting.
    EXPECT_EQ(registerWrites().back(), (Call{"WrRTC", 620, 4, "20,77,50,50"}));
}

TEST_F(SimFormTest, TickShowsTheLabelOfAClampedLevel) {
    plcHoldsStartPositions();
    plc.registers[620] = 150;
    goOnline();
    tick();
    // The label follows the clamped position, 100, not the PLC's raw 150.
    EXPECT_EQ(form->LabelWT->text(), "Water tank level: 100%");
}

// The sliders take what the PLC holds (30 for R622, and 750 reads 7.5Bar for R604) without any
// write back.
TEST_F(SimFormTest, TheTickFollowsThePlcAndWritesNothingBack) {
    plcHoldsStartPositions();
    const int32_t levels[] = {10, 20, 30, 40};
    for (int i = 0; i < 4; ++i) plc.registers[620 + i] = levels[i];
    plc.registers[601] = 300;
    plc.registers[604] = 750;
    goOnline();
    tick();
    EXPECT_TRUE(registerWrites().empty());
    EXPECT_EQ(form->TrackBarBFA->value(), 30);
    EXPECT_EQ(form->LabelBFA->text(), "Buffer FA tank level: 30%");
    EXPECT_EQ(form->LabelSH2O2->text(), "Storage H2O2 tank druk: 7.5Bar");
    // A value the PLC changes after the read is not reverted by an echo of the read.
    plc.registers[622] = 35;
    tick();
    EXPECT_TRUE(registerWrites().empty());
    EXPECT_EQ(plc.registers[622], 35);
    EXPECT_EQ(form->TrackBarBFA->value(), 35);
    // The operator's move writes the whole block as the sliders show it.
    form->TrackBarR->setValue(45);
    settle();
    // The block written holds the 35 read on the second tick, next to the operator's 45.
    EXPECT_EQ(registerWrites(), (std::vector<Call>{{"WrRTC", 620, 4, "10,20,35,45"}}));
}

// A slider held down by the operator keeps its position through the tick (50, not the PLC's 80),
// while the other sliders of its block follow the PLC (70).
TEST_F(SimFormTest, ASliderHeldByTheOperatorIsNotMovedByTheTick) {
    plcHoldsStartPositions();
    plc.registers[620] = 80;
    plc.registers[621] = 70;
    goOnline();
    form->TrackBarWT->setSliderDown(true);
    tick();
    EXPECT_EQ(form->TrackBarWT->value(), 50);
    EXPECT_EQ(form->TrackBarBH2O2->value(), 70);
    EXPECT_TRUE(registerWrites().empty());

    // While it is held the PLC changes another register of the block: that slider follows,
    // the held one stays where the operator holds it, and nothing is written.
    plc.registers[621] = 60;
    plc.clearCalls();
    tick();
    EXPECT_EQ(form->TrackBarBH2O2->value(), 60);
    EXPECT_EQ(form->TrackBarWT->value(), 50);
    EXPECT_TRUE(registerWrites().empty());

    // Let go, the slider shows what the PLC holds from the next tick on.
    form->TrackBarWT->setSliderDown(false);
    tick();
    // Once released, the slider takes the PLC's 80 at the next tick.
    EXPECT_EQ(form->TrackBarWT->value(), 80);
}

// The timed-out read of R620 leaves its sliders at their start positions. The other register block
// is still read (400), the flag panels still update, and all four reads are still issued.
TEST_F(SimFormTest, FailedRegisterReadLeavesItsSlidersAndTheTickGoesOn) {
    plcHoldsStartPositions();
    plc.registers[620] = 90;
    plc.registers[600] = 400;
    plc.fail("RdRTC", 620, LINK_ERR_TIMEOUT);
    fake::SetFlags(plc, 610, "10000000");
    goOnline();
    tick();
    EXPECT_EQ(form->TrackBarWT->value(), 50);
    EXPECT_EQ(form->TrackBarTempRT->value(), 400);
    EXPECT_EQ(form->panelFor(610)->colour(), kLime);
    EXPECT_EQ(windowReads().size(), 4u);
    // A block never read may not be written, and says why.
    EXPECT_FALSE(form->TrackBarWT->isEnabled());
    // The tooltip names the register and gives the link error's text, so the operator can see why
    // the slider is disabled.
    EXPECT_EQ(form->TrackBarWT->toolTip(),
              "R620 - Read failed: No response from PLC (timeout), channel closed");
    form->TrackBarWT->setValue(20);
    settle();
    EXPECT_TRUE(registerWrites().empty());

    // In the second tick the healed block is read (90) and enabled. R600 was read before but now
    // fails, so its sliders are disabled. The failed card 3 read disables panels 630..636.
    plc.fail("RdRTC", 600, LINK_ERR_MB_DEVICE_FAILURE);
    plc.heal("RdRTC", 620);
    plc.fail("RdIOF", 630, LINK_ERR_ADDRESS);
    tick();
    EXPECT_EQ(form->TrackBarWT->value(), 90);
    EXPECT_TRUE(form->TrackBarWT->isEnabled());
    // The last read failed: what the sliders show may be old, so they write nothing.
    EXPECT_FALSE(form->TrackBarTempRT->isEnabled());
    EXPECT_FALSE(form->panelFor(630)->isEnabled());
}

TEST_F(SimFormTest, PanelsShowTheFlagsRead) {
    plcHoldsStartPositions();
    // Only '1' counts as set, so the 'x' in the first card shows as off.
    fake::SetFlags(plc, 610, "10x10001");
    fake::SetFlags(plc, 630, "01000011");
    goOnline();
    tick();
    const char* card1 = "10x10001";
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(form->panelFor(610 + i)->colour(), card1[i] == '1' ? kLime : kPaleGreen)
            << 610 + i;
    // Only seven characters are checked because flag 637 has no panel.
    const char* card3 = "0100001";
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(form->panelFor(630 + i)->colour(), card3[i] == '1' ? kLime : kPaleGreen)
            << 630 + i;
}

// When the first card's read fails, the second card is not read in that tick. Its panels keep the
// lime colour from the previous tick even though the PLC now holds zeros.
TEST_F(SimFormTest, FailedCard1ReadSkipsCard3ForThatTick) {
    plcHoldsStartPositions();
    fake::SetFlags(plc, 630, "1111111");
    goOnline();
    tick();
    ASSERT_EQ(form->panelFor(633)->colour(), kLime);

    fake::SetFlags(plc, 630, "0000000");
    plc.fail("RdIOF", 610, LINK_ERR_TIMEOUT);
    plc.clearCalls();
    tick();
    EXPECT_EQ(
        windowReads(),
        (std::vector<Call>{{"RdRTC", 620, 4, ""}, {"RdRTC", 600, 6, ""}, {"RdIOF", 610, 8, ""}}));
    for (int flag = 630; flag <= 636; ++flag)
        EXPECT_EQ(form->panelFor(flag)->colour(), kLime) << flag;
}

// Each click reads the flag and then writes its opposite. The second click reads the '1' the first
// click wrote, so it writes '0'. The panel colour changes only at the next tick.
TEST_F(SimFormTest, TwoClicksWithinOneTickToggleTwice) {
    plcHoldsStartPositions();
    plc.flags[612] = '0';
    goOnline();
    tick();
    ASSERT_EQ(form->panelFor(612)->colour(), kPaleGreen);
    plc.clearCalls();
    QTest::mouseClick(form->panelFor(612), Qt::LeftButton);
    QTest::mouseClick(form->panelFor(612), Qt::LeftButton);
    settle();
    EXPECT_EQ(plc.transfers(), (std::vector<Call>{{"RdIOF", 612, 1, ""},
                                                  {"WrOF", 612, 1, "1"},
                                                  {"RdIOF", 612, 1, ""},
                                                  {"WrOF", 612, 1, "0"}}));
    EXPECT_EQ(plc.flags[612], '0');
    plc.flags[612] = '1';
    EXPECT_EQ(form->panelFor(612)->colour(), kPaleGreen) << "the colour follows at the tick";
    tick();
    EXPECT_EQ(form->panelFor(612)->colour(), kLime);
}

TEST_F(SimFormTest, ToggleWritesTheOppositeOfWhatItRead) {
    const struct {
        char held;
        const char* written;
    } cases[] = {{'1', "0"}, {'0', "1"}, {'?', "1"}};
    goOnline();
    tick();
    for (const auto& c : cases) {
        plc.flags[636] = c.held;
        plc.clearCalls();
        form->SetFlag(636);
        settle();
        EXPECT_EQ(plc.callsOf("WrOF"), (std::vector<Call>{{"WrOF", 636, 1, c.written}}));
    }
}

// When the flag read fails, no write is made and the PLC keeps its '1'.
TEST_F(SimFormTest, FailedToggleReadWritesNothing) {
    plc.flags[615] = '1';
    plc.fail("RdIOF", 615, LINK_ERR_TIMEOUT);
    goOnline();
    tick();
    form->SetFlag(615);
    settle();
    EXPECT_TRUE(plc.callsOf("WrOF").empty());
    EXPECT_EQ(plc.flags[615], '1');
}

TEST_F(SimFormTest, NeverShownWindowKeepsReadingAndWritesNothing) {
    // The window reads with every tick from its creation, whether or not it is ever shown.
    EXPECT_FALSE(form->isVisible());
    plcHoldsStartPositions();
    plc.registers[622] = 65;
    fake::SetFlags(plc, 610, "1");
    goOnline();
    tick();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->TrackBarBFA->value(), 65);
    EXPECT_TRUE(registerWrites().empty());
    EXPECT_EQ(form->panelFor(610)->colour(), kLime);
    // Gone, it is read no more.
    form.reset();
    plc.clearCalls();
    tick();
    // Once the window is destroyed, no read of R620 is found, so the list of window reads is
    // empty.
    EXPECT_TRUE(windowReads().empty());
}

// The chart is a fixed frame: hours 0..23 with 24 ticks, and 0..100 degrees with four minor ticks.
// It has a titled but hidden right axis and three empty lines coloured red, blue and green, in the
// order named in the title.
TEST_F(SimFormTest, ChartIsAFixedFrameWithThreeEmptyLines) {
    TemperatureChart* chart = form->Chart1;
    EXPECT_EQ(chart->chart()->title(), "Temperature tanks: Reaction(red), H2O2(blue), FA(green)");
    EXPECT_FALSE(chart->chart()->legend()->isVisible());
    EXPECT_EQ(chart->bottomAxis()->min(), 0);
    EXPECT_EQ(chart->bottomAxis()->max(), 23);
    EXPECT_EQ(chart->bottomAxis()->tickCount(), 24);
    EXPECT_EQ(chart->bottomAxis()->titleText(), "Hour of day");
    EXPECT_EQ(chart->leftAxis()->min(), 0);
    EXPECT_EQ(chart->leftAxis()->max(), 100);
    EXPECT_EQ(chart->leftAxis()->minorTickCount(), 4);
    EXPECT_EQ(chart->leftAxis()->titleText(), "Degree C");
    EXPECT_FALSE(chart->topAxis()->isVisible());
    EXPECT_FALSE(chart->rightAxis()->isVisible());
    EXPECT_EQ(chart->rightAxis()->titleText(), "Content tanks (%)");
    const QLineSeries* series[] = {chart->Series1, chart->Series2, chart->Series3};
    const QColor colours[] = {QColor(0xFF, 0, 0), QColor(0, 0, 0xFF), QColor(0, 0x80, 0)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(series[i]->pen().color(), colours[i]);
        EXPECT_EQ(series[i]->count(), 0);
        EXPECT_FALSE(series[i]->pointsVisible());
    }
}

}  // namespace
