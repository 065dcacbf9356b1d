// The main window's frame: start-up from the registry, connection commands, shut-down.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <cstring>
#include <optional>

#include "config/DataDir.h"
#include "config/Fonts.h"
#include "config/RegistryIni.h"
#include "monitor/Hoofd.h"
#include "monitor/Tabel.h"
#include "plc/Connect.h"
#include "plc/Link.h"
#include "plc/PlcSession.h"
#include "tests/support/FakePlc.h"
#include "tests/support/SessionDriver.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The file behind the given key, wherever RegistryIni places it.
QString IniPath(const char* key) {
    return config::RegistryIni::location(key);
}

void WriteIni(const char* key, const QByteArray& text) {
    { config::RegistryIni create(key); }
    // Truncate makes the given text the file's whole content, replacing whatever the RegistryIni
    // created and destroyed in the block above left there.
    QFile file(IniPath(key));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

class HoofdTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test starts from empty configuration and default event texts, and drops messages an
        // earlier test left unread, so TakeShownMessages() returns only this test's own.
        testenv::ClearConfig();
        InitEventTexts();
        testenv::TakeShownMessages();
        // A fresh session for each test; a form from create() is built on *session, so it must be
        // gone before the session is reset or replaced.
        session = testenv::ManualSession();
    }
    void TearDown() override { session.reset(); }

    std::unique_ptr<THoofdForm> create() { return std::make_unique<THoofdForm>(*session); }
    // Runs a window command and waits for what it asked of the session.
    template <typename F>
    void act(F command) {
        // Settle waits until the session has carried out what the command asked; without it the
        // window would be checked before the session answered.
        command();
        testenv::Settle(*session);
    }
    bool online() const { return session->isOnline(); }

    // Declared before session, so the fake PLC is destroyed after it even if TearDown did not run
    // first.
    fake::FakePlc plc;
    std::unique_ptr<plc::PlcSession> session;
};

// The widget states a window shows while disconnected: at start, after Off-line, after a failed
// connect and after a settings change.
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
    // 70000 does not fit 16 bits; the title and panel show Skid 4464, which is 70000 − 65536.
    plc.registers[10] = 70000;
    auto f = create();
    EXPECT_EQ(f->windowTitle(), "Skid Morvandel");
    ExpectDisconnectedSet(*f);

    // Called without act(), so the window can be checked before the session answers; Settle
    // follows by hand.
    f->Online1Click();
    // Until the session has answered, the window says it is connecting and offers only
    // Off-line.
    EXPECT_EQ(f->panel(0)->text(), "Connecting to the PLC...");
    EXPECT_FALSE(f->Online1->isEnabled());
    EXPECT_TRUE(f->Offline1->isEnabled());
    testenv::Settle(*session);
    EXPECT_EQ(f->windowTitle(), "Connection with Skid:4464");
    EXPECT_EQ(f->panel(0)->text(), "Connection : OK   Built-in skid, - bps");
    EXPECT_EQ(f->panel(1)->text(), "Skid=4464");
    EXPECT_EQ(f->panel(2)->text(), "Run time interval = 1 sec");
    EXPECT_FALSE(f->SBCon->isVisible());
    EXPECT_TRUE(f->SBdiscon->isVisible());
    EXPECT_FALSE(f->SBVerbOpties->isEnabled());
    EXPECT_TRUE(f->Online1->isChecked());
    EXPECT_FALSE(f->Online1->isEnabled());
    EXPECT_TRUE(f->Offline1->isEnabled());
    EXPECT_FALSE(f->ConnectionSettings->isEnabled());
    EXPECT_TRUE(f->SBSim->isEnabled());
    EXPECT_TRUE(f->Instellingen1->isEnabled());

    // Off-line keeps the skid number in panel 1, unlike a failed connect, which clears it.
    act([&] { f->Offline1Click(); });
    EXPECT_EQ(f->windowTitle(), "Skid Morvandel");
    EXPECT_EQ(f->panel(0)->text(), "Disconnected");
    EXPECT_EQ(f->panel(1)->text(), "Skid=4464");  // kept after a disconnect
    ExpectDisconnectedSet(*f);
}

