// What a screen reader and UI automation find in every window of the station: names,
// roles, states and values, the events that follow the poll tick, and the keyboard's way
// to the alarm reset, the click panels and the menu commands.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <memory>
#include <set>

#include "app/Station.h"
#include "config/Accessible.h"
#include "config/DisplaySize.h"
#include "config/KeyHold.h"
#include "info/Info.h"
#include "info/InfoRes.h"
#include "monitor/Hoofd.h"
#include "monitor/PictureAccess.h"
#include "monitor/PictureDecode.h"
#include "monitor/ProcessPicture.h"
#include "monitor/Tabel.h"
#include "monitor/ViewMenu.h"
#include "plc/PlcSession.h"
#include "records/JournalWindow.h"
#include "records/RecordStatus.h"
#include "records/TrendsWindow.h"
#include "settings/Instellingen.h"
#include "simulation/ClickPanel.h"
#include "simulation/Sim.h"
#include "simulation/SimText.h"
#include "tests/support/FakePlc.h"
#include "tests/support/SessionDriver.h"
#include "tests/support/TestEnvironment.h"

namespace {

using fake::Call;

// ---- Walking the tree ------------------------------------------------------------------

void Walk(QAccessibleInterface* iface, const std::function<void(QAccessibleInterface*)>& visit,
          int depth = 0) {
    if (!iface || !iface->isValid() || depth > 40) return;
    visit(iface);
    for (int i = 0; i < iface->childCount(); ++i) Walk(iface->child(i), visit, depth + 1);
}

bool Interactive(QAccessibleInterface* a) {
    // A container that passes its focus on (a page control to its tabs) is not itself
    // the element the keyboard works.
    if (auto* w = qobject_cast<QWidget*>(a->object()); w && w->focusProxy()) return false;
    static const std::set<QAccessible::Role> roles = {
        QAccessible::Button,   QAccessible::CheckBox,    QAccessible::RadioButton,
        QAccessible::Slider,   QAccessible::SpinBox,     QAccessible::ComboBox,
        QAccessible::PageTab,  QAccessible::ProgressBar, QAccessible::ButtonMenu,
        QAccessible::MenuItem, QAccessible::EditableText};
    return roles.count(a->role()) > 0 || a->state().focusable;
}

bool Live(QAccessibleInterface* a) {
    return dynamic_cast<a11y::Described*>(a->object()) != nullptr;
}

QString Describe(QAccessibleInterface* a) {
    const QObject* o = a->object();
    return QString("%1 '%2' (%3, role 0x%4)")
        .arg(o ? o->metaObject()->className() : "?", o ? o->objectName() : QString(),
             a->text(QAccessible::Name))
        .arg(int(a->role()), 0, 16);
}

// Every interactive or live element of the window without a name, a fitting role or its
// state; the window itself must be announced as a window or dialog with its title.
QStringList FindingList(QWidget* window) {
    QStringList found;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    if (!root) return {"no interface for the window"};
    if (root->role() != QAccessible::Window && root->role() != QAccessible::Dialog)
        found << "window role: " + Describe(root);
    if (root->text(QAccessible::Name).trimmed().isEmpty()) found << "window name";
    Walk(root, [&](QAccessibleInterface* a) {
        if (a == root) return;
        const bool live = Live(a);
        if (!Interactive(a) && !live) return;
        if (a->text(QAccessible::Name).trimmed().isEmpty()) found << "no name: " + Describe(a);
        if (a->role() == QAccessible::Client || a->role() == QAccessible::NoRole)
            found << "no role: " + Describe(a) + " in " +
                         (a->parent() ? Describe(a->parent()) : QString());
        if (live && a->text(QAccessible::Value).isEmpty()) found << "no state: " + Describe(a);
        if (QAccessibleValueInterface* v = a->valueInterface()) {
            if (v->minimumValue().toDouble() >= v->maximumValue().toDouble())
                found << "no range: " + Describe(a);
            const double value = v->currentValue().toDouble();
            if (value < v->minimumValue().toDouble() || value > v->maximumValue().toDouble())
                found << "value outside range: " + Describe(a);
        }
    });
    return found;
}

std::string Findings(QWidget* window) {
    return FindingList(window).join('\n').toStdString();
}

QAccessibleInterface* Iface(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// ---- Events ----------------------------------------------------------------------------

struct Event {
    QString object;
    // NameChanged: the name now (it carries the value); StateChanged: "checked" or
    // "pressed"; ObjectShow: "shown".
    QString value;
    bool operator==(const Event&) const = default;
};
void PrintTo(const Event& e, std::ostream* os) {
    *os << e.object.toStdString() << ": " << e.value.toStdString();
}
std::vector<Event>* gEvents = nullptr;

void RecordEvent(QAccessibleEvent* event) {
    if (!gEvents || !event->object()) return;
    const QString name = event->object()->objectName();
    if (event->type() == QAccessible::ValueChanged) {
        gEvents->push_back(
            {name, static_cast<QAccessibleValueChangeEvent*>(event)->value().toString()});
    } else if (event->type() == QAccessible::NameChanged) {
        gEvents->push_back({name, event->accessibleInterface()->text(QAccessible::Name)});
    } else if (event->type() == QAccessible::ObjectShow) {
        gEvents->push_back({name, "shown"});
    } else if (event->type() == QAccessible::StateChanged) {
        const QAccessible::State s =
            static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
        if (s.checked) gEvents->push_back({name, "checked"});
        if (s.pressed) gEvents->push_back({name, "pressed"});
    }
}

// Collects the accessibility events sent while it lives.
struct EventLog {
    EventLog() {
        gEvents = &events;
        a11y::SetEventObserver(RecordEvent);
    }
    ~EventLog() {
        a11y::SetEventObserver(nullptr);
        gEvents = nullptr;
    }
    // The events about one element.
    std::vector<Event> of(const QString& name) const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.object == name) out.push_back(e);
        return out;
    }
    std::vector<Event> events;
};

