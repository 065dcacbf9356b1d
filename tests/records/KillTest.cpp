// A station killed (kill -9) while it records loses at most the tick it was in: every tick
// committed before is in the record, and the record opens undamaged.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "records/DataFolder.h"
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

TEST(RecordKill, EveryCommittedTickSurvivesKill9) {
    QTemporaryDir dir;
    QProcess station;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TORAVEL_RECORD_FOLDER", dir.path());
    station.setProcessEnvironment(env);
    station.start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=RecordKill.DISABLED_RecordingStation"});
    ASSERT_TRUE(station.waitForStarted(10000));
    int committed = 0;
    QByteArray buffer;
    while (committed < 200 && station.waitForReadyRead(10000)) {
        buffer += station.readAllStandardOutput();
        int end;
        while ((end = buffer.indexOf('\n')) >= 0) {
            const QByteArray line = buffer.left(end);
            buffer.remove(0, end + 1);
            if (line.startsWith("committed ")) committed = line.mid(10).toInt();
        }
    }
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
}

}  // namespace