TEST_F(HoofdTest, FiveSecondIntervalSurvivesADisconnect) {
    auto f = create();
    LinkSetup setup{};
    setup.Poll5Seconds = 1;  // as if the setup file said so
    session->setSetup(setup);
    act([&] { f->Online1Click(); });
    // The interval comes from the setup given to the session, and Off-line does not put it back to
    // 1 sec.
    EXPECT_EQ(f->panel(2)->text(), "Run time interval = 5 sec");
    act([&] { f->Offline1Click(); });
    EXPECT_EQ(f->panel(2)->text(), "Run time interval = 5 sec");
}

TEST_F(HoofdTest, FailedConnectSaysWhyAndShowsNothingOfAnEarlierConnection) {
    // A first, good connect shows Skid=6, so the failed connect that follows can be seen to clear
    // it.
    plc.registers[10] = 6;
    auto f = create();
    act([&] { f->Online1Click(); });
    act([&] { f->Offline1Click(); });
    ASSERT_EQ(f->panel(1)->text(), "Skid=6");
    // Only the next connect fails; the reason shows in panel 0 and in the session status, with no
    // message box.
    plc.connectResult = LINK_ERR_CONNECT;
    act([&] { f->Online1Click(); });
    EXPECT_EQ(f->panel(0)->text(), "Connection : PLC not reachable");
    EXPECT_EQ(session->status().result, LINK_ERR_CONNECT);
    EXPECT_EQ(f->windowTitle(), "Skid Morvandel");
    EXPECT_TRUE(f->panel(1)->text().isEmpty());
    EXPECT_EQ(f->panel(2)->text(), "Run time interval = 1 sec");
    ExpectDisconnectedSet(*f);
    EXPECT_TRUE(testenv::TakeShownMessages().isEmpty());
}

TEST_F(HoofdTest, FailedSkidNumberReadLeavesPanelOneAndTitle) {
    auto f = create();
    // Only the read of register 10 fails: the connection stands, so the session is on-line while
    // title and panel 1 stay as before the connect.
    plc.fail("RdRTC", 10, LINK_ERR_TIMEOUT);
    act([&] { f->Online1Click(); });
    EXPECT_TRUE(online());
    EXPECT_EQ(f->windowTitle(), "Skid Morvandel");
    EXPECT_TRUE(f->panel(1)->text().isEmpty());
    EXPECT_EQ(session->status().result, LINK_ERR_TIMEOUT);
}

TEST_F(HoofdTest, OnlineWhileConnectedReadsTheSkidAgainWithoutConnecting) {
    auto f = create();
    act([&] { f->Online1Click(); });
    // The register changes after the first connect; the second On-line reads it again over the
    // same connection, as the count of connects shows.
    plc.registers[10] = 12;
    act([&] { f->Online1Click(); });
    EXPECT_EQ(plc.connects, 1);
    EXPECT_EQ(f->panel(1)->text(), "Skid=12");
    const QString status = f->panel(0)->text();
    act([&] { f->Offline1Click(); });
    act([&] { f->Offline1Click(); });  // already offline: menus refreshed, status rewritten
    EXPECT_EQ(f->panel(0)->text(), "Disconnected");
    // Two Off-line commands close the channel once: the second, already offline, does not call
    // Close again.
    EXPECT_EQ(plc.callsOf("Close").size(), 1u);
    (void)status;
}

