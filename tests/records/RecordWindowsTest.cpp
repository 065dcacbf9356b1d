// The journal's and trends' windows over a small record: the controls' filter, the shown
// rows, the exports, the trend's gaps and the value under the cursor, and the menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>

#include "records/JournalModel.h"
#include "records/JournalWindow.h"
#include "records/RecordStatus.h"
#include "records/TrendChannels.h"
#include "records/TrendsWindow.h"
#include "tests/records/RecordFixture.h"

namespace {

using records::EventKind;
using recordtest::RecordFixture;

// MakeJournalFilter turns the kind and range choices into a filter. Range 0 has no bounds; ranges
// 1, 2 and 3 reach back 3,600,000 ms, 86,400,000 ms and seven days from now; range 4 takes the
// given from and to, here now - 5000 and now.
TEST(JournalControls, EachChoiceGivesItsFilter) {
    const int64_t now = 1'800'000'000'000;
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(now - 5000);
    const QDateTime to = QDateTime::fromMSecsSinceEpoch(now);
    struct Case {
        int kind, range;
        std::set<EventKind> kinds;
        std::optional<int64_t> fromMs, toMs;
    };
    const Case cases[] = {
        {0, 0, {}, std::nullopt, std::nullopt},
        {1, 1, {EventKind::AlarmRaised, EventKind::AlarmCleared}, now - 3'600'000, std::nullopt},
        {3, 2, {EventKind::Command}, now - 86'400'000, std::nullopt},
        {6, 3, {EventKind::AlarmReset}, now - 7 * 86'400'000LL, std::nullopt},
        {7, 4, {EventKind::Recording}, now - 5000, now},
    };
    for (const Case& c : cases) {
        const records::JournalFilter f =
            records::MakeJournalFilter(c.kind, c.range, from, to, "  stop ", now);
        EXPECT_EQ(f.kinds, c.kinds) << c.kind;
        EXPECT_EQ(f.fromMs, c.fromMs) << c.range;
        EXPECT_EQ(f.toMs, c.toMs) << c.range;
        EXPECT_EQ(f.search, "stop");
    }
    // Only five of the eight kind choices are checked case by case.
    EXPECT_EQ(records::JournalKindChoices().size(), 8);
}

using RecordWindows = RecordFixture;

// connect() leaves one event and 1200 commands follow, which gives the 1201 matching rows.
TEST_F(RecordWindows, TheJournalShowsPagesNewestFirstAndExportsWhatItShows) {
    connect();
    for (int i = 0; i < 1200; ++i) recorder->plcCommand(QString("Run %1").arg(i), LINK_OK);
    recorder->sync();
    records::JournalWindow journal(recorder.get());
    journal.refresh();
    journal.model()->sync();  // read on the window's reading thread
    records::JournalModel* model = journal.model();
    EXPECT_EQ(model->matching(), 1201);
    // Only the first page is loaded; further rows come as the view asks for them.
    EXPECT_EQ(model->rowCount(), records::JournalModel::kPage);  // the rest on demand
    // Rows run newest first and column 2 holds the text, so row 0 is the last command, Run 1199.
    EXPECT_EQ(model->data(model->index(0, 2), Qt::DisplayRole).toString(), "Run 1199");
    const QString csv = dir.filePath("journal.csv");
    ASSERT_TRUE(journal.exportCsv(csv));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Splitting a file that ends in a newline leaves an empty last element, hence the extra one.
    EXPECT_EQ(lines.size(), 1 + 1201 + 1);  // heading, every row, the last line's end
}

TEST_F(RecordWindows, AnAlarmRowIsColoured) {
    connect();
    // Raising F112 puts an alarm event after connect()'s event, so the alarm is row 0 and the
    // older event is row 1.
    tick(1, true, {112});
    records::JournalWindow journal(recorder.get());
    journal.refresh();
    journal.model()->sync();
    const QModelIndex alarm = journal.model()->index(0, 0);
    EXPECT_EQ(journal.model()->data(alarm, Qt::BackgroundRole).value<QColor>(),
              records::JournalRowColour(EventKind::AlarmRaised));
    EXPECT_FALSE(journal.model()->data(journal.model()->index(1, 0), Qt::BackgroundRole).isValid());
}

TEST_F(RecordWindows, TheTrendBreaksAtAGapAndShowsNoValueThere) {
    connect();
    const int64_t first = clock + 1000;
    // Ticks i = 0..9 carry R100 = 250..259 at first + i * 1000 ms, and the read at i = 5 fails.
    for (int i = 0; i < 10; ++i) tick(250 + i, i != 5);  // R100 in 0.1 °C, one failed read
    records::TrendsWindow trends(recorder.get());
    trends.setChannels({0});
    // The range reaches one second past each end of the ticks.
    trends.showRange(first - 1000, clock + 1000);
    trends.sync();  // read on the window's reading thread
    ASSERT_EQ(trends.lines().size(), 1u);
    const auto pieces = records::TrendPieces(trends.lines()[0], 10);
    ASSERT_EQ(pieces.size(), 2u);  // drawn as two lines, not bridged
    // The first piece holds ticks 0..4, up to the failed read; 250 tenths are shown as 25.0.
    EXPECT_EQ(pieces[0].size(), 5u);
    EXPECT_DOUBLE_EQ(pieces[0][0].y(), 25.0);
    // first + 1000 is tick 1, so R100 = 251 shows as 25.1, with either decimal separator depending
    // on the locale.
    EXPECT_TRUE(trends.valueText(first + 1000).contains("R100: 25.1 \u00b0C") ||
                trends.valueText(first + 1000).contains("R100: 25,1 \u00b0C"))
        << trends.valueText(first + 1000).toStdString();
    // first + 5300 falls just after the failed read at first + 5000, so no value is shown there.
    EXPECT_TRUE(trends.valueText(first + 5300).contains("R100: -"))
        << trends.valueText(first + 5300).toStdString();
    EXPECT_TRUE(trends.exportPng(dir.filePath("t.png")));
    EXPECT_TRUE(trends.exportCsv(dir.filePath("t.csv")));
}

// The trends offer R100..R121 under the names the picture shows, blanks tidied, at the
// picture's scale; the registers that carry nothing keep their bare address.
TEST(TrendChannels, NamesUnitsAndScalesOfR100ToR121) {
    // Each channel's divisor scales the raw register to its unit; for example, R100 = 250 with
    // divisor 10 gives 25.0 °C.
    const std::vector<records::TrendChannel> channels = records::TrendChannels();
    ASSERT_EQ(channels.size(), 22u);
    const struct {
        int index;
        const char* name;
        const char* unit;
        int divisor;
    } cases[] = {
        {0, "R100 Water temperature in reaction tank", "\u00b0C", 10},
        {2, "R102 FA temperature in storage tank", "\u00b0C", 10},
        {4, "R104 Pressure H2O2 in storage tank", "Bar", 100},
        {6, "R106 Redox untreated", "mV", 1},
        {9, "R109 Sewage flow", "%", 10},
        {12, "R112 Value dosing pump FA", "mL", 1},
        {17, "R117 Setpoint transfer pump FA", "%", 10},
        {18, "R118", "", 1},
        {21, "R121", "", 1},
    };
    for (const auto& c : cases) {
        const records::TrendChannel& channel = channels[static_cast<size_t>(c.index)];
        EXPECT_EQ(channel.index, c.index);
        EXPECT_EQ(channel.name.toStdString(), c.name) << c.index;
        EXPECT_EQ(channel.unit.toStdString(), c.unit) << c.index;
        EXPECT_EQ(channel.divisor, c.divisor) << c.index;
    }
}

// An existing About menu checks that Records is appended after it rather than put first.
TEST(RecordsMenu, JournalAndTrendsAtTheEndOfTheMenuBar) {
    QMainWindow main;
    main.menuBar()->addMenu("About");
    records::RecordWindows windows = records::AddRecordsMenu(main, nullptr);
    const QList<QAction*> menus = main.menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus.last()->text(), "Records");
    const QList<QAction*> items = menus.last()->menu()->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), "Journal");
    EXPECT_EQ(items[1]->text(), "Trends");
    EXPECT_EQ(items[3]->text(), "Keep logged data...");
    EXPECT_FALSE(items[3]->isEnabled());  // no recorder: nothing to set
    // Triggering Trends opens only the trends window and leaves the journal hidden.
    items[1]->trigger();
    EXPECT_TRUE(windows.trends->isVisible());
    EXPECT_FALSE(windows.journal->isVisible());
}

