// The record keeps the truth through the faults an operator meets: damage in the file's
// pages, a folder deleted or not there yet, rows that could not be written for too long, the
// PC's clock set back, and two stations whose PLCs report the same skid. Every fault is made
// against a real SQLite file in a temporary folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include "records/DataFolder.h"
#include "records/Recorder.h"
#include "records/Store.h"
#include "tests/records/RecordFixture.h"

namespace {

using recordtest::EventsIn;
using recordtest::RecordFixture;
using recordtest::SamplesIn;

std::vector<int> R100Of(const QString& path, const QString& table = "samples") {
    std::vector<int> out;
    for (const auto& row : SamplesIn(path, table)) out.push_back(row.second);
    return out;
}

bool HasEvent(const std::vector<QString>& events, const QString& start) {
    return std::any_of(events.begin(), events.end(),
                       [&](const QString& e) { return e.startsWith(start); });
}

// Garbage over the file's pages after the header: the file still opens as a database.
void DamagePages(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_GT(file.size(), 3 * 4096);
    file.seek(4096);
    file.write(QByteArray(static_cast<int>(file.size() - 4096), '\x5A'));
}

using RecordDamage = RecordFixture;

TEST_F(RecordDamage, GarbageInTheDataPagesSetsTheRecordAsideAndANewOneStarts) {
    connect();
    for (int i = 1; i <= 50; ++i) recorder->plcCommand(QString("Run %1").arg(i), LINK_OK);
    tick(1);
    makeRecorder(dir.path());  // closed: everything is in the file itself
    DamagePages(path());
    connect();
    tick(2);
    tick(3);
    EXPECT_EQ(recorder->statusText(), "");
    const QStringList aside = QDir(dir.path()).entryList({"Toravel-skid6.db.damaged-*"});
    EXPECT_EQ(aside.size(), 1);
    const std::vector<QString> got = events();
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(got[0].startsWith("recording|Damaged record set aside|the record is damaged"))
        << got[0];
    EXPECT_EQ(R100Of(path()), (std::vector<int>{2, 3}));
}

// Damage in old pages that no write touches: found when the record is opened, not left for
// the journal to read as no events.
TEST_F(RecordDamage, DamageInOldPagesIsFoundWhenTheRecordIsOpened) {
    connect();
    for (int i = 1; i <= 3000; ++i)
        recorder->plcCommand(QString("Run %1 with some words to fill the page").arg(i), LINK_OK);
    tick(1);
    makeRecorder(dir.path());
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_GT(file.size(), 40 * 4096);
        file.seek(10 * 4096);  // old events, far from where new rows go
        file.write(QByteArray(4 * 4096, '\x5A'));
    }
    connect();
    tick(2);
    EXPECT_EQ(QDir(dir.path()).entryList({"Toravel-skid6.db.damaged-*"}).size(), 1);
    EXPECT_TRUE(HasEvent(events(), "recording|Damaged record set aside|"));
}

// Damage that appears while the station writes: found by the next write, set aside then.
TEST_F(RecordDamage, DamageMetWhileWritingSetsTheRecordAside) {
    connect();
    for (int i = 1; i <= 50; ++i) recorder->plcCommand(QString("Run %1").arg(i), LINK_OK);
    for (int i = 1; i <= 5; ++i) tick(i);
    recorder->withStore([](records::Store& store) {
        QSqlQuery(store.database()).exec("PRAGMA wal_checkpoint(TRUNCATE)");
        // Whatever the connection holds in memory is read anew.
        QSqlQuery(store.database()).exec("PRAGMA cache_size = 0");
        QSqlQuery(store.database()).exec("PRAGMA cache_size = 2000");
    });
    DamagePages(path());
    for (int i = 6; i <= 8; ++i) tick(i);
    EXPECT_EQ(recorder->statusText(), "");
    EXPECT_EQ(QDir(dir.path()).entryList({"Toravel-skid6.db.damaged-*"}).size(), 1);
    EXPECT_TRUE(HasEvent(events(), "recording|Damaged record set aside|"));
    const std::vector<int> rows = R100Of(path());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), 8);
}

using RecordFolderFaults = RecordFixture;

