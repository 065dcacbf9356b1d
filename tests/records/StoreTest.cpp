// The record file: its tables and versions, pruning, and the faults that stop recording
// without stopping the station.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <array>
#include <memory>

#include "records/DataFolder.h"
#include "records/Queries.h"
#include "records/Recorder.h"
#include "records/Schema.h"
#include "records/Store.h"
#include "tests/records/RecordFixture.h"

namespace {

using recordtest::EventsIn;
using recordtest::RecordFixture;
using recordtest::SamplesIn;

// Times here are in milliseconds, so kHour is 3,600,000 and kDay is 86,400,000, matching the
// millisecond clocks used below.
constexpr int64_t kHour = 3600 * 1000;
constexpr int64_t kDay = 24 * kHour;

// Every value except the first is zeroed by the value-initialised Values, so r100 alone tells rows
// apart when the tests read them back as the second field of SamplesIn.
records::Sample At(int64_t t, int r100) {
    records::Values v{};
    v[0] = r100;
    return records::Sample{t, v};
}

TEST(RecordSchema, ANewFileGetsEveryVersionAndANewerFileIsLeftAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("r.db");
    {
        // The inner scope closes this store before the second open, so that open sees the file
        // exactly as it was left, including the raised user_version.
        records::Store store;
        ASSERT_TRUE(store.open(path)) << store.reason().toStdString();
        QSqlDatabase db = store.database();
        EXPECT_EQ(records::SchemaVersionOf(db, nullptr), records::kSchemaVersion);
        QSqlQuery mode(db);
        ASSERT_TRUE(mode.exec("PRAGMA journal_mode") && mode.next());
        EXPECT_EQ(mode.value(0).toString(), "wal");
        // Marks the file with version 99, which the store does not know; the reopen below must
        // refuse it with Fault::TooNew rather than migrate it or write to it.
        QSqlQuery(db).exec("PRAGMA user_version = 99");
    }
    records::Store store;
    EXPECT_FALSE(store.open(path));
    EXPECT_EQ(store.fault(), records::Fault::TooNew);
}

TEST(RecordSchema, AFileOfTheFirstVersionGetsTheMinuteTable) {
    QTemporaryDir dir;
    const QString path = dir.filePath("r.db");
    {
        // A file as the first version left it: no minute table, no stations, no runs, events
        // without station and PLC.
        records::Store store;
        ASSERT_TRUE(store.open(path));
        records::Batch batch;
        batch.events.push_back({1, records::EventKind::Command, "Run", ""});
        // The second argument acts as the current time, the same way the pruning test uses it; at
        // time 1 nothing counts as old, so the event is stored as written.
        ASSERT_TRUE(store.write(batch, 1));
        QSqlQuery q(store.database());
        // Each statement is asserted on its own so a failure names the step; together they strip
        // the later tables and columns and set user_version back to 1, so the reopen has to run
        // every migration after the first.
        for (const char* undo : {"DROP TABLE minutes", "DROP TABLE runs", "DROP TABLE stations",
                                 "ALTER TABLE events DROP COLUMN station",
                                 "ALTER TABLE events DROP COLUMN plc", "PRAGMA user_version = 1"})
            ASSERT_TRUE(q.exec(undo)) << undo;
    }
    records::Store store;
    ASSERT_TRUE(store.open(path)) << store.reason().toStdString();
    QSqlDatabase db = store.database();
    EXPECT_EQ(records::SchemaVersionOf(db, nullptr), records::kSchemaVersion);
    QSqlQuery q(db);
    // The count query succeeds only if the migration created the minutes table again.
    EXPECT_TRUE(q.exec("SELECT count(*) FROM minutes"));
    // The event written under version 1 survives the migration with its kind and text intact.
    EXPECT_EQ(EventsIn(path), std::vector<QString>{"command|Run|"});  // kept
}

TEST(RecordPruning, OldRowsGoInSmallStepsAndRecentOnesStay) {
    QTemporaryDir dir;
    const QString path = dir.filePath("r.db");
    records::Store store;
    ASSERT_TRUE(store.open(path));
    ASSERT_TRUE(store.setRetentionDays(10));
    // A fixed clock in milliseconds keeps the row ages independent of the wall clock.
    const int64_t now = 1'800'000'000'000;
    records::Batch old;
    for (int i = 0; i < 450; ++i) {
        // These samples are only 3 days old, well inside the 10-day retention, yet they must go:
        // samples are kept for 48 hours whatever the retention.
        old.samples.push_back(At(now - 3 * kDay + i, i));  // past the 48 hours
        // Logged rows and events follow the retention instead, so 11 days is past the limit.
        old.logged.push_back(At(now - 11 * kDay + i, i));  // past the retention
        old.events.push_back({now - 11 * kDay + i, records::EventKind::Command, "old", ""});
    }
    // Each table also gets one row just inside its limit: 47 hours for samples, and 9 days for
    // logged rows and events. That row must survive every pass.
    old.samples.push_back(At(now - 47 * kHour, 1));
    old.logged.push_back(At(now - 9 * kDay, 1));
    old.events.push_back({now - 9 * kDay, records::EventKind::Command, "kept", ""});
    // Writing at now minus 12 days makes all 451 rows recent at write time, so they all land
    // before pruning begins.
    ASSERT_TRUE(store.write(old, now - 12 * kDay));  // nothing old yet at that time
    // Reads through the store's own connection, so the counts reflect what the store has written.
    auto count = [&](const QString& table) {
        QSqlQuery q(store.database());
        q.exec("SELECT count(*) FROM " + table);
        q.next();
        return q.value(0).toInt();
    };
    EXPECT_EQ(count("samples"), 451);
    // Each empty write at now removes at most 200 old rows per table. 450 old rows plus 1 recent
    // row gives 451, then 251, then 51, and finally 1, when only the recent row is left.
    for (int expected : {251, 51, 1}) {
        ASSERT_TRUE(store.write(records::Batch{}, now));
        EXPECT_EQ(count("samples"), expected);
        EXPECT_EQ(count("logged"), expected);
        EXPECT_EQ(count("events"), expected);
    }
    EXPECT_EQ(EventsIn(path), std::vector<QString>{"command|kept|"});
}

using RecordFaults = RecordFixture;

// A record that cannot be opened: the station goes on, says why, and catches up later.
TEST_F(RecordFaults, AFolderThatCannotBeWrittenStopsRecordingUntilItCan) {
    const QString folder = dir.filePath("data");
    // A plain file at the folder's path makes creating the folder and the record fail.
    QFile blocker(folder);  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    makeRecorder(folder);
    connect();
    // The tick's number comes back as the sample's first value, as the r100 check at the end
    // shows.
    tick(1);
    EXPECT_TRUE(recorder->statusText().startsWith("Recording stopped: cannot open the record"))
        << recorder->statusText().toStdString();
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder can now be created, but the retry has a delay that has not yet passed, so no
    // record file may exist yet.
    tick(2);  // too soon: the retry waits
    // The fixture's station records skid 6, so this is the file it would create.
    EXPECT_FALSE(QFileInfo::exists(records::RecordPath(folder, 6)));
    // Advancing the fixture clock by 10,000 ms lets the waiting retry run on the next tick.
    clock += 10000;
    tick(3);
    EXPECT_EQ(recorder->statusText(), "");
    const std::vector<QString> got = EventsIn(records::RecordPath(folder, 6));
    // The connection event comes before the failure and resume events, although it happened while
    // no record could be opened, so events are kept in memory along with samples.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], "connection|On-line: connection made|OK");
    EXPECT_TRUE(got[1].startsWith("recording|Recording stopped|cannot open")) << got[1];
    EXPECT_EQ(got[2], "recording|Recording resumed|");
    std::vector<int> r100;
    for (const auto& row : SamplesIn(records::RecordPath(folder, 6), "samples"))
        r100.push_back(row.second);
    // The samples from ticks 1 and 2, taken while there was no record, are written once it opens,
    // in order and without gaps.
    EXPECT_EQ(r100, (std::vector<int>{1, 2, 3}));  // kept in memory meanwhile
}

// The record's own settings (the retention, the sample interval) chosen while the record
// cannot be written are kept with it once it can; the next station on it learns them.
TEST_F(RecordFaults, SettingsOfTheRecordWaitForARecordThatWorks) {
    const QString folder = dir.filePath("data");
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    makeRecorder(folder);
    connect();
    // 0 and one above kMaxRetentionDays are refused. A value in range is accepted even while the
    // record cannot be opened.
    EXPECT_FALSE(recorder->setRetentionDays(0));
    EXPECT_FALSE(recorder->setRetentionDays(records::kMaxRetentionDays + 1));
    ASSERT_TRUE(recorder->setRetentionDays(30));
    // The block covers R200..R221, so index 214 - 200 = 14 is R214, the sample time in hhmm form:
    // 15 means 00:15.
    int32_t settings[22] = {};
    settings[214 - 200] = 15;  // sample time 00:15
    // Hands the block over as if it had been written with a successful link result, which is how
    // the recorder learns the sample time.
    recorder->settingsWrite(settings, LINK_OK);
    tick(1);
    ASSERT_FALSE(recorder->statusText().isEmpty());
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    clock += 10000;
    tick(2);
    ASSERT_EQ(recorder->statusText(), "");
    // The values chosen while the record was down reach the store only after it opens; 00:15 is
    // stored as "15" minutes.
    recorder->withStore([](records::Store& store) {
        EXPECT_EQ(store.retentionDays(), 30);
        EXPECT_EQ(store.meta("sample_minutes"), "15");
    });
    // A fresh recorder starts at the default retention and only adopts the record's 30 days after
    // its first tick on a connected link.
    makeRecorder(folder);  // the next start of the station
    EXPECT_EQ(recorder->retentionDays(), records::kDefaultRetentionDays);
    connect();
    tick(3);
    EXPECT_EQ(recorder->retentionDays(), 30);
    EXPECT_EQ(recorder->sampleMinutes(), 15);
}

TEST_F(RecordFaults, AReadOnlyFolderStopsRecording) {
    // Root ignores permission bits, so the folder would stay writable and the expected stop would
    // never happen.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const QString folder = dir.filePath("ro");
    QDir().mkpath(folder);
    // Read and search only, with no write bit for the owner, so the record file cannot be created
    // inside.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    makeRecorder(folder);
    connect();
    tick(1);
    EXPECT_TRUE(recorder->statusText().startsWith("Recording stopped: cannot open"));
    // Restores the write bit so QTemporaryDir can delete the folder afterwards.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(RecordFaults, ARecordLockedByAnotherProgramIsWrittenWhenTheLockGoes) {
    connect();
    tick(1);
    // A separate named connection on the same file plays the other program. Its name is needed
    // again to remove it below.
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-program");
    other.setDatabaseName(path());
    ASSERT_TRUE(other.open());
    QSqlQuery lock(other);
    // An exclusive transaction holds the file's lock, so the recorder's writes cannot commit while
    // it lasts.
    ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
    tick(2);
    tick(3);
    EXPECT_EQ(recorder->statusText(), "Recording stopped: the record is locked by another program");
    ASSERT_TRUE(lock.exec("COMMIT"));
    // Qt's removeDatabase wants no query or QSqlDatabase still using the connection, so the query
    // and the handle are dropped first.
    lock = QSqlQuery();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other-program");
    clock += 10000;
    tick(4);
    EXPECT_EQ(recorder->statusText(), "");
    std::vector<int> r100;
    for (const auto& row : SamplesIn(path(), "samples")) r100.push_back(row.second);
    // Samples 2 and 3, taken while the file was locked, were held and written after the lock went,
    // so the record has no gap.
    EXPECT_EQ(r100, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(RecordFaults, ADamagedFileIsSetAsideAndANewRecordStarts) {
    QFile damaged(path());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x' lack the SQLite file header, so opening the path finds a damaged file
    // rather than an empty one.
    damaged.write(QByteArray(8192, 'x'));
    damaged.close();
    connect();
    tick(1);
    EXPECT_EQ(recorder->statusText(), "");
    // The damaged file is renamed to the skid 6 record's name with a .damaged- suffix. Exactly one
    // such file must exist, and a fresh record takes its place.
    const QStringList aside = QDir(dir.path()).entryList({"Toravel-skid6.db.damaged-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.filePath(aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(8192, 'x'));  // the evidence is kept as it was
    const std::vector<QString> got = events();
    ASSERT_EQ(got.size(), 2u);
    // The set-aside event comes first, ahead of the connection event, in the new record.
    EXPECT_TRUE(got[0].startsWith("recording|Damaged record set aside|")) << got[0];
    EXPECT_EQ(got[1], "connection|On-line: connection made|OK");
}

TEST_F(RecordFaults, AFullDiskStopsRecordingAndItResumesWhenThereIsRoom) {
    connect();
    tick(1);
    int used = 0;
    // The first call stores the file's current page count in used. Each call then caps
    // max_page_count at used times factor, so factor 1 stops the file from growing and factor 100
    // leaves ample room.
    auto limitPages = [&](int factor) {
        recorder->withStore([&](records::Store& store) {
            QSqlQuery pages(store.database());
            if (used == 0 && pages.exec("PRAGMA page_count") && pages.next())
                used = pages.value(0).toInt();
            pages.exec(QString("PRAGMA max_page_count = %1").arg(used * factor));
        });
    };
    limitPages(1);
    ASSERT_GT(used, 0);
    int ticks = 1;
    while (recorder->statusText().isEmpty() && ticks < 5000) tick(++ticks);
    EXPECT_EQ(recorder->statusText(), "Recording stopped: disk full");
    limitPages(100);
    clock += 10000;
    tick(++ticks);
    EXPECT_EQ(recorder->statusText(), "");
    const auto rows = SamplesIn(path(), "samples");
    ASSERT_FALSE(rows.empty());
    // One row per tick, with the last equal to the final tick number, shows that the samples taken
    // while the disk was full were buffered and written afterwards.
    EXPECT_EQ(rows.back().second, ticks);
    EXPECT_EQ(static_cast<int>(rows.size()), ticks);  // nothing lost while it was full
}

// Two stations on one PC, one per skid, share the data folder; a third, by mistake on the
// first one's skid, writes into the same file at the same time. Every writer runs on a thread
// of its own, so the commits really meet.
TEST(RecordSharing, StationsOnOnePcKeepEveryRowAndASoundFile) {
    QTemporaryDir dir;
    // The third station shares skid 6 with the first, so two writers commit into one file.
    const std::array<int, 3> skids = {6, 7, 6};
    // The third clock runs 500 ms behind the first, so the two skid 6 stations never share a
    // timestamp.
    std::array<int64_t, 3> clocks = {1'800'000'000'000, 1'800'000'000'000, 1'800'000'000'500};
    std::vector<std::unique_ptr<records::Recorder>> stations;
    for (size_t i = 0; i < skids.size(); ++i) {
        records::RecorderOptions options;
        options.folder = dir.path();
        // Each clock reads its own entry of clocks by reference, so the increments in the loop
        // below are what the recorder sees.
        options.clock = [&clocks, i] { return clocks[i]; };
        stations.push_back(std::make_unique<records::Recorder>(options));
        stations.back()->onlineCommand(LINK_OK);
        stations.back()->skidNumber(skids[i]);
    }
    constexpr int kTicks = 300;
    for (int tick = 1; tick <= kTicks; ++tick) {
        for (size_t i = 0; i < stations.size(); ++i) {
            clocks[i] += 1000;
            std::vector<int32_t> values(22, 0);
            // The skid goes in the thousands and the tick in the units: skid 7 at tick 42 gives
            // 7042, and r100 / 1000 recovers 7.
            values[0] = skids[i] * 1000 + tick;
            stations[i]->tick(recordtest::PictureTick(values, std::string(22, '0')));
        }
    }
    for (auto& station : stations) {
        station->sync();
        EXPECT_EQ(station->statusText(), "");
    }
    // Destroying the recorders closes their files before the files are read back.
    stations.clear();
    // Skid 6 holds both of its stations' rows, 2 × 300 = 600; skid 7 holds 300. Every row must
    // decode to its own skid.
    for (const auto& [skid, expected] : {std::pair{6, 2 * kTicks}, std::pair{7, kTicks}}) {
        const QString path = records::RecordPath(dir.path(), skid);
        const auto rows = SamplesIn(path, "samples");
        EXPECT_EQ(static_cast<int>(rows.size()), expected) << "skid " << skid;
        for (const auto& [t, r100] : rows) EXPECT_EQ(r100 / 1000, skid) << t;
        {
            QSqlDatabase db = records::OpenReader(path, "sharing");
            QSqlQuery check(db);
            // SQLite's integrity_check returns the single row "ok" for a sound file.
            ASSERT_TRUE(check.exec("PRAGMA integrity_check") && check.next());
            EXPECT_EQ(check.value(0).toString(), "ok") << "skid " << skid;
        }
        // Runs after the inner scope has destroyed db and check, since Qt's removeDatabase wants
        // no object still using the connection.
        QSqlDatabase::removeDatabase("sharing");
    }
}

TEST(RecordFolder, TheDataFolderWhenWritableElseTheUsersOwn) {
    QTemporaryDir dir;
    EXPECT_EQ(records::RecordFolder(dir.path()), QDir::cleanPath(dir.path()));
    // A Windows drive path that cannot be used as a folder here makes RecordFolder fall back to
    // another folder, which must exist.
    const QString fallback = records::RecordFolder("C:\\Skid\\");
    EXPECT_NE(fallback, "C:\\Skid\\");
    EXPECT_TRUE(QFileInfo(fallback).isDir());
    // The skid number is part of the record's path, so each skid gets its own file.
    EXPECT_NE(records::RecordPath(dir.path(), 6), records::RecordPath(dir.path(), 7));
}

}  // namespace