void SendKey(QWidget* widget, QEvent::Type type, bool autoRepeat = false) {
    QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, " ", autoRepeat);
    QApplication::sendEvent(widget, &event);
}

// Waits for a condition that follows the key's release: a release is believed once no
// press followed it for a moment.
bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
    return QTest::qWaitFor(done, ms);
}

class AccessibilityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testenv::ClearConfig();
        InitEventTexts();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        testenv::TakeShownMessages();
    }
    void TearDown() override { station.reset(); }
    Station& make() {
        station = std::make_unique<Station>(testenv::ManualOptions());  // ticks by hand
        return *station;
    }
    // Waits for what the windows asked of the PLC session.
    void settle() { testenv::Settle(*station->Session); }
    void tick() { testenv::Tick(*station->Session); }

    fake::FakePlc plc;
    std::unique_ptr<Station> station;
};

// ---- The tree of every window ----------------------------------------------------------

TEST_F(AccessibilityTest, EveryElementOfEveryWindowHasNameRoleAndState) {
    Station& s = make();
    QWidget* windows[] = {s.HoofdForm.get(), s.InstelForm.get(), s.InfoForm.get(),
                          s.InfoResForm.get(), s.SimForm.get()};
    for (QWidget* window : windows) {
        SCOPED_TRACE(window->metaObject()->className());
        EXPECT_EQ(Findings(window), "");
    }
    // Connected, with the toolbar and the picture in their online look.
    plc.flags[600] = '1';
    s.HoofdForm->Online1Click();
    settle();
    tick();
    EXPECT_EQ(Findings(s.HoofdForm.get()), "");
}