TEST_F(HoofdTest, SettingsCommandWhileConnectedYesShowsTheDisconnectedState) {
    auto f = create();
    act([&] { f->Online1Click(); });
    // The answer to the second modal is registered only inside the first answer, so OK goes to the
    // settings box and Yes to the question shown after it.
    testenv::AnswerNextModal([](QWidget* box) {
        testenv::ClickButton(box, "OK");
        testenv::AnswerNextModal([](QWidget* q) { testenv::ClickButton(q, "Yes"); });
    });
    act([&] { f->ConnectionSettingsClick(); });
    EXPECT_FALSE(online());
    EXPECT_EQ(f->panel(0)->text(), "Disconnected");
    EXPECT_EQ(f->windowTitle(), "Skid Morvandel");
    ExpectDisconnectedSet(*f);
}

TEST_F(HoofdTest, FirstRunCreatesTheKeysAndCloseWritesAllValues) {
    // Creating the form is enough to create the ini file of kZuvKey.
    auto f = create();
    EXPECT_TRUE(QFile::exists(IniPath(config::kZuvKey)));
    EXPECT_FALSE(f->simAllowed());
    f->FormClose();
    QSettings ini(IniPath(config::kToravelKey), QSettings::IniFormat);
    // After close the key holds just the Dir and Events groups, with 51 keys in all.
    EXPECT_EQ(ini.childGroups(), QStringList({"Dir", "Events"}));
    // All but CommonDir: the clip's folder beside the program is worked out at each start.
    EXPECT_EQ(ini.allKeys().size(), 51);
    EXPECT_FALSE(ini.contains("Dir/CommonDir"));
    // Each value is the rest of its line as it stands, read back by the station's own reader.
    config::RegistryIni key(config::kToravelKey);
    // The trailing space of the value is kept both by the reader and in the raw line checked
    // below.
    EXPECT_EQ(key.readStringOr("Events", "EventTxt37", ""), "Reserve ");
    EXPECT_EQ(key.readStringOr("Events", "EventTxt4", ""), "Power fail");
    EXPECT_EQ(key.readStringOr("Dir", "DataDir", ""), "C:\\Skid\\");
    QFile file(IniPath(config::kToravelKey));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("\nEventTxt37=Reserve \n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nDataDir=C:\\Skid\\\n")) << text.toStdString();
    QSettings zuv(IniPath(config::kZuvKey), QSettings::IniFormat);
    // The kZuvKey file exists but close writes no values into it.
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
        // Only the stored-elsewhere case leaves the clip unfound, so only it shows the "Cannot
        // open AVI" box, answered with OK before the form is created.
        if (!c.clipFound)
            testenv::AnswerNextModal([](QWidget* box) { testenv::ClickButton(box, "OK"); });
        auto f = create();
        // Without a stored value the form uses the computed folder.
        EXPECT_EQ(f->commonDir(), c.stored.value_or(computed));
        EXPECT_EQ(testenv::TakeShownMessages(),
                  c.clipFound ? QStringList() : QStringList({"Cannot open AVI"}));
        f->FormClose();
        config::RegistryIni key(config::kToravelKey);
        // At close CommonDir is written only if it was stored, and then as stored, even where that
        // equals the computed folder.
        EXPECT_EQ(key.valueExists("Dir", "CommonDir"), c.stored.has_value());
        if (c.stored) {
            EXPECT_EQ(key.readStringOr("Dir", "CommonDir", ""), *c.stored);
        }
        EXPECT_EQ(key.readStringOr("Dir", "DataDir", ""), "C:\\Skid\\");
    }
}

