// A size chosen in View > Size: stored, and with a yes the station closes as usual and is
// started again at the new size once it has shut down.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <optional>

#include "app/Restart.h"
#include "app/Station.h"
#include "config/DisplaySize.h"
#include "config/RegistryIni.h"
#include "monitor/Hoofd.h"
#include "monitor/ViewMenu.h"
#include "plc/PlcSession.h"
#include "tests/support/FakePlc.h"
#include "tests/support/SessionDriver.h"
#include "tests/support/TestEnvironment.h"

namespace {

class RestartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testenv::ClearConfig();
        config::RequestRestart(false);
        testenv::TakeShownMessages();
    }
    void TearDown() override { config::RequestRestart(false); }
    fake::FakePlc plc;
};

// The choice itself. The station runs at 100 % here (nothing was applied at start).
TEST_F(RestartTest, ChoosingASizeStoresItAndRequestsARestartOnlyOnYes) {
    const struct {
        int chosen;
        bool answer;
        int stored;
        bool asked;
        bool restart;
    } cases[] = {
        {200, true, 200, true, true},   {200, false, 200, true, false},
        {125, true, 125, true, true},   {150, false, 150, true, false},
        {100, true, 100, false, false},  // the size the station runs at: nothing to apply
        {175, true, 100, false, false},  // not offered: stored as 100
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        SCOPED_TRACE(c.answer);
        config::RequestRestart(true);  // a stale request never survives a choice
        QStringList questions;
        const bool restart = ChooseDisplaySize(c.chosen, false, [&](const QString& text) {
            questions << text;
            return c.answer;
        });
        EXPECT_EQ(restart, c.restart);
        EXPECT_EQ(config::RestartRequested(), c.restart);
        EXPECT_EQ(config::StoredDisplaySize(), c.stored);
        EXPECT_EQ(questions, c.asked ? QStringList{SizeChosenText(c.stored)} : QStringList{});
    }
    EXPECT_EQ(SizeChosenText(200),
              "The station is drawn at 200 % from its next start.\nRestart the station now?");
    EXPECT_EQ(SizeChosenText(150, true),
              "The station is drawn at 150 % from its next start.\nThe link to the PLC closes "
              "with it; choose On-line again after the start.\nRestart the station now?");
}

// The menu: "No" is the default and keeps the station running; "Yes" closes the main
// window through its usual close (registry values written, link closed) and leaves the
// restart to the end of main, which starts the program again with its arguments.
TEST_F(RestartTest, YesClosesTheStationAndItStartsAgainAfterwards) {
    Station s(testenv::ManualOptions());
    THoofdForm& f = *s.HoofdForm;
    f.show();
    auto* size200 = f.findChild<QAction*>("Size200");
    ASSERT_NE(size200, nullptr);

    testenv::AnswerNextModal([](QWidget* box) {
        auto* question = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(static_cast<QAbstractButton*>(question->defaultButton()),
                  question->button(QMessageBox::No));
        testenv::ClickButton(box, "No");
    });
    size200->trigger();
    EXPECT_EQ(testenv::TakeShownMessages(), QStringList{SizeChosenText(200)});
    EXPECT_EQ(config::StoredDisplaySize(), 200);
    EXPECT_FALSE(config::RestartRequested());
    EXPECT_TRUE(f.isVisible());

    f.Online1Click();
    testenv::Settle(*s.Session);
    ASSERT_TRUE(s.Session->isOnline());
    QFile::remove(config::RegistryIni::location(config::kToravelKey));
    testenv::AnswerNextModal([](QWidget* box) { testenv::ClickButton(box, "Yes"); });
    f.findChild<QAction*>("Size150")->trigger();
    EXPECT_EQ(testenv::TakeShownMessages(), QStringList{SizeChosenText(150, true)});
    EXPECT_TRUE(config::RestartRequested());
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(s.Session->isOnline());
    EXPECT_EQ(plc.callsOf("Close").size(), 1u);
    QSettings stored(config::RegistryIni::location(config::kToravelKey), QSettings::IniFormat);
    EXPECT_TRUE(stored.contains("Dir/DataDir"));
    EXPECT_EQ(stored.value("View/Size").toString(), "150");

    // The end of main: started once, with the same program and arguments.
    QStringList started;
    const auto start = [&](const QString& program, const QStringList& arguments) {
        started << program + " " + arguments.join(' ');
        return true;
    };
    EXPECT_TRUE(RestartIfRequested("/opt/toravel/bin/toravel", {"-a", "b"}, start));
    EXPECT_FALSE(RestartIfRequested("/opt/toravel/bin/toravel", {"-a", "b"}, start));
    EXPECT_EQ(started, QStringList{"/opt/toravel/bin/toravel -a b"});
}

// The new station applies its stored size on the desktop's factor alone: it gets the scale
// factor the old one found at start, not the one the old one's size made of it.
TEST_F(RestartTest, TheNewStationGetsTheScaleFactorAsTheOldOneFoundIt) {
    const QByteArray before = qgetenv("QT_SCALE_FACTOR");
    const bool wasSet = qEnvironmentVariableIsSet("QT_SCALE_FACTOR");
    const struct {
        std::optional<QByteArray> desktop;
        QByteArray applied;
    } cases[] = {{std::nullopt, "2"}, {"1.5", "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop.value_or("unset").toStdString());
        if (c.desktop)
            qputenv("QT_SCALE_FACTOR", *c.desktop);
        else
            qunsetenv("QT_SCALE_FACTOR");
        config::StoreDisplaySize(200);
        config::ApplyStoredDisplaySize();
        EXPECT_EQ(qgetenv("QT_SCALE_FACTOR"), c.applied);
        EXPECT_EQ(config::DisplaySizeInEffect(), 200);
        // Back to 100 % while running at 200 %: a change, so asked.
        EXPECT_TRUE(ChooseDisplaySize(100, false, [](const QString&) { return true; }));
        std::optional<QByteArray> seen;
        EXPECT_TRUE(RestartIfRequested("toravel", {}, [&](const QString&, const QStringList&) {
            if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) seen = qgetenv("QT_SCALE_FACTOR");
            return true;
        }));
        EXPECT_EQ(seen, c.desktop);
    }
    if (wasSet)
        qputenv("QT_SCALE_FACTOR", before);
    else
        qunsetenv("QT_SCALE_FACTOR");
}

TEST_F(RestartTest, NothingStartsWithoutARequest) {
    bool started = false;
    EXPECT_FALSE(RestartIfRequested("toravel", {}, [&](const QString&, const QStringList&) {
        started = true;
        return true;
    }));
    EXPECT_FALSE(started);
}

}  // namespace