TEST_F(AccessibilityTest, ToolbarButtonsAreNamedByTheirHoverTexts) {
    THoofdForm& f = *make().HoofdForm;
    auto* bar = f.findChild<QToolBar*>("ToolBar1");
    ASSERT_NE(bar, nullptr);
    const struct {
        QAction* action;
        const char* name;
        const char* hover;
    } cases[] = {
        {f.SBCon, "Connection skid (connect)", "Connection skid"},
        {f.SBdiscon, "Connection skid (disconnect)", "Connection skid"},
        {f.SBVerbOpties, "Connections settings", "Connections settings"},
        {f.SBInstel, "Settings skid", "Settings skid"},
        {f.SBSim, "Simulation window", ""},
        {f.SimulatieUit, "Simulatie inschakelen", "Simulatie inschakelen"},
        {f.SimulatieAan, "Simulatie uitschakelen", "Simulatie uitschakelen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* a = Iface(bar->widgetForAction(c.action));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), c.name);
        EXPECT_EQ(a->role(), QAccessible::Button);
        EXPECT_EQ(bar->widgetForAction(c.action)->toolTip(), c.hover);  // as before
    }
    // The toolbar's overflow button (a checkable tool button, hidden while all fit).
    QWidget* more = bar->findChild<QWidget*>("qt_toolbar_ext_button");
    ASSERT_NE(more, nullptr);
    EXPECT_FALSE(more->isVisible());
    EXPECT_EQ(Iface(more)->text(QAccessible::Name), "More toolbar buttons");
}

TEST_F(AccessibilityTest, SpinBoxesReportTheirRange) {
    Station& s = make();
    int boxes = 0;
    Walk(Iface(s.InstelForm.get()), [&](QAccessibleInterface* a) {
        if (a->role() != QAccessible::SpinBox || !a->valueInterface()) return;
        ++boxes;
        if (a->object()->objectName() == "E207") {
            EXPECT_EQ(a->valueInterface()->minimumValue().toInt(), 10);
            EXPECT_EQ(a->valueInterface()->maximumValue().toInt(), 1000);
        }
    });
    EXPECT_GE(boxes, 21);
}

// ---- The picture in words --------------------------------------------------------------

TEST(PictureStateText, ColoursAndFramesInWords) {
    using namespace picture;
    EXPECT_EQ(IndicatorState(1, kRed), (ElementState{"alarm", true}));
    EXPECT_EQ(IndicatorState(1, kMoneyGreen), (ElementState{"no alarm", false}));
    EXPECT_EQ(IndicatorState(1, kGreen).text, kOfflineState);  // green is P105's only
    EXPECT_EQ(IndicatorState(0, kGreen), (ElementState{"no alarm", false}));
    EXPECT_EQ(IndicatorState(0, kSilver).text, kOfflineState);
    EXPECT_EQ(LevelSwitchState(kRed), (ElementState{"tripped", true}));
    EXPECT_EQ(LevelSwitchState(kMoneyGreen), (ElementState{"not tripped", false}));
    EXPECT_EQ(LevelSwitchState(kGray).text, kOfflineState);
    EXPECT_EQ(EquipmentState(kHeater, kRed), (ElementState{"on", true}));
    EXPECT_EQ(EquipmentState(kHeater, kMaroon), (ElementState{"off", false}));
    EXPECT_EQ(EquipmentState(kCooler, kLime), (ElementState{"on", true}));
    EXPECT_EQ(EquipmentState(kAgitator, kGreen), (ElementState{"off", false}));
    EXPECT_EQ(EquipmentState(kAgitator, kRed).text, kOfflineState);
    EXPECT_EQ(AnimationState(kPompF2, kPumpRunning), (ElementState{"running", true}));
    EXPECT_EQ(AnimationState(kPompW, kPumpStopped), (ElementState{"stopped", false}));
    EXPECT_EQ(AnimationState(kRinse, kValveOpen), (ElementState{"open", true}));
    EXPECT_EQ(AnimationState(kKlep2, kValveClosed), (ElementState{"closed", false}));
    EXPECT_EQ(AnimationState(kProces, kSwitchOn), (ElementState{"on", true}));
    EXPECT_EQ(AnimationState(kDPa, kSwitchOff), (ElementState{"off", false}));
    EXPECT_EQ(AnimationState(kKlep1, kPumpRunning).text, kOfflineState);  // a pump's frame
    EXPECT_EQ(AnimationState(kPompH1, 1).text, kOfflineState);
    EXPECT_EQ(ValueState("23.5", "\u00b0C"), "23.5 \u00b0C");
    EXPECT_EQ(ValueState("----", "mL"), "no value");
}

std::string Flags(int count, std::initializer_list<std::pair<int, char>> set, char rest = '0') {
    std::string s(size_t(count), rest);
    for (auto [i, c] : set) s[size_t(i)] = c;
    return s;
}

TEST(PictureEvents, EachTickChangeIsAnnouncedOnce) {
    ProcessPicture picture;
    picture.show();
    picture.showOfflineLook();
    EventLog log;

    // What the bus hears is the name, which carries the state ("spoken").
    const struct {
        const char* name;
        std::function<void()> tick;
        const char* value;
        const char* spoken;
        bool checkedChanges;
    } cases[] = {
        {"P106",
         [&] {
             picture.updateStatus(Flags(22, {{6, '1'}}).c_str());
         },
         "alarm", "Liquid leak: alarm", true},
        // The alarm light is a push button: pressed is its state, not checked.
        {"P105",
         [&] {
             picture.updateStatus(Flags(22, {{5, '1'}, {6, '1'}}).c_str());
         },
         "alarm", "ALARM: alarm", false},
        {"P106", [&] { picture.updateStatus(Flags(22, {}).c_str()); }, "no alarm",
         "Liquid leak: no alarm", true},
        {"Heater",
         [&] {
             picture.updateEquipment(Flags(22, {{0, '1'}}).c_str());
         },
         "on", "Heater: on", true},
        {"AnimPompW",
         [&] {
             picture.updateEquipment(Flags(22, {{1, '1'}}).c_str());
         },
         "running", "Water pump: running", true},
        {"Rinse",
         [&] {
             picture.updateEquipment(Flags(22, {{17, '1'}}).c_str());
         },
         "open", "Rinse water valve: open", true},
        {"AnimProces", [&] { picture.updateControlSwitches("10000"); }, "on",
         "Control switch Proces: on", true},
        {"AnimTrP", [&] { picture.updateControlSwitches("11000"); }, "on",
         "Control switch Transfer pumps: on", true},
        {"Wtank_HL",
         [&] {
             picture.updateLevelSwitches(Flags(8, {{2, '0'}}, '1').c_str(), false);
         },
         "tripped", "Water tank high level switch: tripped", true},
        {"Rtank_HHL",
         [&] {
             picture.updateHighHigh(Flags(8, {{7, '0'}}, '1').c_str());
         },
         "tripped", "Reaction tank high-high level switch: tripped", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        log.events.clear();
        c.tick();
        std::vector<Event> expected = {{c.name, c.spoken}};
        if (c.checkedChanges) expected.push_back({c.name, "checked"});
        EXPECT_EQ(log.of(c.name), expected);
        EXPECT_EQ(Iface(picture.findChild<QWidget*>(c.name))->text(QAccessible::Value), c.value);
        // The same block again changes nothing and says nothing.
        log.events.clear();
        c.tick();
        EXPECT_TRUE(log.of(c.name).empty());
    }

    int32_t r100[22] = {};
    r100[0] = 235;   // L100, 23.5 °C
    r100[10] = 999;  // L110 and the H2O2 storage tank bar
    log.events.clear();
    picture.updateValues(r100);
    EXPECT_EQ(log.of("L100"),
              (std::vector<Event>{{"L100", "Water temperature in reaction tank: 23.5 \u00b0C"}}));
    QAccessibleInterface* bar = Iface(picture.bar(picture::kBarH));
    EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
    EXPECT_EQ(bar->text(QAccessible::Name), "H2O2 storage tank level");
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 99);

    log.events.clear();
    picture.showOfflineLook();
    EXPECT_EQ(log.of("L100"),
              (std::vector<Event>{{"L100", "Water temperature in reaction tank: no value"}}));
    EXPECT_EQ(log.of("P105"), (std::vector<Event>{{"P105", "ALARM: offline"}}));
    // From no alarm.
    EXPECT_EQ(log.of("P106"), (std::vector<Event>{{"P106", "Liquid leak: offline"}}));
}

// ---- A raised alarm, told -------------------------------------------------------------

TEST(AlarmNotice, EachRaisedAlarmIsToldOnce) {
    QWidget window;
    auto* picture = new ProcessPicture(&window);
    window.show();
    picture->showOfflineLook();
    auto* notice = picture->findChild<QWidget*>("AlarmNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(Iface(notice)->role(), QAccessible::Notification);
    EventLog log;
    const std::string none = Flags(22, {});
    const struct {
        const char* what;
        std::function<void()> read;
        const char* told;  // empty: nothing
    } steps[] = {
        // Alarms already active at the first read after off-line are news.
        {"first read",
         [&] {
             picture->updateStatus(Flags(22, {{6, '1'}}).c_str());
         },
         "Liquid leak: alarm"},
        {"the same again",
         [&] {
             picture->updateStatus(Flags(22, {{6, '1'}}).c_str());
         },
         ""},
        {"two more at once, the light with them",
         [&] {
             picture->updateStatus(Flags(22, {{5, '1'}, {6, '1'}, {12, '1'}, {21, '1'}}).c_str());
         },
         "Emergency stop: alarm, To high level in reaction tank: alarm"},
        {"cleared", [&] { picture->updateStatus(none.c_str()); }, ""},
        {"the alarm light alone",
         [&] {
             picture->updateStatus(Flags(22, {{5, '1'}}).c_str());
         },
         ""},
        {"raised again",
         [&] {
             picture->updateStatus(Flags(22, {{12, '1'}}).c_str());
         },
         "Emergency stop: alarm"},
        {"off-line", [&] { picture->showOfflineLook(); }, ""},
        {"on-line with it still raised",
         [&] {
             picture->updateStatus(Flags(22, {{12, '1'}}).c_str());
         },
         "Emergency stop: alarm"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        log.events.clear();
        step.read();
        std::vector<Event> expected;
        if (*step.told) expected = {{"AlarmNotice", step.told}, {"AlarmNotice", "shown"}};
        EXPECT_EQ(log.of("AlarmNotice"), expected);
        if (*step.told) {
            EXPECT_EQ(Iface(notice)->text(QAccessible::Name), step.told);
        }
    }
}

// ---- Menus -----------------------------------------------------------------------------

// Every popup menu is a menu with its items, each pressable, not an anonymous window.
TEST_F(AccessibilityTest, PopupMenusKeepTheirItems) {
    THoofdForm& f = *make().HoofdForm;
    int menus = 0;
    for (QAction* top : f.menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (!menu) continue;
        SCOPED_TRACE(top->text().toStdString());
        ++menus;
        QAccessibleInterface* a = Iface(menu);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::PopupMenu);
        QStringList items;
        for (int i = 0; i < a->childCount(); ++i) {
            QAccessibleInterface* item = a->child(i);
            if (item->role() != QAccessible::MenuItem) continue;
            items << item->text(QAccessible::Name);
            ASSERT_NE(item->actionInterface(), nullptr);
            EXPECT_FALSE(item->actionInterface()->actionNames().isEmpty());
        }
        QStringList expected;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) expected << action->text().remove('&');
        EXPECT_EQ(items, expected);
    }
    EXPECT_EQ(menus, 4);  // Connection, View, About, Records
}

// ---- The alarm light by keyboard -------------------------------------------------------

class AlarmKeyTest : public AccessibilityTest {
  protected:
    QWidget* alarm() { return station->HoofdForm->Panel1->alarmLight(); }
    std::vector<Call> flagWrites() const { return plc.callsOf("WrOF"); }
};

TEST_F(AlarmKeyTest, SpaceHeldWritesResetWhileHeldAndClearsOnRelease) {
    make();
    EXPECT_TRUE(alarm()->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(alarm()->focusPolicy() & Qt::ClickFocus);  // the mouse sees no change
    QAccessibleInterface* a = Iface(alarm());
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Name), "ALARM: offline");

    SendKey(alarm(), QEvent::KeyPress);  // offline: nothing is written

    settle();
    SendKey(alarm(), QEvent::KeyRelease);
    EXPECT_TRUE(WaitFor([&] { return !a->state().pressed; }));
    settle();
    EXPECT_TRUE(flagWrites().empty());

    station->HoofdForm->Online1Click();

    settle();
    plc.clearCalls();
    // Space already held when the focus arrived: its repeats are no push.
    SendKey(alarm(), QEvent::KeyPress, true);
    settle();
    EXPECT_TRUE(flagWrites().empty());
    EventLog log;
    SendKey(alarm(), QEvent::KeyPress);
    settle();
    EXPECT_EQ(plc.flags[615], '1');
    EXPECT_TRUE(a->state().pressed);
    // Auto-repeat while the key is held writes nothing more.
    SendKey(alarm(), QEvent::KeyRelease, true);
    settle();
    SendKey(alarm(), QEvent::KeyPress, true);
    settle();
    EXPECT_EQ(flagWrites(), (std::vector<Call>{{"WrOF", 615, 1, "1"}}));
    SendKey(alarm(), QEvent::KeyRelease);
    EXPECT_TRUE(WaitFor([&] {
        settle();
        return flagWrites().size() == 2;
    }));
    EXPECT_EQ(flagWrites(), (std::vector<Call>{{"WrOF", 615, 1, "1"}, {"WrOF", 615, 1, "0"}}));
    EXPECT_FALSE(a->state().pressed);
    EXPECT_EQ(log.of("P105"), (std::vector<Event>{{"P105", "pressed"}, {"P105", "pressed"}}));
}

