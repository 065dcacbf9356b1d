// Reading the record for the windows: a page of the journal under a filter, and the
// samples of a time range for the trends. Plain functions over a connection of the
// reader's own, so a window never waits for the poll's writes (WAL).
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <set>
#include <vector>

#include "records/Csv.h"
#include "records/Event.h"

namespace records {

struct JournalFilter {
    std::set<EventKind> kinds;      // empty: every kind
    std::optional<int64_t> fromMs;  // UTC, inclusive
    std::optional<int64_t> toMs;    // UTC, exclusive
    QString search;                 // in text and details, case-insensitive
};

// Events matching the filter, newest first, from row offset on.
std::vector<StoredEvent> JournalPage(QSqlDatabase& db, const JournalFilter& filter, int offset,
                                     int limit);
// How many events match; error (when given) says why the record could not be read.
int JournalCount(QSqlDatabase& db, const JournalFilter& filter, QString* error = nullptr);
// The id of the newest event written, 0 when none.
int64_t NewestEventId(QSqlDatabase& db);
// Events newer than id (for a live journal), newest first.
std::vector<StoredEvent> JournalSince(QSqlDatabase& db, const JournalFilter& filter, int64_t id);

// Samples of [fromMs, toMs): the full-rate rows where they are still kept (the last 48
// hours of the record), the logged rows before that. Gap rows included.
std::vector<Sample> TrendSamples(QSqlDatabase& db, int64_t fromMs, int64_t toMs);

// One point of a trend line: a register's value at a time, or a gap.
struct TrendPoint {
    int64_t utcMs;
    std::optional<int32_t> value;  // nullopt: gap
};

// The points to draw of several registers (indexes into R100..R121) over [fromMs, toMs):
// raw rows when there are few, else per time bucket the lowest and highest value and a gap
// where the bucket holds one, worked out by SQLite over the chosen columns only.
std::vector<std::vector<TrendPoint>> TrendSeries(QSqlDatabase& db, int64_t fromMs, int64_t toMs,
                                                 const std::vector<int>& indexes, int buckets);

// A read-only connection of its own to a record; invalid when it cannot be opened.
QSqlDatabase OpenReader(const QString& path, const QString& connectionName);

}  // namespace records
