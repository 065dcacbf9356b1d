// The main window's poll against the built-in skid, through the real library and driver:
// what the skid's PLC holds at each address must show on the element that stands for it.
// The addresses below are written out as the skid's PLC program fixes them, on purpose:
// they check the station's map, so a map that moved an address fails here.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTimer>

#include "monitor/Hoofd.h"
#include "monitor/PictureWidgets.h"
#include "plc/PlcSession.h"
#include "plc/SimulatedSkidDriver.h"
#include "tests/support/SessionDriver.h"
#include "tests/support/TestEnvironment.h"

namespace {

struct FlagElement {
    int flag;
    std::string element;
    // The element's look with the flag set and cleared: a panel colour or a frame.
    QColor setColour, clearColour;
    int setFrame = 0, clearFrame = 0;
};

const QColor kRed(0xFF, 0, 0), kMaroon(0x80, 0, 0), kLime(0, 0xFF, 0), kGreen(0, 0x80, 0),
    kMoneyGreen(0xC0, 0xDC, 0xC0);

FlagElement Panel(int flag, std::string element, QColor set, QColor clear) {
    return {flag, element, set, clear};
}
FlagElement Anim(int flag, std::string element, int set, int clear) {
    return {flag, element, {}, {}, set, clear};
}

// Every flag-driven element of the picture, by block.
const std::vector<FlagElement> kEquipment = {
    Panel(670, "Heater", kRed, kMaroon),
    Panel(684, "Agitator", kLime, kGreen),
    Panel(685, "Cooler", kLime, kGreen),
    Anim(671, "AnimPompW", 5, 6),
    Anim(672, "AnimPompH1", 5, 6),
    Anim(673, "AnimPompF1", 5, 6),
    Anim(674, "AnimPompH2", 5, 6),
    Anim(674, "AnimPompF2", 5, 6),
    Anim(687, "Rinse", 2, 3),
    Anim(688, "AnimKlep2", 2, 3),
    Anim(689, "AnimKlep1", 2, 3),
};
const std::vector<FlagElement> kControlSwitches = {
    Anim(610, "AnimProces", 17, 18),
    Anim(611, "AnimTrP", 17, 18),
    Anim(612, "AnimDPm", 17, 18),
    Anim(613, "AnimDPa", 17, 18),
};
// Level switches are tripped on "0": set here means the flag holds "0".
const std::vector<FlagElement> kLevelSwitches = {
    Panel(620, "Rtank_HL", kRed, kMoneyGreen),  Panel(621, "Rtank_LL", kRed, kMoneyGreen),
    Panel(622, "Wtank_HL", kRed, kMoneyGreen),  Panel(623, "Wtank_LL", kRed, kMoneyGreen),
    Panel(624, "BHTank_HL", kRed, kMoneyGreen), Panel(625, "BHTank_LL", kRed, kMoneyGreen),
    Panel(626, "BFTank_HL", kRed, kMoneyGreen), Panel(627, "BFTank_LL", kRed, kMoneyGreen),
    Panel(637, "Rtank_HHL", kRed, kMoneyGreen),
};
std::vector<FlagElement> Indicators() {
    std::vector<FlagElement> out = {Panel(105, "P105", kRed, kGreen)};
    for (int flag = 106; flag <= 121; ++flag) {
        std::string name = "P";
        name += std::to_string(flag);
        out.push_back({flag, name, kRed, kMoneyGreen});
    }
    return out;
}

class SkidPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testenv::ClearConfig();
        QLocale::setDefault(QLocale::c());
        // The skid's program is stopped, so the PLC's memory holds what the test puts there.
        skid().stop();
        skid().memory().setFlag(600, false);
        session = testenv::ManualSession();
        form = std::make_unique<THoofdForm>(*session);
    }
    void TearDown() override {
        form->Offline1Click();
        form.reset();
        session.reset();
        skid().memory().setFlag(600, false);
        skid().run();
    }

    static softplc::SoftPlc& skid() { return plc::BuiltInSkid(); }

    void connectAndTick() {
        form->Online1Click();
        testenv::Settle(*session);
        ASSERT_TRUE(session->isOnline());
        tick();
    }
    void tick() { testenv::Tick(*session); }
    template <typename W>
    W* element(const std::string& name) {
        W* w = form->findChild<W*>(QString::fromStdString(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Each element of a block in turn: only its own flag raised, every other element of the
    // block must show its cleared look.
    void checkBlock(const std::vector<FlagElement>& block, bool trippedOnZero) {
        auto write = [&](int flag, bool on) {
            skid().memory().setFlag(flag, trippedOnZero ? !on : on);
        };
        for (const FlagElement& raised : block) {
            for (const FlagElement& e : block) write(e.flag, false);
            write(raised.flag, true);
            tick();
            for (const FlagElement& e : block) {
                const bool on = e.flag == raised.flag;
                if (e.setFrame) {
                    auto* anim = element<picture::PictureAnimation>(e.element);
                    ASSERT_NE(anim, nullptr);
                    EXPECT_EQ(anim->frame(), on ? e.setFrame : e.clearFrame)
                        << e.element << " with only F" << raised.flag << " raised";
                } else {
                    auto* panel = element<picture::PicturePanel>(e.element);
                    ASSERT_NE(panel, nullptr);
                    EXPECT_EQ(panel->color(), on ? e.setColour : e.clearColour)
                        << e.element << " with only F" << raised.flag << " raised";
                }
            }
        }
    }

    std::unique_ptr<plc::PlcSession> session;
    std::unique_ptr<THoofdForm> form;
};

TEST_F(SkidPictureTest, EveryValueLabelAndStorageBarShowsItsRegister) {
    // R100..R117 each hold a value of their own; the labels show them with their scales.
    for (int i = 0; i < 22; ++i) skid().memory().reg(100 + i) = 101 + 10 * i;
    connectAndTick();
    const int divisor[18] = {10, 10, 10, 10, 100, 100, 1, 1, 1, 10, 10, 10, 1, 1, 10, 10, 10, 10};
    for (int i = 0; i < 18; ++i) {
        const QString name = QString("L%1").arg(100 + i);
        auto* label = form->findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name.toStdString();
        const double value = static_cast<double>(101 + 10 * i) / divisor[i];
        EXPECT_EQ(label->text(), QLocale::c().toString(value, 'g', 15)) << name.toStdString();
    }
    // R110 = 201, R111 = 211: the storage tank bars take the tenths' integer quotient.
    EXPECT_EQ(element<QProgressBar>("PrBarH")->value(), 20);
    EXPECT_EQ(element<QProgressBar>("PrBarF")->value(), 21);
}

TEST_F(SkidPictureTest, EachEquipmentControlAndLevelSwitchFollowsItsOwnFlag) {
    connectAndTick();
    checkBlock(kEquipment, false);
    checkBlock(kControlSwitches, false);
    checkBlock(kLevelSwitches, true);
}

// The status words of F100..F104 are not checked here: with its program stopped the skid
// is shown as "PLC stopped" in their place. The picture's own tests decode them.
TEST_F(SkidPictureTest, EachAlarmIndicatorFollowsItsOwnFlag) {
    connectAndTick();
    checkBlock(Indicators(), false);
}

TEST_F(SkidPictureTest, LevelBarsFollowTheSwitchesOrInSimulationTheSimulatedLevels) {
    // Water tank high tripped, H2O2 buffer low tripped, FA buffer neither.
    for (int f = 620; f <= 627; ++f) skid().memory().setFlag(f, true);
    skid().memory().setFlag(622, false);
    skid().memory().setFlag(625, false);
    connectAndTick();
    EXPECT_EQ(element<QProgressBar>("PrBarW")->value(), 95);
    EXPECT_EQ(element<QProgressBar>("PrBarH2")->value(), 10);
    EXPECT_EQ(element<QProgressBar>("PrBarF2")->value(), 50);
    form->Offline1Click();
    tick();

    // In simulation mode the three bars show R620..R622.
    skid().memory().setFlag(600, true);
    skid().memory().reg(620) = 11;
    skid().memory().reg(621) = 22;
    skid().memory().reg(622) = 33;
    connectAndTick();
    ASSERT_TRUE(form->simActive());
    EXPECT_EQ(element<QProgressBar>("PrBarW")->value(), 11);
    EXPECT_EQ(element<QProgressBar>("PrBarH2")->value(), 22);
    EXPECT_EQ(element<QProgressBar>("PrBarF2")->value(), 33);
}

TEST_F(SkidPictureTest, TheSkidNumberComesFromR10) {
    skid().memory().reg(10) = 70000;
    form->Online1Click();
    testenv::Settle(*session);
    EXPECT_EQ(form->windowTitle(), "Connection with Skid:4464");
    skid().memory().reg(10) = 6;
}

}  // namespace