// The operator's answer reaches the recorder; a cancelled dialog changes nothing.
TEST(RecordsMenu, KeepLoggedDataAsksForDaysAndCancelKeepsThem) {
    QMainWindow main;
    QTemporaryDir dir;
    records::RecorderOptions options;
    options.folder = dir.path();
    records::Recorder recorder(options);
    records::RecordWindows windows = records::AddRecordsMenu(main, &recorder);
    QAction* keep = main.findChild<QAction*>("KeepLoggedData");
    ASSERT_NE(keep, nullptr);
    // The accepting pass runs first and sets 90 days; the cancelled pass offers 7, which is
    // dropped, so 90 is expected both times.
    for (const bool accept : {true, false}) {
        // A zero-delay timer fires once the modal dialog's event loop is running, and answers it.
        QTimer::singleShot(0, [accept] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // The dialog's upper limit comes from kMaxRetentionDays.
            EXPECT_EQ(dialog->intMaximum(), records::kMaxRetentionDays);
            dialog->setIntValue(accept ? 90 : 7);
            accept ? dialog->accept() : dialog->reject();
        });
        keep->trigger();
        EXPECT_EQ(recorder.retentionDays(), 90);
    }
}

}  // namespace

namespace {

TEST(RecordStatusPanel, ShownOnlyWhileRecordingIsStopped) {
    QMainWindow main;
    QTemporaryDir dir;
    std::unique_ptr<records::Recorder> recorder =
        records::StartRecording(main, dir.path(), [](int) { return QString(); });
    auto* panel = main.findChild<QLabel*>("RecordStatus");
    ASSERT_TRUE(panel);
    // The window is shown first because a child reports isVisible() only while its ancestors are
    // visible.
    main.show();
    EXPECT_FALSE(panel->isVisible());
    // Any non-empty status text shows the panel with that text, and an empty text hides it again.
    emit recorder->statusChanged("Recording stopped: disk full");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->text(), "Recording stopped: disk full");
    emit recorder->statusChanged("");
    EXPECT_FALSE(panel->isVisible());
    // StopRecording takes the recorder by reference and leaves the pointer null.
    records::StopRecording(recorder);
    EXPECT_EQ(recorder, nullptr);
}

}  // namespace