// rm -rf of the data folder while on-line: the station notices, makes the folder again and
// goes on in a new record that says what happened; nothing is written into deleted files.
TEST_F(RecordFolderFaults, AFolderDeletedWhileRecordingIsMadeAgainAndRecordingGoesOn) {
    const QString folder = dir.filePath("data");
    QDir().mkpath(folder);
    makeRecorder(folder);
    connect();
    tick(1);
    tick(2);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    tick(3);
    tick(4);
    recorder->stationClosed();
    recorder.reset();  // Exit
    const QString record = records::RecordPath(folder, 6);
    ASSERT_TRUE(QFileInfo::exists(record));
    EXPECT_EQ(R100Of(record), (std::vector<int>{3, 4, -1}));
    const std::vector<QString> got = EventsIn(record);
    ASSERT_EQ(got.size(), 2u) << ::testing::PrintToString(got);
    EXPECT_TRUE(got[0].startsWith("recording|Record file missing|")) << got[0];
    EXPECT_EQ(got[1], "connection|Station closed|the PLC link closed with the station");
}

// A record moved away (or replaced) under the station is noticed the same way.
TEST_F(RecordFolderFaults, ARecordMovedAwayStartsANewFileAtItsPath) {
    connect();
    tick(1);
    ASSERT_TRUE(QFile::rename(path(), path() + ".moved"));
    tick(2);
    EXPECT_TRUE(QFileInfo::exists(path() + ".moved"));
    EXPECT_EQ(R100Of(path()), (std::vector<int>{2}));
    EXPECT_TRUE(HasEvent(events(), "recording|Record file missing|"));
}

// A folder that could not be made at start (its parent not there yet, a file in its place)
// is made by the station itself once it can be.
TEST_F(RecordFolderFaults, AFolderThatCouldNotBeMadeAtStartIsMadeLater) {
    const QString parent = dir.filePath("mount");
    QFile blocker(parent);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = parent + "/Toravel";
    makeRecorder(folder);
    connect();
    tick(1);
    ASSERT_TRUE(recorder->statusText().startsWith("Recording stopped: cannot open the record"));
    ASSERT_TRUE(QFile::remove(parent));  // the mount point is there now; the folder is not
    clock += 10000;
    tick(2);
    EXPECT_EQ(recorder->statusText(), "");
    EXPECT_EQ(R100Of(records::RecordPath(folder, 6)), (std::vector<int>{1, 2}));
}

using RecordDropping = RecordFixture;

// Stopped longer than memory holds: the rows that could not be kept leave a gap between the
// last written row and the first kept one, and the dropped events are counted.
TEST_F(RecordDropping, RowsDroppedWhileStoppedLeaveAGapAndEventsAreCounted) {
    records::RecorderOptions options;
    options.folder = dir.path();
    options.clock = [this] { return clock; };
    options.maxPendingSamples = 5;
    options.maxPendingEvents = 4;
    recorder = std::make_unique<records::Recorder>(options);
    connect();
    tick(1);
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "locker");
    other.setDatabaseName(path());
    ASSERT_TRUE(other.open());
    QSqlQuery lock(other);
    ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
    for (int i = 2; i <= 20; ++i) {
        if (i % 2 == 0) recorder->plcCommand(QString("Stop %1").arg(i), LINK_OK);
        tick(i);
    }
    ASSERT_FALSE(recorder->statusText().isEmpty());
    ASSERT_TRUE(lock.exec("COMMIT"));
    lock = QSqlQuery();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("locker");
    clock += 10000;
    tick(21);
    EXPECT_EQ(recorder->statusText(), "");
    // 1 written, 2..15 dropped (a gap at 15), then the last rows kept and the new one.
    EXPECT_EQ(R100Of(path()), (std::vector<int>{1, -1, 16, 17, 18, 19, 20, 21}));
    const std::vector<QString> got = events();
    EXPECT_TRUE(HasEvent(got, "recording|Events not recorded|")) << ::testing::PrintToString(got);
    EXPECT_TRUE(HasEvent(got, "command|Stop 20|"));
}

using RecordClock = RecordFixture;

