// Reading the record back for the windows: the journal's filters and pages, the trend's
// thinned lines with their gaps, and the CSV files.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "records/Csv.h"
#include "records/Queries.h"
#include "records/Store.h"
#include "tests/records/RecordFixture.h"

namespace {

using records::EventKind;

// A fixed base time in milliseconds, so every stored row has a known timestamp.
constexpr int64_t kT0 = 1'800'000'000'000;

class JournalQueries : public ::testing::Test {
  protected:
    // Stores five events of different kinds one second apart, then opens a separate reader
    // connection named journal-test.
    void SetUp() override {
        ASSERT_TRUE(store.open(dir.filePath("r.db")));
        records::Batch batch;
        batch.events = {
            {kT0 + 1000, EventKind::AlarmRaised, "Emergency stop", "F112 raised"},
            {kT0 + 2000, EventKind::Command, "Run", "OK"},
            {kT0 + 3000, EventKind::AlarmCleared, "No Emergency stop", "F112 cleared"},
            {kT0 + 4000, EventKind::Settings, "Settings written (1 changed)", "R205: 20 -> 26_%"},
            {kT0 + 5000, EventKind::Connection, "Connection lost", "timeout"},
        };
        ASSERT_TRUE(store.write(batch, kT0));
        reader = records::OpenReader(dir.filePath("r.db"), "journal-test");
    }
    void TearDown() override { reader.close(); }
    // Keeps only each row's text, so pages can be compared as plain lists.
    std::vector<QString> texts(const records::JournalFilter& filter, int offset = 0,
                               int limit = 100) {
        std::vector<QString> out;
        for (const auto& row : records::JournalPage(reader, filter, offset, limit))
            out.push_back(row.event.text);
        return out;
    }