TEST_F(HoofdTest, LongAndCommaEventTextsRoundTrip) {
    // leftJustified pads the text with x to 50 characters; the form keeps 42 of them on load, and
    // close writes back the cut text.
    const QString fifty =
        QString("Emergency stop pressed at the dosing station ").leftJustified(50, 'x');
    {
        config::RegistryIni key(config::kToravelKey);
        key.writeString("Events", "EventTxt1", fifty);
        // The comma must not split the value: it is read and written back as one string.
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

// Typed in an editor that saves Latin-1, with backslashes that are no escapes.
TEST_F(HoofdTest, LatinOneAndBackslashesAreReadAsTypedAndKeptAtClose) {
    // The literal breaks after \xb0 because a C right after it would be read as part of the hex
    // escape and give a different byte.
    const QByteArray typed =
        "[Dir]\nDataDir=C:\\new\\table\n"
        "[Events]\nEventTxt11=F\xfcllstand\nEventTxt12=back\\\\slash\nEventTxt13=20 \xb0"
        "C\n";
    // WriteIni puts exactly these bytes in the file, without going through the station's writer.
    WriteIni(config::kToravelKey, typed);
    auto f = create();
    EXPECT_TRUE(testenv::TakeShownMessages().isEmpty());
    EXPECT_EQ(f->dataDir(), "C:\\new\\table");
    // The Latin-1 bytes come back as the characters typed, and the doubled backslash stays two
    // backslashes: nothing is unescaped.
    EXPECT_EQ(EventTexts[11], QString::fromUtf8("Füllstand"));
    EXPECT_EQ(EventTexts[12], "back\\\\slash");
    EXPECT_EQ(EventTexts[13], QString::fromUtf8("20 °C"));
    f->FormClose();
    QFile file(IniPath(config::kToravelKey));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    // Close leaves the typed lines unchanged at the start of the file; what it writes of its own
    // follows them.
    EXPECT_TRUE(after.startsWith(typed)) << after.toStdString();
}

TEST_F(HoofdTest, SimSwitchValues) {
    // Of these texts only 2 allows simulation; 0, an empty text and a non-numeric one do not.
    const std::pair<const char*, bool> cases[] = {
        {"2", true}, {"0", false}, {"", false}, {"abc", false}};
    for (const auto& [text, on] : cases) {
        testenv::ClearConfig();
        { config::RegistryIni(config::kZuvKey).writeString("Skid", "Sim", text); }
        auto f = create();
        EXPECT_EQ(f->simAllowed(), on) << text;
    }
}

TEST_F(HoofdTest, AnUnreadableValueIsReportedByNameAndTheRestLoads) {
    LinkSetup modbus{};
    modbus.Driver = LINK_DRIVER_MODBUS_TCP;
    std::strcpy(modbus.Host, "10.0.0.7");
    // A Modbus TCP setup is written first, so the test can see it is still loaded although the ini
    // holds a bad value.
    ASSERT_EQ(LinkWriteSetup(kSetupFile, kSetupName, &modbus), LINK_OK);
    // EventTxt2 holds a value in the QSettings @Variant form, which the reader reports as an
    // invalid data type instead of taking it.
    WriteIni(config::kToravelKey,
             "[Events]\nEventTxt2=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\nEventTxt3=Mine\n");
    testenv::AnswerNextModal([](QWidget* box) { testenv::ClickButton(box, "OK"); });
    auto f = create();
    EXPECT_EQ(testenv::TakeShownMessages(), QStringList({"Invalid data type for 'EventTxt2'"}));
    EXPECT_EQ(EventTexts[3], "Mine");
    // EventTxt2 falls back to its default text, while EventTxt3 beside it loads as written.
    EXPECT_EQ(EventTexts[2], "Collect failure");
    // The channel setup is loaded all the same: On-line talks to the PLC that is set up.
    EXPECT_EQ(session->setup().Driver, static_cast<uint32_t>(LINK_DRIVER_MODBUS_TCP));
    ExpectDisconnectedSet(*f);
    f->FormClose();
    QFile file(IniPath(config::kToravelKey));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Close does not replace the unreadable value with the default: the raw @Variant line stays in
    // the file.
    EXPECT_FALSE(text.contains("EventTxt2=Collect failure")) << text.toStdString();
    EXPECT_TRUE(text.contains("EventTxt2=@Variant(")) << text.toStdString();
    EXPECT_TRUE(text.contains("EventTxt3=Mine")) << text.toStdString();
}

TEST_F(HoofdTest, HandEditedValuesAreReadAsWrittenAndSurviveACloseUnchanged) {
    // Commas, semicolons, quotes, single backslashes and trailing spaces are all to be kept as
    // typed.
    const QByteArray typed =
        "[Dir]\nDataDir=D:\\Data\\Skid\\\n"
        "[Events]\nEventTxt4=Power fail, UPS backup active\nEventTxt5=Door; closed\n"
        "EventTxt6=Rise of temp. FA \nEventTxt7=\"Water\" temp. \\ high\n"
        "EventTxt37=Reserve \n";
    WriteIni(config::kToravelKey, typed);
    const std::pair<int, QString> expected[] = {
        {4, "Power fail, UPS backup active"}, {5, "Door; closed"}, {6, "Rise of temp. FA "},
        {7, "\"Water\" temp. \\ high"},       {37, "Reserve "},
    };
    // The second run reads what the first close wrote, so values must survive a close and a reload
    // unchanged.
    for (int run = 0; run < 2; ++run) {
        auto f = create();
        EXPECT_TRUE(testenv::TakeShownMessages().isEmpty());
        EXPECT_EQ(f->dataDir(), "D:\\Data\\Skid\\");
        for (const auto& [index, text] : expected)
            EXPECT_EQ(EventTexts[static_cast<size_t>(index)], text) << index << " run " << run;
        f->FormClose();
        QFile file(IniPath(config::kToravelKey));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        // Each typed line must still be in the file after close; the empty piece after the last
        // newline matches trivially.
        for (const QByteArray& line : typed.split('\n'))
            EXPECT_TRUE(after.contains(line)) << line.toStdString();
    }
}

// Only a setup file that does not exist stands for the built-in skid. Any other file that
// cannot be understood is reported with its place and its fault, left as it is, and the
// station does not go on-line to the built-in skid in its stead.
TEST_F(HoofdTest, ADamagedSetupFileIsReportedNotUsedAndNotOverwritten) {
    // Each case puts one kind of unusable setup, or a link to nowhere, where the station reads its
    // setup from.
    const QString path = SetupFileLocation();
    const struct {
        const char* what;
        QByteArray bytes;  // empty with link: a link to nowhere
        bool link;
        const char* problem;
    } cases[] = {
        {"a value that is no number", "[GoOnline]\nDriver=ModbusTCP\nPort=five-o-two\n", false,
         "Port=five-o-two is not a number"},
        {"empty", "", false, "the file is empty"},
        {"cut off before Driver=", "[GoOnline]\nHost=10.0.0.7\nPort=502\n", false,
         "[GoOnline] names no Driver"},
        {"binary junk", QByteArray("\x7f\x45\x4c\x46\x02\x01\x00\x00\xff\xfe", 10), false,
         "not text"},
        {"UTF-16", QByteArray("\xff\xfe[\0G\0o\0]\0\n\0", 12), false, "not text"},
        {"a misspelt key", "[GoOnline]\nDrvier=ModbusTCP\nHost=10.0.0.7\n", false,
         "unknown key Drvier"},
        {"another setup only", "[Workshop]\nDriver=Simulated\n", false, "no section [GoOnline]"},
        {"a link to nowhere", "", true, "which does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testenv::ClearConfig();
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (c.link) {
            // Makes path a symbolic link to path + ".gone", which is never created.
            ASSERT_TRUE(QFile::link(path + ".gone", path));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        // The one box shown at start is answered with OK; the test then checks that it named both
        // the file and the problem.
        testenv::AnswerNextModal([](QWidget* box) { testenv::ClickButton(box, "OK"); });
        auto f = create();
        const QStringList shown = testenv::TakeShownMessages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(path)) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(c.problem)) << shown[0].toStdString();
        EXPECT_TRUE(f->panel(0)->text().contains(path));
        EXPECT_TRUE(f->panel(0)->text().contains(c.problem));
        // With the setup unusable, On-line is disabled in the menu and on SBCon alike.
        EXPECT_FALSE(f->Online1->isEnabled());
        EXPECT_FALSE(f->SBCon->isEnabled());
        act([&] { f->Online1Click(); });  // a stray command does not connect at all
        // No connect is made: the built-in skid is not used in place of the damaged setup.
        EXPECT_EQ(plc.connects, 0);
        f->FormClose();
        // The form was built on *session, so it is destroyed before a new session takes the old
        // one's place for the next case.
        f.reset();
        session = testenv::ManualSession();
        if (c.link) {
            // The link itself is still there, not replaced by a file.
            EXPECT_TRUE(QFileInfo(path).isSymLink());
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), c.bytes);  // left as it was
        }
    }
}