// The PC's clock set back by 120 s: samples keep the clock as it runs, the record says so,
// and the run before the step ends there; no row is lost.
TEST_F(RecordClock, AClockSetBackIsJournaledAndSamplesKeepTheRealClock) {
    connect();
    for (int i = 1; i <= 5; ++i) tick(i);
    const int64_t before = clock;
    clock -= 121'000;  // the next tick is 120 s before the last
    for (int i = 6; i <= 10; ++i) tick(i);
    const auto rows = SamplesIn(path(), "samples");
    std::vector<int64_t> times;
    for (const auto& [t, r100] : rows)
        if (r100 >= 6) times.push_back(t);
    ASSERT_EQ(times.size(), 5u);
    EXPECT_EQ(times.front(), before - 120'000);  // the tick's own time, not 1 ms on
    EXPECT_EQ(times.back(), before - 116'000);
    int values = 0, gaps = 0;
    for (const auto& row : rows) (row.second < 0 ? gaps : values)++;
    EXPECT_EQ(values, 10);
    EXPECT_EQ(gaps, 1);
    // Events keep the clock too: the step's own event is stamped with the new time.
    const std::vector<QString> got = events();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(HasEvent(got, "recording|PC clock set back|by 120 s"))
        << ::testing::PrintToString(got);
}

// Nothing read for a while (the PC slept): the line does not bridge it.
TEST_F(RecordClock, ALongSilenceBreaksTheLine) {
    connect();
    tick(1);
    clock += records::kSilenceMs;
    tick(2);
    tick(3);
    EXPECT_EQ(R100Of(path()), (std::vector<int>{1, -1, 2, 3}));
}

// Two stations on one PC, each with a PLC that reports skid 6 (the built-in skid of one and
// a Modbus PLC of the other): never mixed in one record.
TEST(RecordStations, AStationOnAnotherPlcWithTheSameSkidKeepsARecordOfItsOwn) {
    QTemporaryDir dir;
    int64_t clock = 1'800'000'000'000;
    std::vector<std::unique_ptr<records::Recorder>> stations;
    const QString plcs[] = {"Built-in skid of station process 11", "Modbus TCP 127.0.0.1:5020"};
    for (int i = 0; i < 2; ++i) {
        records::RecorderOptions options;
        options.folder = dir.path();
        options.clock = [&clock] { return clock; };
        options.station = QString("operator%1@control-pc").arg(i);
        stations.push_back(std::make_unique<records::Recorder>(options));
        stations.back()->plcIs(plcs[i]);
        stations.back()->onlineCommand(LINK_OK);
        stations.back()->skidNumber(6);
    }
    for (int tick = 1; tick <= 20; ++tick) {
        clock += 1000;
        for (int i = 0; i < 2; ++i) {
            std::vector<int32_t> values(22, 0);
            values[0] = (i == 0 ? 800 : 40) + tick;
            std::string flags(22, '0');
            if (tick >= 10) flags[12] = '1';  // F112 raised in both plants
            stations[static_cast<size_t>(i)]->tick(recordtest::PictureTick(values, flags));
            stations[static_cast<size_t>(i)]->sync();
        }
    }
    stations[1]->offlineCommand(LINK_OK);  // the second's Off-line breaks only its own line
    for (auto& s : stations) s->sync();
    const QString shared = records::RecordPath(dir.path(), 6);
    const QString apart = stations[1]->databasePath();
    ASSERT_NE(apart, shared);
    for (const auto& [path, low, high] :
         {std::tuple{shared, 801, 820}, std::tuple{apart, 41, 60}}) {
        const std::vector<int> rows = R100Of(path);
        ASSERT_FALSE(rows.empty()) << path;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i] < 0) {
                EXPECT_EQ(i, rows.size() - 1) << path;  // only the Off-line's gap, at the end
                continue;
            }
            EXPECT_GE(rows[i], low) << path;
            EXPECT_LE(rows[i], high) << path;
        }
        const std::vector<QString> got = EventsIn(path);
        EXPECT_EQ(std::count_if(got.begin(), got.end(),
                                [](const QString& e) { return e.endsWith("|F112 raised"); }),
                  1)
            << path;
    }
    EXPECT_EQ(R100Of(shared).back(), 820);
    EXPECT_TRUE(HasEvent(EventsIn(apart), "recording|Record kept apart|Toravel-skid6.db"));
    // Who and where, with every event.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "who");
        db.setDatabaseName(shared);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT DISTINCT station, plc FROM events"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), "operator0@control-pc");
        EXPECT_EQ(q.value(1).toString(), plcs[0]);
        EXPECT_FALSE(q.next());
        ASSERT_TRUE(q.exec("SELECT station, plc FROM runs"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(1).toString(), plcs[0]);
    }
    QSqlDatabase::removeDatabase("who");
}

}  // namespace
