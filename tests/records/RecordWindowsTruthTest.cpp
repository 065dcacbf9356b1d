// What the record's windows show the operator and keep for him: the live journal keeps his
// place, a record that cannot be read or a file that cannot be written says so, times that
// repeat carry their offset, the trend reads the record again at a zoomed range, each unit
// has its axis, and the status panel fits the main window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QValueAxis>

#include "records/DataFolder.h"
#include "records/JournalModel.h"
#include "records/JournalWindow.h"
#include "records/RecordStatus.h"
#include "records/TrendChannels.h"
#include "records/TrendsWindow.h"
#include "tests/records/RecordFixture.h"

namespace {

using recordtest::RecordFixture;
using WindowTruth = RecordFixture;

TEST_F(WindowTruth, NewEventsKeepTheJournalsScrollPositionAndSelection) {
    connect();
    for (int i = 0; i < 1200; ++i) recorder->plcCommand(QString("Run %1").arg(i), LINK_OK);
    recorder->sync();
    records::JournalWindow journal(recorder.get());
    journal.resize(820, 520);
    journal.show();
    records::JournalModel* model = journal.model();
    model->sync();
    QTableView* table = journal.table();
    table->scrollTo(model->index(300, 0), QAbstractItemView::PositionAtTop);
    table->selectRow(305);
    const QString selected = model->data(model->index(305, 2), Qt::DisplayRole).toString();
    const int top = table->rowAt(0);
    const QString atTop = model->data(model->index(top, 2), Qt::DisplayRole).toString();
    ASSERT_FALSE(selected.isEmpty());
    for (int i = 0; i < 3; ++i) recorder->plcCommand(QString("Stop %1").arg(i), LINK_OK);
    recorder->sync();  // eventsWritten: the journal adds them
    model->sync();
    EXPECT_EQ(model->matching(), 1204);
    EXPECT_EQ(model->data(model->index(0, 2), Qt::DisplayRole).toString(), "Stop 2");
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(model->data(rows[0].siblingAtColumn(2), Qt::DisplayRole).toString(), selected);
    EXPECT_EQ(model->data(model->index(table->rowAt(0), 2), Qt::DisplayRole).toString(), atTop);
}

TEST_F(WindowTruth, ARecordThatCannotBeReadIsSaidSoNotShownAsEmpty) {
    connect();
    tick(1);
    makeRecorder(dir.path());  // the next start: the journal shows the record written last
    records::JournalWindow journal(recorder.get());
    QFile file(path());
    file.remove();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, 'x'));
    file.close();
    journal.refresh();
    journal.model()->sync();
    EXPECT_TRUE(journal.statusLine().startsWith("The record cannot be read: "))
        << journal.statusLine();
}

