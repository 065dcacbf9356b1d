// The process picture: what each block of the poll tick shows, the design and offline
// looks, the user's decimal separator and the alarm light.
#include <gtest/gtest.h>

#include <QLocale>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <vector>

#include "config/DataDir.h"
#include "monitor/PictureDecode.h"
#include "monitor/PictureWidgets.h"
#include "monitor/ProcessPicture.h"

using picture::PictureAnimation;
using picture::PicturePanel;

namespace {

// What an element shows, as one comparable text: a label's text, "bar N", a panel's
// colour "#rrggbb" or "frame N".
QString Shown(const ProcessPicture& pic, const QString& name) {
    // The element is looked up by object name, and the casts are tried in this order, so the first
    // one that matches decides the text. A missing element or an unknown kind yields a text that
    // no expected value equals, with the name included, so the failure says which one.
    QObject* element = pic.findChild<QObject*>(name);
    if (!element) return "no element " + name;
    if (auto* bar = qobject_cast<QProgressBar*>(element))
        return QString("bar %1").arg(bar->value());
    if (auto* panel = qobject_cast<PicturePanel*>(element)) return panel->color().name();
    if (auto* anim = qobject_cast<PictureAnimation*>(element))
        return QString("frame %1").arg(anim->frame());
    if (auto* label = qobject_cast<QLabel*>(element)) return label->text();
    return "unknown kind " + name;
}

using Step = std::function<void(ProcessPicture&)>;

// A register block R100..R121 with one register set.
Step Values(int address, int32_t value) {
    // A zeroed block with one register set. The address is counted from R100, so Values(108, x)
    // sets index 8.
    return [=](ProcessPicture& pic) {
        // The empty initializer zeroes all 22, so only the named register carries a value in the
        // case.
        int32_t r[22] = {};
        r[address - 100] = value;
        pic.updateValues(r);
    };
}
// Each step passes its flag text to the picture unchanged, one character per flag.
Step Equipment(const char* f670) {
    return [=](ProcessPicture& pic) { pic.updateEquipment(f670); };
}
Step Switches(const char* f610) {
    return [=](ProcessPicture& pic) { pic.updateControlSwitches(f610); };
}
// sim says whether the simulated levels drive the water bar; the "simulation" case shows the
// switches still colour their panels.
Step Levels(const char* f620, bool sim) {
    return [=](ProcessPicture& pic) { pic.updateLevelSwitches(f620, sim); };
}
// The three levels in this order drive PrBarW, PrBarH2 and PrBarF2, as the simulation cases check.
Step Simulated(int32_t w, int32_t h2, int32_t f2) {
    return [=](ProcessPicture& pic) {
        int32_t r[3] = {w, h2, f2};
        pic.updateSimulatedLevels(r);
    };
}
Step HighHigh(const char* f630) {
    return [=](ProcessPicture& pic) { pic.updateHighHigh(f630); };
}
Step Status(const char* f100) {
    return [=](ProcessPicture& pic) { pic.updateStatus(f100); };
}

// The steps run in order on a new picture, then each element name is checked against the text
// Shown gives.
struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::pair<const char*, const char*>> expected;
};

// One '0' for each of the 22 flags, so nothing is set.
const char* kNoFlags22 = "0000000000000000000000";