// A held Space as X11 delivers it: the first press, then a release and a press for each
// repeat, marked as repeats when the toolkit could tell and plain when it could not, then
// the last release. One hold is one push: F615 set once and cleared once.
TEST_F(AlarmKeyTest, OneHoldIsOnePushWhateverTheKeyRepeatSends) {
    make();
    station->HoofdForm->Online1Click();
    settle();
    enum Marks { kMarked, kPlain, kMixed };
    const struct {
        const char* what;
        Marks repeats;
        int count;
    } cases[] = {
        {"repeats marked", kMarked, 30},
        {"repeats unmarked", kPlain, 30},
        {"some marked, some not", kMixed, 30},
        {"no repeat", kPlain, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plc.clearCalls();
        SendKey(alarm(), QEvent::KeyPress);
        for (int i = 0; i < c.count; ++i) {
            const bool marked = c.repeats == kMarked || (c.repeats == kMixed && i % 3 == 0);
            SendKey(alarm(), QEvent::KeyRelease, marked);
            QTest::qWait(i % 5);  // the pair's events may come a moment apart
            SendKey(alarm(), QEvent::KeyPress, marked);
            settle();
        }
        SendKey(alarm(), QEvent::KeyRelease);
        EXPECT_TRUE(WaitFor([&] {
            settle();
            return flagWrites().size() >= 2;
        }));
        QTest::qWait(config::KeyHold::kReleaseDelayMs * 2);
        settle();
        EXPECT_EQ(flagWrites(), (std::vector<Call>{{"WrOF", 615, 1, "1"}, {"WrOF", 615, 1, "0"}}));
    }
    // Two holds a moment apart are two pushes.
    plc.clearCalls();
    for (int hold = 0; hold < 2; ++hold) {
        SendKey(alarm(), QEvent::KeyPress);
        SendKey(alarm(), QEvent::KeyRelease);
        EXPECT_TRUE(WaitFor([&] {
            settle();
            return flagWrites().size() == size_t(2 * (hold + 1));
        }));
    }
    EXPECT_EQ(flagWrites(), (std::vector<Call>{{"WrOF", 615, 1, "1"},
                                               {"WrOF", 615, 1, "0"},
                                               {"WrOF", 615, 1, "1"},
                                               {"WrOF", 615, 1, "0"}}));
}

TEST_F(AlarmKeyTest, FocusLostWhileHeldEndsThePush) {
    make();
    station->HoofdForm->Online1Click();
    settle();
    plc.clearCalls();
    SendKey(alarm(), QEvent::KeyPress);
    settle();
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(alarm(), &out);
    settle();
    EXPECT_EQ(plc.flags[615], '0');
    SendKey(alarm(), QEvent::KeyRelease);  // the late release writes nothing more
    settle();
    EXPECT_EQ(flagWrites(), (std::vector<Call>{{"WrOF", 615, 1, "1"}, {"WrOF", 615, 1, "0"}}));
}

TEST_F(AlarmKeyTest, PressActionIsAShortPush) {
    make();
    station->HoofdForm->Online1Click();
    settle();
    plc.clearCalls();
    QAccessibleActionInterface* action = Iface(alarm())->actionInterface();
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->actionNames().contains("Press"));
    action->doAction("Press");
    settle();
    EXPECT_EQ(flagWrites(), (std::vector<Call>{{"WrOF", 615, 1, "1"}, {"WrOF", 615, 1, "0"}}));
}

