// The main window's frame: start-up from the registry, connection commands, shut-down.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTimer>
#include <optional>

#include "config/DataDir.h"
#include "config/RegistryIni.h"
#include "monitor/Hoofd.h"
#include "monitor/Tabel.h"
#include "plc/Connect.h"
#include "plc/Link.h"
#include "tests/support/FakePlc.h"
#include "tests/support/TestEnvironment.h"

namespace {

QString IniPath(const char* key) {
    return config::RegistryIni::location(key);
}

void WriteIni(const char* key, const QByteArray& text) {
    { config::RegistryIni create(key); }
    QFile file(IniPath(key));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

class HoofdTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testenv::ClearConfig();
        ResetConnectModule();
        InitEventTexts();
        testenv::TakeShownMessages();
    }
    void TearDown() override { LinkExit(); }

    std::unique_ptr<THoofdForm> create() {
        auto form = std::make_unique<THoofdForm>();
        form->Timer1->stop();  // ticks are driven by hand
        return form;
    }
    fake::FakePlc plc;
};

void ExpectDisconnectedSet(THoofdForm& f) {
    EXPECT_TRUE(f.SBCon->isVisible());
    EXPECT_FALSE(f.SBdiscon->isVisible());
    EXPECT_TRUE(f.SBVerbOpties->isEnabled());
    EXPECT_FALSE(f.Online1->isChecked());
    EXPECT_TRUE(f.Online1->isEnabled());
    EXPECT_TRUE(f.Offline1->isChecked());
    EXPECT_FALSE(f.Offline1->isEnabled());
    EXPECT_TRUE(f.ConnectionSettings->isEnabled());
    EXPECT_FALSE(f.SBSim->isEnabled());
    EXPECT_FALSE(f.SimulatieUit->isVisible());
    EXPECT_FALSE(f.SimulatieAan->isVisible());
    EXPECT_TRUE(f.panel(3)->text().isEmpty());
}

TEST_F(HoofdTest, ConnectAndDisconnect) {
    plc.registers[10] = 70000;
    auto f = create();
    EXPECT_EQ(f->windowTitle(), "Skid Morvandel");
    ExpectDisconnectedSet(*f);

    f->Online1Click();
    EXPECT_EQ(f->windowTitle(), "Connection with Skid:4464");
    EXPECT_EQ(f->panel(0)->text(), "Connection : OK   Built-in skid, - bps");
    EXPECT_EQ(f->panel(1)->text(), "Skid=4464");
    EXPECT_EQ(f->panel(2)->text(), "Run time interval = 1 sec");
    EXPECT_EQ(f->Timer1->interval(), 1000);
    EXPECT_FALSE(f->SBCon->isVisible());
    EXPECT_TRUE(f->SBdiscon->isVisible());
    EXPECT_FALSE(f->SBVerbOpties->isEnabled());
    EXPECT_TRUE(f->Online1->isChecked());
    EXPECT_FALSE(f->Online1->isEnabled());
    EXPECT_TRUE(f->Offline1->isEnabled());
    EXPECT_FALSE(f->ConnectionSettings->isEnabled());
    EXPECT_TRUE(f->SBSim->isEnabled());
    EXPECT_TRUE(f->Instellingen1->isEnabled());

    f->Offline1Click();
    EXPECT_EQ(f->windowTitle(), "Skid Morvandel");
    EXPECT_EQ(f->panel(0)->text(), "Disconnected");
    EXPECT_EQ(f->panel(1)->text(), "Skid=4464");  // kept after a disconnect
    ExpectDisconnectedSet(*f);
}

TEST_F(HoofdTest, FiveSecondIntervalSurvivesADisconnect) {
    ChannelSetup.Poll5Seconds = 1;
    auto f = create();
    ChannelSetup.Poll5Seconds = 1;  // as if the setup file said so
    f->Online1Click();
    EXPECT_EQ(f->Timer1->interval(), 5000);
    EXPECT_EQ(f->panel(2)->text(), "Run time interval = 5 sec");
    f->Offline1Click();
    EXPECT_EQ(f->Timer1->interval(), 5000);
    EXPECT_EQ(f->panel(2)->text(), "Run time interval = 5 sec");
}