TEST_F(WindowTruth, AnExportThatCannotBeWrittenSaysSoAndLeavesNothing) {
    connect();
    tick(1);
    tick(2);
    records::JournalWindow journal(recorder.get());
    journal.refresh();
    journal.model()->sync();
    records::TrendsWindow trends(recorder.get());
    trends.setChannels({0});
    trends.showRange(clock - 5000, clock + 1000);
    trends.sync();
    const QString nowhere = dir.filePath("missing/folder/out.csv");
    EXPECT_FALSE(journal.exportCsv(nowhere));
    EXPECT_TRUE(journal.statusLine().startsWith("Export to " + nowhere + " failed: "))
        << journal.statusLine();
    EXPECT_FALSE(trends.exportCsv(nowhere));
    EXPECT_TRUE(trends.statusLine().startsWith("Export to " + nowhere + " failed: "))
        << trends.statusLine();
    EXPECT_FALSE(trends.exportPng(dir.filePath("missing/out.png")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
    // A place that can be written takes the whole file.
    EXPECT_TRUE(journal.exportCsv(dir.filePath("journal.csv")));
    EXPECT_TRUE(trends.exportCsv(dir.filePath("trend.csv")));
}

// The autumn night the clocks go back from 03:00 to 02:00 (Amsterdam, 2026-10-25): the
// repeated hour's times carry their offset, so the journal's order reads right.
TEST(JournalTimes, TimesThatRepeatCarryTheirOffset) {
    const QTimeZone zone("Europe/Amsterdam");
    ASSERT_TRUE(zone.isValid());
    const int64_t change = QDateTime(QDate(2026, 10, 25), QTime(1, 0), QTimeZone::utc())
                               .toMSecsSinceEpoch();  // 03:00 CEST becomes 02:00 CET
    const struct {
        int64_t utcMs;
        const char* shown;
    } cases[] = {
        {change - 3'600'001, "2026-10-25 01:59:59"},
        {change - 3'600'000 + 49'000, "2026-10-25 02:00:49 +02:00"},
        {change - 62'000, "2026-10-25 02:58:58 +02:00"},
        {change + 49'000, "2026-10-25 02:00:49 +01:00"},
        {change + 3'599'000, "2026-10-25 02:59:59 +01:00"},
        {change + 3'600'000, "2026-10-25 03:00:00"},
        {QDateTime(QDate(2026, 3, 29), QTime(1, 30), QTimeZone::utc()).toMSecsSinceEpoch(),
         "2026-03-29 03:30:00"},  // spring: an hour skipped, none repeated
    };
    for (const auto& c : cases) EXPECT_EQ(records::JournalTime(c.utcMs, zone), c.shown);
}

TEST(TrendTimeAxis, RoundTicksWithTheDateAndOffsetsWhereTimesRepeat) {
    const QTimeZone zone("Europe/Amsterdam");
    const auto local = [&](int d, int h, int m) {
        return QDateTime(QDate(2026, 10, d), QTime(h, m), zone).toMSecsSinceEpoch();
    };
    // An hour from 10:07: round ten minutes, the date at the first tick.
    auto ticks = records::TimeTicks(local(20, 10, 7), local(20, 11, 7), 7, zone);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks[0].label, "20-10 10:10");
    EXPECT_EQ(ticks[1].label, "10:20");
    // Seven days: one tick a day at midnight, each with its date.
    ticks = records::TimeTicks(local(13, 9, 30), local(20, 9, 30), 7, zone);
    ASSERT_EQ(ticks.size(), 7u);
    EXPECT_EQ(ticks[0].label, "14-10 00:00");
    EXPECT_EQ(ticks[6].label, "20-10 00:00");
    // The night the clocks go back: every label unique, times increasing, the repeated
    // hour's labels with their offset.
    ticks = records::TimeTicks(local(25, 0, 0), local(25, 5, 0), 12, zone);
    QStringList labels;
    for (size_t i = 0; i < ticks.size(); ++i) {
        labels << ticks[i].label;
        if (i > 0) {
            EXPECT_GT(ticks[i].utcMs, ticks[i - 1].utcMs);
        }
    }
    EXPECT_EQ(labels.removeDuplicates(), 0) << labels.join(", ").toStdString();
    EXPECT_TRUE(labels.contains("02:00 +02:00")) << labels.join(", ").toStdString();
    EXPECT_TRUE(labels.contains("02:00 +01:00")) << labels.join(", ").toStdString();
}

// A zoom reads the record again at the zoomed range: the value under the cursor is the one
// the record holds, not a week's thinned line stretched.
TEST_F(WindowTruth, AZoomReadsTheRecordAgainAtTheZoomedRange) {
    connect();
    clock = clock / 60'000 * 60'000;
    for (int i = 0; i < 1800; ++i) tick(i % 600 == 300 ? 296 : 284 - (i % 7));
    records::TrendsWindow trends(recorder.get());
    trends.setChannels({0});
    const int64_t end = clock + 1000;
    trends.showRange(end - 7 * 86'400'000LL, end);
    trends.sync();
    const size_t week = trends.lines()[0].size();
    const int64_t at = clock - 100'000;  // a row of 284 - k
    trends.zoomAround(at, 20.0 * 60'000 / (7 * 86'400'000.0));
    trends.sync();
    EXPECT_LT(trends.shownTo() - trends.shownFrom(), 21 * 60'000);
    EXPECT_LE(trends.shownFrom(), at);
    EXPECT_GE(trends.shownTo(), at);
    const auto& zoomed = trends.lines()[0];
    EXPECT_GT(zoomed.size(), week);  // every second's row
    const std::optional<double> v = records::ValueAt(zoomed, 10, at);
    ASSERT_TRUE(v.has_value());
    const int i = static_cast<int>((at - (clock - 1'799'000)) / 1000);
    EXPECT_DOUBLE_EQ(*v, (284 - (i % 7)) / 10.0);
    trends.backToChosenRange();
    trends.sync();
}

TEST_F(WindowTruth, EachUnitHasItsAxisAndUnusedRegistersAreNotOffered) {
    connect();
    for (int i = 0; i < 20; ++i) {
        clock += 1000;
        plc::Tick t = recordtest::PictureTick(std::vector<int32_t>(22, 0), std::string(22, '0'));
        t.pictureBlocks[0].registers[0] = 279;      // 27.9 °C
        t.pictureBlocks[0].registers[6] = 300 + i;  // mV
        recorder->tick(t);
    }
    recorder->sync();
    records::TrendsWindow trends(recorder.get());
    trends.setChannels({0, 6, 19});
    trends.showRange(clock - 30'000, clock + 1000);
    trends.sync();
    EXPECT_EQ(trends.shown(), (std::vector<int>{0, 6}));  // R119 is not offered
    QValueAxis* celsius = trends.axisFor(0);
    QValueAxis* millivolt = trends.axisFor(6);
    ASSERT_TRUE(celsius && millivolt);
    EXPECT_NE(celsius, millivolt);
    EXPECT_LE(celsius->min(), 27.9);
    EXPECT_GE(celsius->max(), 27.9);
    EXPECT_LT(celsius->max() - celsius->min(), 5.0);  // not flat at the bottom of 0..320
    EXPECT_GE(millivolt->max(), 319.0);
    for (const records::TrendChannel& c : records::ListedTrendChannels())
        EXPECT_FALSE(c.unit.isEmpty()) << c.name.toStdString();
}

// "Recording stopped: <reason>" in the main window at its smallest: cut with an ellipsis
// (the whole text in its tool tip), never over the other panels.
TEST(RecordStatusPanel, ALongReasonFitsTheNarrowMainWindow) {
    QMainWindow main;
    main.resize(625, 400);
    auto* panel0 = new QLabel("Connection with Skid:6 - TCP 10.0.0.7:502");
    panel0->setMinimumWidth(280);
    main.statusBar()->addWidget(panel0);
    QTemporaryDir dir;
    std::unique_ptr<records::Recorder> recorder =
        records::StartRecording(main, dir.path(), [](int) { return QString(); });
    main.show();
    const QString reason =
        "Recording stopped: the record is damaged (database disk image is malformed)";
    emit recorder->statusChanged(reason);
    QCoreApplication::processEvents();
    auto* panel = main.findChild<QLabel*>("RecordStatus");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->toolTip(), reason);
    EXPECT_NE(panel->text(), reason);
    EXPECT_TRUE(panel->text().startsWith("Recording stopped")) << panel->text().toStdString();
    EXPECT_LE(panel->geometry().right(), main.statusBar()->width());
    EXPECT_GE(panel->geometry().left(), panel0->geometry().right());
    records::StopRecording(recorder);
}

}  // namespace