// ---- The click panels by keyboard ------------------------------------------------------

TEST_F(AccessibilityTest, ClickPanelTogglesWithSpaceAndReportsItsFlag) {
    Station& s = make();
    ClickPanel* panel = s.SimForm->panelFor(612);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->focusPolicy() & Qt::TabFocus);
    QAccessibleInterface* a = Iface(panel);
    // A check box: the bus carries a check box's checked state, not a button's.
    EXPECT_EQ(a->role(), QAccessible::CheckBox);
    EXPECT_EQ(a->text(QAccessible::Name), "Dosing pomp manual");
    // Off-line the description says why the panel does nothing.
    EXPECT_EQ(a->text(QAccessible::Description),
              "O82 - F612 - Off-line: nothing is written to the PLC");
    EXPECT_FALSE(a->state().disabled == 0);
    EXPECT_TRUE(a->state().checkable);
    EXPECT_EQ(a->text(QAccessible::Value), "unknown");
    EXPECT_TRUE(a->state().checkStateMixed);  // neither on nor off before the first read

    plc.flags[612] = '0';
    s.HoofdForm->Online1Click();
    settle();
    tick();  // the panel toggles only a flag it has read
    EXPECT_EQ(a->text(QAccessible::Description), "O82 - F612");
    EXPECT_EQ(a->text(QAccessible::Value), "off");
    EXPECT_FALSE(a->state().checkStateMixed);
    plc.clearCalls();
    SendKey(panel, QEvent::KeyPress);
    settle();
    EXPECT_TRUE(plc.calls.empty());            // a button clicks on the key's release
    SendKey(panel, QEvent::KeyRelease, true);  // auto-repeat while held: no click
    settle();
    SendKey(panel, QEvent::KeyPress, true);
    settle();
    EXPECT_TRUE(plc.calls.empty());
    SendKey(panel, QEvent::KeyRelease);
    EXPECT_TRUE(WaitFor([&] {
        settle();
        return plc.transfers().size() == 2;
    }));
    EXPECT_EQ(plc.transfers(), (std::vector<Call>{{"RdIOF", 612, 1, ""}, {"WrOF", 612, 1, "1"}}));

    EventLog log;
    tick();
    EXPECT_TRUE(a->state().checked);
    EXPECT_EQ(a->text(QAccessible::Value), "on");
    // Its name stays; the checked state tells.
    EXPECT_EQ(log.of("P612"), (std::vector<Event>{{"P612", "checked"}}));

    plc.clearCalls();
    a->actionInterface()->doAction("Toggle");
    settle();
    EXPECT_EQ(plc.flags[612], '0');
}