TEST_F(HoofdTest, ChoosingASetupEnablesOnlineAgain) {
    const QString path = SetupFileLocation();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Teleport names no known driver, so the file is rejected at start and On-line is
        // disabled.
        file.write("[GoOnline]\nDriver=Teleport\n");
    }
    testenv::AnswerNextModal([](QWidget* box) { testenv::ClickButton(box, "OK"); });
    auto f = create();
    ASSERT_FALSE(f->Online1->isEnabled());
    testenv::AnswerNextModal([](QWidget* dialog) { testenv::ClickButton(dialog, "Cancel"); });
    f->ConnectionSettingsClick();
    EXPECT_FALSE(f->Online1->isEnabled());  // cancelled: nothing chosen
    testenv::AnswerNextModal([](QWidget* dialog) { testenv::ClickButton(dialog, "OK"); });
    f->ConnectionSettingsClick();
    // Choosing a setup with OK enables On-line again, and it then connects.
    EXPECT_TRUE(f->Online1->isEnabled());
    EXPECT_TRUE(f->SBCon->isEnabled());
    act([&] { f->Online1Click(); });
    EXPECT_TRUE(online());
}

TEST_F(HoofdTest, StatusPanelThreeHoldsItsLongestText) {
    // In the station's own font and in the toolkit's default, which runs wider.
    const QFont before = QApplication::font();
    // The panel is checked in the pixel font and in the application's earlier font, which is
    // restored after the loop.
    for (const QFont& font : {config::PixelFont("MS Sans Serif", 11), before}) {
        QApplication::setFont(font);
        auto f = create();
        f->show();
        f->panel(3)->setText("Simulatie is AAN");
        // Processing events lets the status bar lay out the panel after the text change, before
        // its width is measured.
        QCoreApplication::processEvents();
        EXPECT_GE(f->panel(3)->contentsRect().width(),
                  f->panel(3)->fontMetrics().horizontalAdvance("Simulatie is AAN"))
            << font.family().toStdString();
        // Setting this environment variable to a folder also saves a picture of the status bar for
        // each font.
        if (qEnvironmentVariableIsSet("TORAVEL_SHOTS"))
            f->statusBar()->grab().save(qEnvironmentVariable("TORAVEL_SHOTS") + "/statusbar-" +
                                        font.family() + ".png");
    }
    QApplication::setFont(before);
}

TEST_F(HoofdTest, ExitShutsDownWithoutWritingTheRegistry) {
    auto f = create();
    act([&] { f->Online1Click(); });
    // The ini file is removed first, so a write at Exit would show as the file appearing again.
    QFile::remove(IniPath(config::kToravelKey));
    f->Exit1Click();  // the session has ended: the channel is closed
    EXPECT_EQ(plc.callsOf("Close").size(), 1u);
    EXPECT_FALSE(QFile::exists(IniPath(config::kToravelKey)));
}

TEST_F(HoofdTest, CloseWhileOfflineWritesAndDoesNotDisconnect) {
    auto f = create();
    // Closing while offline writes the ini file but calls no Close on the PLC channel.
    f->close();
    EXPECT_TRUE(plc.callsOf("Close").empty());
    EXPECT_TRUE(QFile::exists(IniPath(config::kToravelKey)));
}

}  // namespace