class PictureTest : public ::testing::Test {
  protected:
    // The C locale makes the expected texts use "." for decimals. TearDown restores the system
    // locale so later tests see the user's settings.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(PictureTest, EachBlockDrivesItsElements) {
    // Worked rows: 999 tenths shows 99.9 but the bar takes the whole part, 99. A bar is held to 0
    // to 100, so 5000 tenths gives 100 and -35 gives 0. In the level and high-high strings, a '0'
    // goes with a red panel: "00000001" leaves Rtank_HHL green, since only the last character
    // counts. For equipment, a running pump shows frame 5 and a stopped one frame 6, an open valve
    // frame 2 and a shut one frame 3. In "10101", a '1' gives frame 17 and a '0' frame 18.
    const std::vector<Case> cases = {
        {"temperature tenths", {Values(100, 235)}, {{"L100", "23.5"}}},
        {"whole number without decimals", {Values(100, 240)}, {{"L100", "24"}}},
        {"storage pressure in hundredths", {Values(104, 235)}, {{"L104", "2.35"}}},
        {"redox undivided", {Values(106, 235)}, {{"L106", "235"}}},
        {"negative redox is signed", {Values(106, -250)}, {{"L106", "-250"}}},
        {"large flow has no thousands separator", {Values(108, 1234567)}, {{"L108", "1234567"}}},
        {"full storage tank", {Values(110, 1000)}, {{"L110", "100"}, {"PrBarH", "bar 100"}}},
        {"bar drops the remainder", {Values(110, 999)}, {{"L110", "99.9"}, {"PrBarH", "bar 99"}}},
        {"bar above range is clamped", {Values(111, 5000)}, {{"PrBarF", "bar 100"}}},
        {"bar below range is clamped", {Values(111, -35)}, {{"L111", "-3.5"}, {"PrBarF", "bar 0"}}},
        {"water tank both switches tripped",
         {Levels("11001111", false)},
         {{"PrBarW", "bar 95"}, {"Wtank_HL", "#ff0000"}, {"Wtank_LL", "#ff0000"}}},
        {"low switch only",
         {Levels("11101011", false)},
         {{"PrBarW", "bar 10"},
          {"Wtank_HL", "#c0dcc0"},
          {"PrBarH2", "bar 10"},
          {"BHTank_LL", "#ff0000"},
          {"PrBarF2", "bar 50"}}},
        {"reaction tank switches",
         {Levels("01111111", false)},
         {{"Rtank_HL", "#ff0000"}, {"Rtank_LL", "#c0dcc0"}, {"PrBarW", "bar 50"}}},
        {"simulation: R620 drives the water bar, switches still colour the panels",
         {Simulated(40, 70, 20), Levels("11001111", true)},
         {{"PrBarW", "bar 40"},
          {"PrBarH2", "bar 70"},
          {"PrBarF2", "bar 20"},
          {"Wtank_HL", "#ff0000"},
          {"Wtank_LL", "#ff0000"}}},
        {"simulated levels outside the range are clamped",
         {Simulated(250, -5, 100)},
         {{"PrBarW", "bar 100"}, {"PrBarH2", "bar 0"}, {"PrBarF2", "bar 100"}}},
        {"high-high from F637 only",
         {HighHigh("00000000")},
         {{"Rtank_HHL", "#ff0000"}, {"Rtank_HL", "button face"}}},
        {"high-high not tripped", {HighHigh("00000001")}, {{"Rtank_HHL", "#c0dcc0"}}},
        {"one flag runs both dosing pumps",
         {Equipment("0000100000000000000000")},
         {{"AnimPompH2", "frame 5"}, {"AnimPompF2", "frame 5"}, {"AnimPompW", "frame 6"}}},
        {"F675 alone runs no dosing pump",
         {Equipment("0000010000000000000000")},
         {{"AnimPompF2", "frame 6"}}},
        {"equipment on",
         {Equipment("1111100000000011011100")},
         {{"Heater", "#ff0000"},
          {"Agitator", "#00ff00"},
          {"Cooler", "#00ff00"},
          {"AnimPompW", "frame 5"},
          {"AnimPompH1", "frame 5"},
          {"AnimPompF1", "frame 5"},
          {"Rinse", "frame 2"},
          {"AnimKlep2", "frame 2"},
          {"AnimKlep1", "frame 2"}}},
        // One flag at a time, so that two swapped pumps or valves cannot go unnoticed.
        {"water pump alone",
         {Equipment("0100000000000000000000")},
         {{"AnimPompW", "frame 5"},
          {"AnimPompH1", "frame 6"},
          {"AnimPompF1", "frame 6"},
          {"AnimPompH2", "frame 6"}}},
        {"H2O2 transfer pump alone",
         {Equipment("0010000000000000000000")},
         {{"AnimPompH1", "frame 5"},
          {"AnimPompW", "frame 6"},
          {"AnimPompF1", "frame 6"},
          {"AnimPompF2", "frame 6"}}},
        {"FA transfer pump alone",
         {Equipment("0001000000000000000000")},
         {{"AnimPompF1", "frame 5"},
          {"AnimPompW", "frame 6"},
          {"AnimPompH1", "frame 6"},
          {"AnimPompH2", "frame 6"}}},
        {"rinse valve alone",
         {Equipment("0000000000000000010000")},
         {{"Rinse", "frame 2"}, {"AnimKlep2", "frame 3"}, {"AnimKlep1", "frame 3"}}},
        {"valve 2 alone",
         {Equipment("0000000000000000001000")},
         {{"AnimKlep2", "frame 2"}, {"Rinse", "frame 3"}, {"AnimKlep1", "frame 3"}}},
        {"valve 1 alone",
         {Equipment("0000000000000000000100")},
         {{"AnimKlep1", "frame 2"}, {"Rinse", "frame 3"}, {"AnimKlep2", "frame 3"}}},
        {"equipment off",
         {Equipment(kNoFlags22)},
         {{"Heater", "#800000"},
          {"Agitator", "#008000"},
          {"Cooler", "#008000"},
          {"Rinse", "frame 3"},
          {"AnimKlep1", "frame 3"}}},
        {"only a '1' sets a flag",
         {Equipment("x000000000000020000000")},
         {{"Heater", "#800000"}, {"Agitator", "#008000"}}},
        {"control switches",
         {Switches("10101")},
         {{"AnimProces", "frame 17"},
          {"AnimTrP", "frame 18"},
          {"AnimDPm", "frame 17"},
          {"AnimDPa", "frame 18"}}},
        {"rinse water outranks running",
         {Status("0101000000000000000000")},
         {{"Label2Status", "Rinse water"}}},
        {"status kept when F100..F104 are clear",
         {Status("0101000000000000000000"), Status(kNoFlags22)},
         {{"Label2Status", "Rinse water"}}},
        {"manual dosing outranks off",
         {Status("1010000000000000000000")},
         {{"Label2Status", "Dosing pumps runs manual"}}},
        {"off outranks dosing off", {Status("1000100000000000000000")}, {{"Label2Status", "OFF"}}},
        {"dosing off", {Status("0000100000000000000000")}, {{"Label2Status", "Dosing pumps OFF"}}},
        {"alarm set",
         {Status("0000010000000000000001")},
         {{"P105", "#ff0000"}, {"P121", "#ff0000"}}},
        {"alarm clear is plain green",
         {Status(kNoFlags22)},
         {{"P105", "#008000"}, {"P106", "#c0dcc0"}, {"P121", "#c0dcc0"}}},
    };
    // Each case gets a new picture, so nothing carries over. Cases that depend on an earlier tick,
    // such as "status kept", list both steps.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessPicture pic;
        for (const Step& step : c.steps) step(pic);
        for (const auto& [name, value] : c.expected) {
            // Level switch panels start in the desktop's button face colour.
            const QString want = QString(value) == "button face"
                                     ? QPalette().color(QPalette::Button).name()
                                     : QString(value);
            // Compared as std::string, so gtest prints both texts when they differ.
            EXPECT_EQ(Shown(pic, name).toStdString(), want.toStdString()) << name;
        }
    }
}