TEST_F(HoofdTest, FailedConnectLeavesTitleAndPanels) {
    auto f = create();
    plc.connectResult = LINK_ERR_CONNECT;
    f->Online1Click();
    EXPECT_EQ(f->panel(0)->text(), "Disconnected");
    EXPECT_EQ(LastResult, LINK_ERR_CONNECT);
    EXPECT_EQ(f->windowTitle(), "Skid Morvandel");
    EXPECT_TRUE(f->panel(1)->text().isEmpty());
    EXPECT_TRUE(f->panel(2)->text().isEmpty());
    ExpectDisconnectedSet(*f);
    EXPECT_TRUE(testenv::TakeShownMessages().isEmpty());
}

TEST_F(HoofdTest, FailedSkidNumberReadLeavesPanelOneAndTitle) {
    auto f = create();
    plc.fail("RdRTC", 10, LINK_ERR_TIMEOUT);
    f->Online1Click();
    EXPECT_EQ(f->windowTitle(), "Skid Morvandel");
    EXPECT_TRUE(f->panel(1)->text().isEmpty());
    EXPECT_EQ(LastResult, LINK_ERR_TIMEOUT);
}

TEST_F(HoofdTest, OnlineWhileConnectedReadsTheSkidAgainWithoutConnecting) {
    auto f = create();
    f->Online1Click();
    plc.registers[10] = 12;
    f->Online1Click();
    EXPECT_EQ(plc.connects, 1);
    EXPECT_EQ(f->panel(1)->text(), "Skid=12");
    const QString status = f->panel(0)->text();
    f->Offline1Click();
    f->Offline1Click();  // already offline: menus refreshed, status rewritten unchanged
    EXPECT_EQ(f->panel(0)->text(), "Disconnected");
    EXPECT_EQ(plc.callsOf("Close").size(), 1u);
    (void)status;
}

TEST_F(HoofdTest, SettingsCommandWhileConnectedYesDisconnectsWithoutTouchingTitleOrMenus) {
    auto f = create();
    f->Online1Click();
    testenv::AnswerNextModal([](QWidget* box) {
        testenv::ClickButton(box, "OK");
        testenv::AnswerNextModal([](QWidget* q) { testenv::ClickButton(q, "Yes"); });
    });
    f->ConnectionSettingsClick();
    EXPECT_FALSE(IsOnline());
    EXPECT_EQ(f->panel(0)->text(), "Disconnected");
    EXPECT_EQ(f->windowTitle(), "Connection with Skid:0");
    EXPECT_TRUE(f->SBdiscon->isVisible());  // menus follow only the next command
}

TEST_F(HoofdTest, FirstRunCreatesTheKeysAndCloseWritesAllValues) {
    auto f = create();
    EXPECT_TRUE(QFile::exists(IniPath(config::kZuvKey)));
    EXPECT_FALSE(f->SimAllowed);
    f->FormClose();
    QSettings ini(IniPath(config::kToravelKey), QSettings::IniFormat);
    EXPECT_EQ(ini.childGroups(), QStringList({"Dir", "Events"}));
    // All but CommonDir: the clip's folder beside the program is worked out at each start.
    EXPECT_EQ(ini.allKeys().size(), 51);
    EXPECT_FALSE(ini.contains("Dir/CommonDir"));
    EXPECT_EQ(ini.value("Events/EventTxt37").toString(), "Reserve ");
    EXPECT_EQ(ini.value("Events/EventTxt4").toString(), "Power fail");
    EXPECT_EQ(ini.value("Dir/DataDir").toString(), "C:\\Skid\\");
    QSettings zuv(IniPath(config::kZuvKey), QSettings::IniFormat);
    EXPECT_TRUE(zuv.allKeys().isEmpty());
}