// Space held on a click panel with the key repeat's unmarked pairs is one click, and a
// panel that loses the focus while Space is down is not clicked.
TEST_F(AccessibilityTest, ClickPanelHeldSpaceIsOneClick) {
    Station& s = make();
    ClickPanel* panel = s.SimForm->panelFor(612);
    ASSERT_NE(panel, nullptr);
    plc.flags[612] = '0';
    s.HoofdForm->Online1Click();
    settle();
    tick();
    plc.clearCalls();
    SendKey(panel, QEvent::KeyPress);
    for (int i = 0; i < 20; ++i) {
        SendKey(panel, QEvent::KeyRelease);
        SendKey(panel, QEvent::KeyPress);
    }
    SendKey(panel, QEvent::KeyRelease);
    EXPECT_TRUE(WaitFor([&] {
        settle();
        return !plc.callsOf("WrOF").empty();
    }));
    QTest::qWait(config::KeyHold::kReleaseDelayMs * 2);
    settle();
    EXPECT_EQ(plc.callsOf("WrOF"), (std::vector<Call>{{"WrOF", 612, 1, "1"}}));

    tick();
    plc.clearCalls();
    SendKey(panel, QEvent::KeyPress);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(panel, &out);
    SendKey(panel, QEvent::KeyRelease);
    QTest::qWait(config::KeyHold::kReleaseDelayMs * 2);
    settle();
    EXPECT_TRUE(plc.callsOf("WrOF").empty());

    // Space released and Tab pressed at once: the click is not lost with the focus.
    SendKey(panel, QEvent::KeyPress);
    SendKey(panel, QEvent::KeyRelease);
    QApplication::sendEvent(panel, &out);
    settle();
    EXPECT_EQ(plc.callsOf("WrOF"), (std::vector<Call>{{"WrOF", 612, 1, "0"}}));
}

TEST(ClickPanelState, ColourInWords) {
    EXPECT_EQ(sim::PanelStateText(sim::PanelColour('1')), "on");
    EXPECT_EQ(sim::PanelStateText(sim::PanelColour('0')), "off");
    EXPECT_EQ(sim::PanelStateText(sim::PanelColour('x')), "off");
    EXPECT_EQ(sim::PanelStateText(QColor(0xF0, 0xF0, 0xF0)), "unknown");
}

// ---- Tab order ------------------------------------------------------------------------