// The design look needs no tick, only the loaded clip: dashes, bars at 15, frame 1, grey panels
// and the placeholder status. After one full online tick, showOfflineLook must override everything
// that tick set.
TEST_F(PictureTest, DesignLookThenOfflineLook) {
    ProcessPicture pic;
    ASSERT_TRUE(pic.loadClip(config::ClipPath(config::DefaultCommonDir())));
    for (const auto& entry : picture::kValueLabels) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(Shown(pic, entry.name), "----");
    }
    for (const auto& bar : picture::kBars) EXPECT_EQ(Shown(pic, bar.name), "bar 15");
    for (const auto& anim : picture::kAnims) EXPECT_EQ(Shown(pic, anim.name), "frame 1");
    for (const auto& e : picture::kEquipment) EXPECT_EQ(Shown(pic, e.name), "#808080");
    for (const auto& i : picture::kIndicators) EXPECT_EQ(Shown(pic, i.name), "#c0c0c0");
    EXPECT_EQ(pic.levelSwitch(picture::kWtankHL)->color(), QPalette().color(QPalette::Button));
    EXPECT_EQ(Shown(pic, "Label2Status"), "Status skid");

    // An online tick, then the channel closes.
    int32_t r100[22] = {283, 184, 191, 45, 235, 198, -250, 310, 42, 655, 734, 412};
    // The partial initializer leaves R112 to R121 at zero.
    pic.updateValues(r100);
    pic.updateEquipment("1111111111111111111111");
    pic.updateControlSwitches("11111");
    pic.updateLevelSwitches("00000000", false);
    pic.updateHighHigh("00000000");
    pic.updateStatus("1111111111111111111111");
    // Every flag was set just before, so whatever the checks below find must come from the offline
    // look.
    pic.showOfflineLook();

    for (const auto& entry : picture::kValueLabels) EXPECT_EQ(Shown(pic, entry.name), "----");
    EXPECT_EQ(Shown(pic, "Label2Status"), "");
    for (const auto& bar : picture::kBars) EXPECT_EQ(Shown(pic, bar.name), "bar 0");
    for (const auto& s : picture::kLevelSwitches) EXPECT_EQ(Shown(pic, s.name), "#808080");
    for (const auto& e : picture::kEquipment) EXPECT_EQ(Shown(pic, e.name), "#808080");
    for (const auto& i : picture::kIndicators) EXPECT_EQ(Shown(pic, i.name), "#c0c0c0");
    for (const char* valve : {"Rinse", "AnimKlep1", "AnimKlep2"})
        EXPECT_EQ(Shown(pic, valve), "frame 1");
    for (const char* pump : {"AnimPompW", "AnimPompH1", "AnimPompH2", "AnimPompF1", "AnimPompF2"})
        EXPECT_EQ(Shown(pic, pump), "frame 4");
    for (const char* sw : {"AnimProces", "AnimTrP", "AnimDPm", "AnimDPa"})
        EXPECT_EQ(Shown(pic, sw), "frame 16");

    // Back online with no status flag set: the label stays empty.
    pic.updateStatus(kNoFlags22);
    // An all-clear status keeps the text that was there, and that text is the empty one the
    // offline look left.
    EXPECT_EQ(Shown(pic, "Label2Status"), "");
}

