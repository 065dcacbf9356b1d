// A station killed (kill -9) while it records loses at most the tick it was in: every tick
// committed before is in the record, and the record opens undamaged. The next start closes
// the killed run: a gap after its last row and a "Station closed" at its last write. A
// station asked to stop (SIGTERM at shut-down) closes as Exit does.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "app/StopSignals.h"
#include "records/DataFolder.h"
#include "records/Queries.h"
#include "records/Recorder.h"
#include "records/Store.h"
#include "tests/records/RecordFixture.h"

namespace {

// The recording station, started by the test below as a process of its own: records ticks
// until it is killed, saying after each one that its commit is done.
TEST(RecordKill, DISABLED_RecordingStation) {
    records::RecorderOptions options;
    options.folder = qEnvironmentVariable("TORAVEL_RECORD_FOLDER");
    records::Recorder recorder(options);
    recorder.onlineCommand(LINK_OK);
    recorder.skidNumber(6);
    plc::Tick t;
    t.state = plc::LinkState::Open;
    t.picture = true;
    t.pictureBlocks = {{skid::blocks::Values, LINK_OK, std::vector<int32_t>(22, 0), {}},
                       {skid::blocks::Status, LINK_OK, {}, "1000000000000000000000"}};
    for (int tick = 1;; ++tick) {
        t.pictureBlocks[0].registers[0] = tick;
        recorder.tick(t);
        recorder.sync();
        std::printf("committed %d\n", tick);
        std::fflush(stdout);
    }
}

// The station as its main window closes on a stop signal: it records ticks from the event
// loop until the window closes, then says the station closed, as the main window does.
TEST(RecordKill, DISABLED_StationThatStopsOnSignals) {
    records::RecorderOptions options;
    options.folder = qEnvironmentVariable("TORAVEL_RECORD_FOLDER");
    records::Recorder recorder(options);
    recorder.onlineCommand(LINK_OK);
    recorder.skidNumber(6);
    QWidget window;
    struct Closing : QObject {
        records::Recorder* recorder;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Close) {
                recorder->stationClosed();
                QCoreApplication::exit(0);
            }
            return false;
        }
    } closing;
    closing.recorder = &recorder;
    window.installEventFilter(&closing);
    CloseOnStopSignals(window);
    plc::Tick t = recordtest::PictureTick(std::vector<int32_t>(22, 0), "1000000000000000000000");
    int tick = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        t.pictureBlocks[0].registers[0] = ++tick;
        recorder.tick(t);
        recorder.sync();
        std::printf("committed %d\n", tick);
        std::fflush(stdout);
    });
    timer.start(5);
    QCoreApplication::exec();
}

// Starts one of the stations above as a process of its own and waits until it has
// committed this many ticks; the last one it said it committed.
int StartStation(QProcess& station, const QString& folder, const char* test, int ticks) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TORAVEL_RECORD_FOLDER", folder);
    station.setProcessEnvironment(env);
    station.start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_also_run_disabled_tests", QString("--gtest_filter=RecordKill.") + test});
    if (!station.waitForStarted(10000)) return 0;
    int committed = 0;
    QByteArray buffer;
    while (committed < ticks && station.waitForReadyRead(10000)) {
        buffer += station.readAllStandardOutput();
        int end;
        while ((end = buffer.indexOf('\n')) >= 0) {
            const QByteArray line = buffer.left(end);
            buffer.remove(0, end + 1);
            if (line.startsWith("committed ")) committed = line.mid(10).toInt();
        }
    }
    return committed;
}

TEST(RecordKill, EveryCommittedTickSurvivesKill9) {
    QTemporaryDir dir;
    QProcess station;
    const int committed = StartStation(station, dir.path(), "DISABLED_RecordingStation", 200);
    ::kill(static_cast<pid_t>(station.processId()), SIGKILL);
    station.waitForFinished(10000);
    ASSERT_GE(committed, 200);

    const QString path = records::RecordPath(dir.path(), 6);
    records::Store store;
    ASSERT_TRUE(store.open(path)) << store.reason().toStdString();
    QSqlQuery check(store.database());
    ASSERT_TRUE(check.exec("PRAGMA integrity_check") && check.next());
    EXPECT_EQ(check.value(0).toString(), "ok");
    const auto rows = recordtest::SamplesIn(path, "samples");
    ASSERT_FALSE(rows.empty());
    // Everything said to be committed is there, in order, none missing before it.
    EXPECT_GE(rows.back().second, committed);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].second, static_cast<int>(i) + 1);
    store.close();

    // The next start, seconds later: the killed run ends where it stopped, not bridged to
    // the new one, and the journal says the station closed then.
    const int64_t lastRow = rows.back().first;
    records::RecorderOptions options;
    options.folder = dir.path();
    options.clock = [lastRow] { return lastRow + 8000; };
    {
        records::Recorder next(options);
        next.onlineCommand(LINK_OK);
        next.skidNumber(6);
        std::vector<int32_t> values(22, 0);
        values[0] = 5000;
        next.tick(recordtest::PictureTick(values, std::string(22, '0')));
        next.sync();
    }
    const auto after = recordtest::SamplesIn(path, "samples");
    ASSERT_EQ(after.size(), rows.size() + 2);
    EXPECT_EQ(after[rows.size()], std::make_pair(lastRow + 1, -1));  // the gap
    EXPECT_EQ(after.back().second, 5000);
    const auto logged = recordtest::SamplesIn(path, "logged");
    ASSERT_GE(logged.size(), 2u);
    EXPECT_EQ(logged[logged.size() - 2].second, -1);
    const std::vector<QString> events = recordtest::EventsIn(path);
    ASSERT_EQ(events.size(), 3u) << ::testing::PrintToString(events);
    EXPECT_TRUE(events[1].startsWith("connection|Station closed|not closed by the station"))
        << events[1];
    // Said of the station that was killed, at its last write.
    {
        QSqlDatabase db = records::OpenReader(path, "killed-station");
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT t, station FROM events WHERE text = 'Station closed'"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(1).toString(), records::StationName());
        // Its last write (the killed station ticked faster than its clock: rows run ahead).
        EXPECT_GT(q.value(0).toLongLong(), rows.front().first);
    }
    QSqlDatabase::removeDatabase("killed-station");
    EXPECT_EQ(events[2], "connection|On-line: connection made|OK");
}

TEST(RecordKill, ASignalToStopClosesTheStationAsExitDoes) {
    QTemporaryDir dir;
    QProcess station;
    ASSERT_GE(StartStation(station, dir.path(), "DISABLED_StationThatStopsOnSignals", 20), 20);
    ::kill(static_cast<pid_t>(station.processId()), SIGTERM);
    ASSERT_TRUE(station.waitForFinished(10000));
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
    const QString path = records::RecordPath(dir.path(), 6);
    const std::vector<QString> events = recordtest::EventsIn(path);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "connection|Station closed|the PLC link closed with the station");
    const auto rows = recordtest::SamplesIn(path, "samples");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().second, -1);  // the trends break where the station closed
}

}  // namespace