TEST_F(AccessibilityTest, TabGoesThroughTheProcessPageAsItReads) {
    TInstelForm& form = *make().InstelForm;
    QStringList chain;
    QWidget* w = form.findChild<QWidget*>("E200");
    ASSERT_NE(w, nullptr);
    for (int guard = 0; guard < 500 && chain.size() < 24; ++guard, w = w->nextInFocusChain()) {
        const QString name = w->objectName();
        if ((name.startsWith("E2") || name.startsWith("BtnLezen") || name == "BtnWrite") &&
            !chain.contains(name))
            chain << name;
    }
    EXPECT_EQ(chain.join(' ').toStdString(),
              "E200 E201 E211 E212 E203 E202 E213 E204 E206 E215 E209 E210 E205 E207 E218 "
              "E219 E208 E216 E220 E217 E221 E214 BtnLezen BtnWrite");
}

// ---- The other windows by keyboard ----------------------------------------------------

// Escape closes every window but the main one, wherever the focus is in it.
TEST_F(AccessibilityTest, EscapeClosesEveryOtherWindow) {
    Station& s = make();
    const struct {
        const char* what;
        QWidget* window;
    } windows[] = {
        {"Settings", s.InstelForm.get()},
        {"Info", s.InfoForm.get()},
        {"Resources", s.InfoResForm.get()},
        {"Simulation", s.SimForm.get()},
        {"Journal", s.RecordWindows->journal.get()},
        {"Trends", s.RecordWindows->trends.get()},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.what);
        ShowAndRaise(w.window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : w.window, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.window->isVisible(); }, 2000));
    }
}

// The journal's and the trends' controls are named; Tab passes the journal's table in
// one step, however many events it holds.
TEST_F(AccessibilityTest, RecordWindowsAreNamedAndTheJournalTableIsOneStop) {
    Station& s = make();
    QWidget* journal = s.RecordWindows->journal.get();
    QWidget* trends = s.RecordWindows->trends.get();
    QStringList named;
    for (QWidget* window : {journal, trends})
        Walk(Iface(window), [&](QAccessibleInterface* a) {
            if (a->object() && a->object()->isWidgetType() && !a->text(QAccessible::Name).isEmpty())
                named << a->text(QAccessible::Name);
        });
    for (const char* name : {"Search events", "Events", "From", "To", "Channels", "Trend chart"})
        EXPECT_TRUE(named.contains(name)) << name;

    auto* table = journal->findChild<QAbstractItemView*>();
    ASSERT_NE(table, nullptr);
    ShowAndRaise(journal);
    ASSERT_TRUE(QTest::qWaitForWindowActive(journal));
    // A few rows stand for a year of events; the cursor on the first cell.
    QStandardItemModel rows(5, 4);
    table->setModel(&rows);
    table->setCurrentIndex(rows.index(0, 0));
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), table);
}

// The Info window has one element the keyboard reaches, which names what it shows.
TEST_F(AccessibilityTest, InfoWindowHasOneStop) {
    Station& s = make();
    QStringList stops;
    for (QWidget* w : s.InfoForm->findChildren<QWidget*>())
        if (w->focusPolicy() & Qt::TabFocus) stops << Iface(w)->text(QAccessible::Name);
    EXPECT_EQ(stops, QStringList{"Simulatie versie 1.0   14-2-09"});
}

// ---- Commands by keyboard --------------------------------------------------------------