// A stored CommonDir is the operator's and stays as stored, even where it names the folder
// the station would have found itself; a missing one stays missing, so a moved or newly
// installed program finds its clip beside itself.
TEST_F(HoofdTest, CommonDirIsWrittenBackOnlyWhenItWasStored) {
    const QString computed = config::DefaultCommonDir();
    const struct {
        const char* name;
        std::optional<QString> stored;
        bool clipFound;
    } cases[] = {
        {"none stored", std::nullopt, true},
        {"stored as computed", computed, true},
        {"stored elsewhere", QString("C:\\Program Files\\Common Files\\Skid\\"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::ClearConfig();
        if (c.stored)
            config::RegistryIni(config::kToravelKey).writeString("Dir", "CommonDir", *c.stored);
        if (!c.clipFound)
            testenv::AnswerNextModal([](QWidget* box) { testenv::ClickButton(box, "OK"); });
        auto f = create();
        EXPECT_EQ(f->CommonDir, c.stored.value_or(computed));
        EXPECT_EQ(testenv::TakeShownMessages(),
                  c.clipFound ? QStringList() : QStringList({"Cannot open AVI"}));
        f->FormClose();
        config::RegistryIni key(config::kToravelKey);
        EXPECT_EQ(key.valueExists("Dir", "CommonDir"), c.stored.has_value());
        if (c.stored) {
            EXPECT_EQ(key.readStringOr("Dir", "CommonDir", ""), *c.stored);
        }
        EXPECT_EQ(key.readStringOr("Dir", "DataDir", ""), "C:\\Skid\\");
    }
}

TEST_F(HoofdTest, LongAndCommaEventTextsRoundTrip) {
    const QString fifty =
        QString("Emergency stop pressed at the dosing station ").leftJustified(50, 'x');
    {
        config::RegistryIni key(config::kToravelKey);
        key.writeString("Events", "EventTxt1", fifty);
        key.writeString("Events", "EventTxt4", "Power fail, UPS backup active");
    }
    auto f = create();
    EXPECT_EQ(EventTexts[1], fifty.left(42));
    EXPECT_EQ(EventTexts[4], "Power fail, UPS backup active");
    f->FormClose();
    config::RegistryIni key(config::kToravelKey);
    EXPECT_EQ(key.readStringOr("Events", "EventTxt1", ""), fifty.left(42));
    EXPECT_EQ(key.readStringOr("Events", "EventTxt4", ""), "Power fail, UPS backup active");
}

TEST_F(HoofdTest, SimSwitchValues) {
    const std::pair<const char*, bool> cases[] = {
        {"2", true}, {"0", false}, {"", false}, {"abc", false}};
    for (const auto& [text, on] : cases) {
        testenv::ClearConfig();
        { config::RegistryIni(config::kZuvKey).writeString("Skid", "Sim", text); }
        auto f = create();
        EXPECT_EQ(f->SimAllowed, on) << text;
    }
}

TEST_F(HoofdTest, NonTextValueStopsCreationAndIsNeverOverwritten) {
    WriteIni(config::kToravelKey,
             "[Events]\nEventTxt2=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\nEventTxt3=Mine\n");
    testenv::AnswerNextModal([](QWidget* box) { testenv::ClickButton(box, "OK"); });
    auto f = create();
    EXPECT_EQ(testenv::TakeShownMessages(), QStringList({"Invalid data type for 'EventTxt2'"}));
    // Later steps skipped: menus and toolbar stay as built, all enabled and visible.
    EXPECT_TRUE(f->Offline1->isEnabled());
    EXPECT_FALSE(f->Offline1->isChecked());
    EXPECT_TRUE(f->SBdiscon->isVisible());
    f->FormClose();
    QFile file(IniPath(config::kToravelKey));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("Collect failure")) << text.toStdString();
    EXPECT_TRUE(text.contains("EventTxt3=Mine")) << text.toStdString();
}

TEST_F(HoofdTest, ExitShutsDownWithoutWritingTheRegistry) {
    auto f = create();
    f->Online1Click();
    QFile::remove(IniPath(config::kToravelKey));
    f->Exit1Click();
    EXPECT_FALSE(IsOnline());
    EXPECT_EQ(plc.callsOf("Close").size(), 1u);
    EXPECT_FALSE(QFile::exists(IniPath(config::kToravelKey)));
}

TEST_F(HoofdTest, CloseWhileOfflineWritesAndDoesNotDisconnect) {
    auto f = create();
    f->close();
    EXPECT_TRUE(plc.callsOf("Close").empty());
    EXPECT_TRUE(QFile::exists(IniPath(config::kToravelKey)));
}

}  // namespace