// Each value label's right edge, which is geometry().right() + 1, sits at its entry's left plus
// kValueRightEdge, before and after a wide number.
TEST_F(PictureTest, ValueTextsGrowLeftFromAFixedRightEdge) {
    ProcessPicture pic;
    for (int i = 0; i < picture::kValueLabelCount; ++i) {
        const auto& entry = picture::kValueLabels[i];
        QLabel* label = pic.valueLabel(i);
        EXPECT_EQ(label->geometry().right() + 1, entry.left + picture::kValueRightEdge)
            << entry.name;
    }
    int32_t r100[22] = {};
    // Index 7 is R107, whose label's left is 541.
    r100[7] = -1500;
    pic.updateValues(r100);
    QLabel* l107 = pic.valueLabel(7);
    EXPECT_EQ(l107->text(), "-1500");
    EXPECT_EQ(l107->geometry().right() + 1, 541 + picture::kValueRightEdge);
    // The longer text moved the label's x left of 541 while its right edge stayed put.
    EXPECT_LT(l107->x(), 541);
    EXPECT_EQ(l107->toolTip(), "Redox treated (-1500 - 1500)");
    // The tooltip is compared with its doubled and trailing spaces exactly as the picture has
    // them.
    EXPECT_EQ(pic.valueLabel(0)->toolTip(), "Water temperature in  reaction tank  ");
    EXPECT_EQ(pic.findChild<QLabel*>("L100Unit")->toolTip(),
              "Water temperature in  reaction tank  ");
    EXPECT_EQ(pic.findChild<QLabel*>("L100Unit")->text(), QString::fromUtf8("\u00b0C"));
    EXPECT_TRUE(pic.valueLabel(6)->toolTip().isEmpty());  // L106 has none
}

// FormatRegister divides by the divisor and uses the locale's decimal sign with no group
// separator. For example, 12345678 / 10 in Dutch gives "1234567,8", and INT32_MIN with divisor 1
// is printed in full.
TEST_F(PictureTest, NumbersUseTheUsersDecimalSeparator) {
    struct Row {
        QLocale locale;
        int32_t raw;
        int divisor;
        const char* text;
    };
    const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const Row& row :
         {Row{dutch, 283, 10, "28,3"}, Row{dutch, 235, 100, "2,35"},
          Row{dutch, 12345678, 10, "1234567,8"}, Row{dutch, -250, 1, "-250"},
          Row{english, 12345678, 10, "1234567.8"}, Row{english, INT32_MIN, 1, "-2147483648"}}) {
        EXPECT_EQ(picture::FormatRegister(row.raw, row.divisor, row.locale), row.text);
    }
    // Set before the picture is built, so updateValues formats with the Dutch comma. TearDown puts
    // the system locale back.
    QLocale::setDefault(dutch);
    ProcessPicture pic;
    int32_t r100[22] = {283};
    pic.updateValues(r100);
    EXPECT_EQ(pic.valueLabel(0)->text(), "28,3");
}

// The light sits at 208, 24 and is 49 x 17. Each of the three buttons gives one press and one
// release, so each spy counts 3.
TEST_F(PictureTest, AlarmLightPressesAndReleasesOnAnyButton) {
    ProcessPicture pic;
    QSignalSpy pressed(&pic, &ProcessPicture::alarmPressed);
    QSignalSpy released(&pic, &ProcessPicture::alarmReleased);
    QWidget* light = pic.alarmLight();
    EXPECT_EQ(light->geometry(), QRect(208, 24, 49, 17));
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        QTest::mousePress(light, button);
        QTest::mouseRelease(light, button);
    }
    EXPECT_EQ(pressed.count(), 3);
    EXPECT_EQ(released.count(), 3);
}

}  // namespace