    QTemporaryDir dir;
    records::Store store;
    QSqlDatabase reader;
};

TEST_F(JournalQueries, NewestFirstFilteredByKindTimeAndSearch) {
    records::JournalFilter all;
    // Pages come newest first.
    EXPECT_EQ(texts(all), (std::vector<QString>{"Connection lost", "Settings written (1 changed)",
                                                "No Emergency stop", "Run", "Emergency stop"}));
    // Offset 1 skips the newest event and limit 2 stops after the next two.
    EXPECT_EQ(texts(all, 1, 2),
              (std::vector<QString>{"Settings written (1 changed)", "No Emergency stop"}));
    EXPECT_EQ(records::JournalCount(reader, all), 5);

    records::JournalFilter alarms;
    alarms.kinds = {EventKind::AlarmRaised, EventKind::AlarmCleared};
    EXPECT_EQ(texts(alarms), (std::vector<QString>{"No Emergency stop", "Emergency stop"}));

    records::JournalFilter window;
    window.fromMs = kT0 + 2000;
    window.toMs = kT0 + 4000;  // exclusive
    // From is inclusive and to is exclusive: the events at +2000 and +3000 are in, the one at
    // +4000 is out.
    EXPECT_EQ(texts(window), (std::vector<QString>{"No Emergency stop", "Run"}));

    records::JournalFilter search;
    search.search = "emergency";  // any case, text or details
    EXPECT_EQ(records::JournalCount(reader, search), 2);
    search.search = "_%";  // wildcards of LIKE are taken literally
    // Only "R205: 20 -> 26_%" holds the literal "_%".
    EXPECT_EQ(texts(search), std::vector<QString>{"Settings written (1 changed)"});
    search.search = "f112";
    // "f112" matches the details of both the raised and the cleared alarm.
    EXPECT_EQ(records::JournalCount(reader, search), 2);

    // With the five events stored in order, passing 3 yields the two later ones, newest first.
    const auto newer = records::JournalSince(reader, all, 3);
    ASSERT_EQ(newer.size(), 2u);
    EXPECT_EQ(newer[0].event.text, "Connection lost");
}

// A missing value gives a row with no values, a gap; otherwise only column 0 is set and the other
// columns are zero.
records::Sample Row(int64_t t, std::optional<int> r100) {
    if (!r100) return {t, std::nullopt};
    records::Values v{};
    v[0] = *r100;
    return {t, v};
}

TEST(TrendQueries, GapsStayGapsAndPeaksSurviveThinning) {
    QTemporaryDir dir;
    records::Store store;
    ASSERT_TRUE(store.open(dir.filePath("r.db")));
    records::Batch batch;
    // 1000 s of data with one peak and one gap.
    for (int i = 0; i < 1000; ++i) {
        std::optional<int> v = 100;
        if (i == 500) v = 900;
        if (i == 700) v = std::nullopt;
        batch.samples.push_back(Row(kT0 + i * 1000LL, v));
    }
    ASSERT_TRUE(store.write(batch, kT0));
    QSqlDatabase reader = records::OpenReader(dir.filePath("r.db"), "trend-test");

    // Few rows: drawn as they are.
    auto raw = records::TrendSeries(reader, kT0 + 698'000, kT0 + 703'000, {0}, 100)[0];
    ASSERT_EQ(raw.size(), 5u);
    EXPECT_EQ(raw[1].value, 100);
    EXPECT_FALSE(raw[2].value.has_value());
    EXPECT_EQ(raw[3].value, 100);

    // Thinned to 50 buckets: the peak and the gap are still there, far fewer points.
    auto thin = records::TrendSeries(reader, kT0, kT0 + 1'000'000, {0}, 50)[0];
    EXPECT_LE(thin.size(), 110u);
    int peaks = 0, gaps = 0;
    for (const auto& p : thin) {
        if (!p.value) ++gaps;
        if (p.value == 900) ++peaks;
    }
    // Thinning must keep the single peak and the single gap rather than averaging them away.
    EXPECT_EQ(peaks, 1);
    EXPECT_EQ(gaps, 1);
    reader.close();
}

TEST(CsvExport, Utf8IsoTimesAndTheUsersDecimalSeparator) {
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    std::vector<records::StoredEvent> events(1);
    events[0].event = {kT0, EventKind::Settings, "Settings written; 1 \"changed\"",
                       "R205: 20 -> 26"};
    const QByteArray csv = records::EventsCsv(events, german);
    // The file starts with the UTF-8 byte order mark, which mid(3) strips before the CRLF lines
    // are split.
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(csv.mid(3)).split("\r\n");
    EXPECT_EQ(lines[0], "Time;Kind;Text;Details;Station;PLC");
    const QString time = records::IsoLocalTime(kT0);
    EXPECT_TRUE(QDateTime::fromString(time, Qt::ISODateWithMs).toMSecsSinceEpoch() == kT0) << time;
    // The offset shows up as Z, a plus sign or a minus sign after index 10, past the hyphens of
    // the date.
    EXPECT_TRUE(time.contains('T') &&
                (time.endsWith('Z') || time.contains('+') || time.lastIndexOf('-') > 10))
        << time;  // the offset is written
    // The text holds a semicolon and quotes, so it is quoted with the inner quotes doubled;
    // Station and PLC are empty.
    EXPECT_EQ(lines[1],
              time + ";settings;\"Settings written; 1 \"\"changed\"\"\";R205: 20 -> 26;;");

    std::vector<records::Sample> rows = {Row(kT0, 283), Row(kT0 + 1000, std::nullopt)};
    // The column's divisor of 10 turns the stored 283 into 28.3.
    const std::vector<records::TrendColumn> columns = {{0, "Water temperature (\u00b0C)", 10}};
    const QStringList de =
        QString::fromUtf8(records::SamplesCsv(rows, columns, german).mid(3)).split("\r\n");
    EXPECT_EQ(de[0], "Time;Water temperature (\u00b0C)");
    EXPECT_EQ(de[1], time + ";28,3");
    // A gap row keeps its time and leaves the value field empty.
    EXPECT_EQ(de[2], records::IsoLocalTime(kT0 + 1000) + ";");  // a gap is an empty field
    const QStringList en =
        QString::fromUtf8(records::SamplesCsv(rows, columns, english).mid(3)).split("\r\n");
    // The English locale uses a comma between fields and a point as the decimal mark.
    EXPECT_EQ(en[1], time + ",28.3");
}

}  // namespace