TEST_F(AccessibilityTest, EveryMenuItemHasItsOwnMnemonic) {
    THoofdForm& f = *make().HoofdForm;
    auto mnemonic = [](const QAction* a) {
        const qsizetype at = a->text().indexOf('&');
        return at < 0 || at + 1 >= a->text().size() ? QChar() : a->text()[at + 1].toLower();
    };
    std::set<QChar> top;
    for (QAction* item : f.menuBar()->actions()) {
        SCOPED_TRACE(item->text().toStdString());
        ASSERT_FALSE(mnemonic(item).isNull());
        EXPECT_TRUE(top.insert(mnemonic(item)).second);
        if (!item->menu()) continue;
        std::set<QChar> inner;
        for (QAction* sub : item->menu()->actions()) {
            if (sub->isSeparator()) continue;
            SCOPED_TRACE(sub->text().toStdString());
            ASSERT_FALSE(mnemonic(sub).isNull());
            EXPECT_TRUE(inner.insert(mnemonic(sub)).second);
        }
    }
    EXPECT_EQ(f.Exit1->text(), "&Exit");
    EXPECT_EQ(f.Online1->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(f.Offline1->shortcut(), QKeySequence("Ctrl+D"));
    EXPECT_EQ(f.Instellingen1->shortcut(), QKeySequence("Ctrl+,"));
}

TEST_F(AccessibilityTest, ViewSizeIsStoredAndShownChecked) {
    config::StoreDisplaySize(150);
    THoofdForm& f = *make().HoofdForm;
    auto* size150 = f.findChild<QAction*>("Size150");
    auto* size200 = f.findChild<QAction*>("Size200");
    ASSERT_NE(size150, nullptr);
    ASSERT_NE(size200, nullptr);
    EXPECT_TRUE(size150->isChecked());
    testenv::AnswerNextModal([](QWidget* box) { testenv::ClickButton(box, "No"); });
    size200->trigger();
    EXPECT_EQ(config::StoredDisplaySize(), 200);
    EXPECT_TRUE(size200->isChecked());
    EXPECT_FALSE(size150->isChecked());
    EXPECT_EQ(testenv::TakeShownMessages(), QStringList{SizeChosenText(200)});
    // "View" stands before "About".
    QStringList menus;
    for (QAction* a : f.menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus.indexOf("&View") + 1, menus.indexOf("&About"));
}

// The status bar's panels hold their text whole, descenders (p, comma) included, and the
// main window holds the picture and the status bar whole.
TEST_F(AccessibilityTest, StatusBarTextsAreWhole) {
    THoofdForm& f = *make().HoofdForm;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    int panels = 0;
    for (QLabel* label : f.statusBar()->findChildren<QLabel*>()) {
        SCOPED_TRACE(label->objectName().toStdString());
        ++panels;
        const QFontMetrics fm(label->font());
        // The lowest pixel of "Connection: OK, bps" lies inside the panel's contents.
        const int textTop =
            label->contentsRect().top() + (label->contentsRect().height() - fm.height()) / 2;
        EXPECT_LE(textTop + fm.ascent() + fm.tightBoundingRect("p,gjy").bottom(),
                  label->contentsRect().bottom());
        EXPECT_GE(textTop, label->contentsRect().top());
    }
    EXPECT_GE(panels, 4);
    const QRect bar = f.statusBar()->geometry();
    EXPECT_LE(bar.bottom(), f.rect().bottom());
    EXPECT_GE(bar.top(), f.Panel1->geometry().bottom() + 1 - 1);
}

// View > Size offers the sizes whose main window fits the screen; the one in effect and
// 100 % always. Sizes in the toolkit's pixels at the size in effect.
TEST(DisplaySizeFit, SizesThatFitTheScreen) {
    const QSize window(621, 660);  // the main window with its frame
    const struct {
        const char* what;
        QSize available;
        int inEffect;
        std::vector<int> offered;
    } cases[] = {
        {"1024x768", {1024, 740}, 100, {100}},             // 125 % is 825 high
        {"1280x1024", {1280, 996}, 100, {100, 125, 150}},  // 200 % is 1320 high
        {"1920x1440", {1920, 1412}, 100, {100, 125, 150, 200}},
        {"800x600: not even 100 % fits", {800, 572}, 100, {100}},
        // At 200 % on 1920x1200 the screen is 960x586 of the toolkit's pixels; 200 % runs
        // there already, too high, and the smaller ones fit.
        {"1920x1200 at 200 %", {960, 586}, 200, {100, 125, 150, 200}},
        {"1280x1024 at 150 %", {853, 664}, 150, {100, 125, 150}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> offered;
        for (int percent : config::kDisplaySizes)
            if (DisplaySizeOffered(percent, c.inEffect, window, c.available))
                offered.push_back(percent);
        EXPECT_EQ(offered, c.offered);
    }
}

// On the test's 800x800 screen the main window fits at 100 and 125 %: the larger sizes are
// shown disabled, each saying why, when the menu opens.
TEST_F(AccessibilityTest, SizeMenuOffersOnlyWhatFitsTheScreen) {
    THoofdForm& f = *make().HoofdForm;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    const int high = f.frameGeometry().height();
    const int room = f.screen()->availableGeometry().height();
    ASSERT_TRUE(high * 125 / 100 <= room && high * 150 / 100 > room) << high << " " << room;
    auto* menu = f.findChild<QMenu*>("Size1");
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    for (const char* name : {"Size100", "Size125", "Size150", "Size200"}) {
        SCOPED_TRACE(name);
        auto* size = f.findChild<QAction*>(name);
        ASSERT_NE(size, nullptr);
        const bool offered = QString(name) == "Size100" || QString(name) == "Size125";
        EXPECT_EQ(size->isEnabled(), offered);
        EXPECT_EQ(size->toolTip() == "Too large for this screen", !offered);
    }
}

TEST_F(AccessibilityTest, ShortcutsRunTheCommands) {
    THoofdForm& f = *make().HoofdForm;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(&f, Qt::Key_O, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(station->Session->isOnline());
    tick();  // reads the simulation mode: off
    ASSERT_TRUE(f.SimulatieUit->isVisible());
    QTest::keyClick(&f, Qt::Key_F9);
    settle();
    EXPECT_EQ(plc.flags[600], '1');
    EXPECT_TRUE(f.SimulatieAan->isVisible());
    QTest::keyClick(&f, Qt::Key_F9);  // now the other button answers
    settle();
    EXPECT_EQ(plc.flags[600], '0');
    QTest::keyClick(&f, Qt::Key_D, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(station->Session->isOnline());
    plc.clearCalls();
    QTest::keyClick(&f, Qt::Key_F9);  // both simulation buttons hidden: nothing happens
    settle();
    EXPECT_TRUE(plc.calls.empty());
}

}  // namespace
