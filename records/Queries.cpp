/*
 * Builds and runs the SQL behind the journal and the trends against a record's SQLite file.
 * Journal queries share one WHERE builder, whose placeholders are bound in the order it adds them,
 * and one row reader; the column list adapts to records without station and PLC columns. Trend
 * queries split a span at the first full-rate sample: before it the logged table is read, after it
 * the samples table or, for buckets of a minute or more, the minute rows. Long spans are thinned
 * to each bucket's lowest and highest values.
 */
#include "records/Queries.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>

#include "records/Schema.h"
#include "records/Store.h"

namespace records {

namespace {

// Adds one placeholder per value and appends the values to binds in the same order, so callers
// bind these first and add their own terms after.
QString Where(const JournalFilter& filter, QVariantList& binds) {
    QStringList terms;
    if (!filter.kinds.empty()) {
        QStringList marks;
        for (EventKind kind : filter.kinds) {
            marks << "?";
            binds << KindName(kind);
        }
        terms << "kind IN (" + marks.join(',') + ")";
    }
    // The time range is half-open: from inclusive, to exclusive.
    if (filter.fromMs) {
        terms << "t >= ?";
        binds << QVariant::fromValue<qlonglong>(*filter.fromMs);
    }
    if (filter.toMs) {
        terms << "t < ?";
        binds << QVariant::fromValue<qlonglong>(*filter.toMs);
    }
    if (!filter.search.isEmpty()) {
        QString pattern = filter.search;
        // The backslash is escaped first so the escapes added for % and _ are not doubled.
        // Example: a search for 50%_a becomes %50\%\_a%, which finds those characters literally
        // anywhere in text or details.
        pattern.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_");
        pattern = "%" + pattern + "%";
        terms << "(text LIKE ? ESCAPE '\\' OR details LIKE ? ESCAPE '\\')";
        binds << pattern << pattern;
    }
    return terms.isEmpty() ? QString() : " WHERE " + terms.join(" AND ");
}

std::vector<StoredEvent> Events(QSqlDatabase& db, const QString& sql, const QVariantList& binds) {
    std::vector<StoredEvent> out;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // A query that cannot be prepared or run gives no rows rather than an error.
    if (!query.prepare(sql)) return out;
    for (int i = 0; i < binds.size(); ++i) query.bindValue(i, binds[i]);
    if (!query.exec()) return out;
    while (query.next()) {
        StoredEvent row;
        row.id = query.value(0).toLongLong();
        row.event.utcMs = query.value(1).toLongLong();
        // A kind name that is not recognised is shown as Recording.
        row.event.kind = KindFromName(query.value(2).toString()).value_or(EventKind::Recording);
        row.event.text = query.value(3).toString();
        row.event.details = query.value(4).toString();
        row.event.station = query.value(5).toString();
        row.event.plc = query.value(6).toString();
        out.push_back(std::move(row));
    }
    return out;
}

// The events' columns; a record of an earlier version has no station and PLC yet.
QString EventColumns(QSqlDatabase& db) {
    QSqlQuery info(db);
    bool station = false;
    if (info.exec("PRAGMA table_info(events)"))
        while (info.next()) station = station || info.value(1).toString() == "station";
    return station ? "SELECT id, t, kind, text, details, station, plc FROM events"
                   : "SELECT id, t, kind, text, details, '', '' FROM events";
}

void ReadSamples(QSqlDatabase& db, const QString& table, int64_t from, int64_t to,
                 std::vector<Sample>& out) {
    // Column 0 is t, then one column per value, so value i is read from column i + 1.
    QStringList columns{"t"};
    for (int i = 0; i < kValueCount; ++i) columns << ValueColumn(i);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QString("SELECT %1 FROM %2 WHERE t >= ? AND t < ? ORDER BY t")
                      .arg(columns.join(','), table));
    query.bindValue(0, QVariant::fromValue<qlonglong>(from));
    query.bindValue(1, QVariant::fromValue<qlonglong>(to));
    if (!query.exec()) return;
    while (query.next()) {
        Sample sample;
        sample.utcMs = query.value(0).toLongLong();
        // A null in the first value column leaves the sample without values; the other columns are
        // not checked.
        if (!query.isNull(1)) {
            Values values;
            for (int i = 0; i < kValueCount; ++i)
                values[static_cast<size_t>(i)] = query.value(i + 1).toInt();
            sample.values = values;
        }
        out.push_back(sample);
    }
}

}  // namespace

std::vector<StoredEvent> JournalPage(QSqlDatabase& db, const JournalFilter& filter, int offset,
                                     int limit) {
    QVariantList binds;
    const QString sql =
        EventColumns(db) + Where(filter, binds) +
        QString(" ORDER BY t DESC, id DESC LIMIT %1 OFFSET %2").arg(limit).arg(offset);
    return Events(db, sql, binds);
}

int JournalCount(QSqlDatabase& db, const JournalFilter& filter, QString* error) {
    QVariantList binds;
    QSqlQuery query(db);
    bool ok = query.prepare("SELECT count(*) FROM events" + Where(filter, binds));
    for (int i = 0; ok && i < binds.size(); ++i) query.bindValue(i, binds[i]);
    ok = ok && query.exec() && query.next();
    if (!ok) {
        // A damaged record reads as no events: the window says why instead.
        if (error) {
            const QSqlError e = query.lastError();
            *error = e.databaseText().isEmpty() ? e.text() : e.databaseText();
            if (error->isEmpty()) *error = "the record cannot be read";
        }
        return 0;
    }
    return query.value(0).toInt();
}

int64_t NewestEventId(QSqlDatabase& db) {
    QSqlQuery query(db);
    // On an empty table max(id) is null, which reads as 0, the same as a failed query.
    if (!query.exec("SELECT max(id) FROM events") || !query.next()) return 0;
    return query.value(0).toLongLong();
}

std::vector<StoredEvent> JournalSince(QSqlDatabase& db, const JournalFilter& filter, int64_t id) {
    QVariantList binds;
    QString where = Where(filter, binds);
    where += where.isEmpty() ? " WHERE id > ?" : " AND id > ?";
    binds << QVariant::fromValue<qlonglong>(id);
    // Newest first, as JournalModel puts the batch on top of its rows.
    return Events(db, EventColumns(db) + where + " ORDER BY t DESC, id DESC", binds);
}

std::vector<Sample> TrendSamples(QSqlDatabase& db, int64_t fromMs, int64_t toMs) {
    std::vector<Sample> out;
    // Where the full-rate rows begin; before that only the logged rows are left.
    int64_t fullFrom = toMs;
    QSqlQuery first(db);
    if (first.exec("SELECT min(t) FROM samples") && first.next() && !first.isNull(0))
        fullFrom = std::max<int64_t>(fromMs, first.value(0).toLongLong());
    if (fromMs < fullFrom) ReadSamples(db, "logged", fromMs, std::min(fullFrom, toMs), out);
    if (fullFrom < toMs) ReadSamples(db, "samples", fullFrom, toMs, out);
    return out;
}

namespace {

// One bucket of a thinned trend: its lowest value at its first time and its highest at its
// last (the line keeps its peaks), from the query's columns 4 on (low, high per register),
// and a gap after it where one of its rows was a gap.
void AppendBucket(const QSqlQuery& query, int64_t first, int64_t last, bool gap, size_t series,
                  std::vector<std::vector<TrendPoint>>& out) {
    for (size_t s = 0; s < series; ++s) {
        const QVariant low = query.value(4 + 2 * static_cast<int>(s));
        const QVariant high = query.value(5 + 2 * static_cast<int>(s));
        if (!low.isNull()) {
            out[s].push_back({first, low.toInt()});
            if (last != first) out[s].push_back({last, high.toInt()});
        }
        // The gap point sits 1 ms after the bucket so the line breaks right after its values.
        if (gap) out[s].push_back({last + 1, std::nullopt});
    }
}

void SeriesFrom(QSqlDatabase& db, const QString& table, int64_t from, int64_t to,
                const std::vector<int>& indexes, int buckets,
                std::vector<std::vector<TrendPoint>>& out) {
    // An empty or reversed span adds nothing to any series.
    if (from >= to) return;
    // At most one row per tick (a second) at full rate, one a minute in the logged table: a
    // bound on the rows taken from the time span, instead of a count that reads them all.
    const int64_t spacing = table == "samples" ? 1000 : 60'000;
    // Example: ten minutes of samples give at most 600,000 / 1,000 + 1 = 601 rows; with 300
    // buckets that exceeds 600 and they are thinned, with 301 they are read as they are.
    const int64_t rows = (to - from) / spacing + 1;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    QStringList columns;
    if (rows <= 2LL * buckets) {
        for (int index : indexes) columns << ValueColumn(index);
        query.prepare(QString("SELECT t, %1 FROM %2 WHERE t >= ? AND t < ? ORDER BY t")
                          .arg(columns.join(','), table));
    } else {
        for (int index : indexes) columns << QString("min(%1), max(%1)").arg(ValueColumn(index));
        // The span divided by the buckets, rounded up, at least 1 ms. Example: 600,000 ms over 300
        // buckets gives 2,000 ms, so b runs from 0 to 299.
        const int64_t width = std::max<int64_t>(1, (to - from + buckets - 1) / buckets);
        // count(t) - count(r100) counts the rows whose r100 is null, which marks a gap in the
        // bucket. from and width are written into the text as numbers; the span itself is bound.
        query.prepare(QString("SELECT (t - %1) / %2 AS b, min(t), max(t), count(t) - count(r100), "
                              "%3 FROM %4 WHERE t >= ? AND t < ? GROUP BY b ORDER BY b")
                          .arg(from)
                          .arg(width)
                          .arg(columns.join(','), table));
    }
    query.bindValue(0, QVariant::fromValue<qlonglong>(from));
    query.bindValue(1, QVariant::fromValue<qlonglong>(to));
    if (!query.exec()) return;
    const bool raw = rows <= 2LL * buckets;
    while (query.next()) {
        if (raw) {
            const int64_t t = query.value(0).toLongLong();
            for (size_t s = 0; s < indexes.size(); ++s) {
                const QVariant v = query.value(static_cast<int>(s) + 1);
                // Raw rows keep a null value as a point without a value.
                out[s].push_back({t, v.isNull() ? std::nullopt : std::optional(v.toInt())});
            }
            continue;
        }
        const int64_t first = query.value(1).toLongLong(), last = query.value(2).toLongLong();
        const bool gap = query.value(3).toLongLong() > 0;
        AppendBucket(query, first, last, gap, indexes.size(), out);
    }
}

// The full-rate part of a long trend from the minute rows: lowest and highest per bucket.
bool SeriesFromMinutes(QSqlDatabase& db, int64_t from, int64_t to, const std::vector<int>& indexes,
                       int buckets, std::vector<std::vector<TrendPoint>>& out) {
    const int64_t width = std::max<int64_t>(1, (to - from + buckets - 1) / buckets);
    QStringList columns;
    for (int index : indexes)
        columns << QString("min(%1), max(%2)").arg(LowColumn(index), HighColumn(index));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // max(t) + 59999 is the last millisecond of the latest minute row in the bucket.
    query.prepare(QString("SELECT (t - %1) / %2 AS b, min(t), max(t) + 59999, max(gap), %3 "
                          "FROM minutes WHERE t >= ? AND t < ? GROUP BY b ORDER BY b")
                      .arg(from)
                      .arg(width)
                      .arg(columns.join(',')));
    // Rounded down to its minute so the minute row that holds from is included. Example: from
    // 90,000 binds 60,000.
    query.bindValue(0, QVariant::fromValue<qlonglong>(from / 60'000 * 60'000));
    query.bindValue(1, QVariant::fromValue<qlonglong>(to));
    if (!query.exec()) return false;
    while (query.next()) {
        // Clamped to [from, to - 1], so a minute row that starts before from or ends after to does
        // not stretch the line outside the span.
        const int64_t first = std::max<int64_t>(from, query.value(1).toLongLong());
        const int64_t last = std::min<int64_t>(to - 1, query.value(2).toLongLong());
        const bool gap = query.value(3).toInt() > 0;
        AppendBucket(query, first, last, gap, indexes.size(), out);
    }
    return true;
}

// Whether the minute rows reach back to from (files of the first version have none).
bool MinutesCover(QSqlDatabase& db, int64_t from) {
    QSqlQuery query(db);
    // Covered when the first minute row starts no later than one minute after the minute holding
    // from. Example: from 90,000 is covered by a first row at 120,000 or earlier.
    return query.exec("SELECT min(t) FROM minutes") && query.next() && !query.isNull(0) &&
           query.value(0).toLongLong() <= from / 60'000 * 60'000 + 60'000;
}

}  // namespace

std::vector<std::vector<TrendPoint>> TrendSeries(QSqlDatabase& db, int64_t fromMs, int64_t toMs,
                                                 const std::vector<int>& indexes, int buckets) {
    std::vector<std::vector<TrendPoint>> out(indexes.size());
    if (indexes.empty() || toMs <= fromMs || buckets <= 0) return out;
    int64_t fullFrom = toMs;
    QSqlQuery first(db);
    if (first.exec("SELECT min(t) FROM samples") && first.next() && !first.isNull(0))
        fullFrom = std::max<int64_t>(fromMs, first.value(0).toLongLong());
    // Buckets are shared in proportion to the time each part covers. Example: 0 to 100,000 with
    // fullFrom 75,000 and 400 buckets gives 300 to logged and 100 to samples. Each part gets at
    // least one, so the total can exceed buckets by one.
    const double share =
        static_cast<double>(std::min(fullFrom, toMs) - fromMs) / static_cast<double>(toMs - fromMs);
    const int oldBuckets = std::max(1, static_cast<int>(buckets * share));
    // When samples start at or before fromMs this span is empty and SeriesFrom returns at once.
    SeriesFrom(db, "logged", fromMs, std::min(fullFrom, toMs), indexes, oldBuckets, out);
    const int fullBuckets = std::max(1, buckets - oldBuckets);
    // Buckets of a minute or more come from the minute rows: a tenth of a second per day
    // instead of reading every second's row.
    const bool byMinute = fullFrom < toMs && (toMs - fullFrom) / fullBuckets >= 60'000 &&
                          MinutesCover(db, fullFrom) &&
                          SeriesFromMinutes(db, fullFrom, toMs, indexes, fullBuckets, out);
    if (!byMinute) SeriesFrom(db, "samples", fullFrom, toMs, indexes, fullBuckets, out);
    return out;
}

QSqlDatabase OpenReader(const QString& path, const QString& connectionName) {
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase("QSQLITE", connectionName);
    // Closed first so a reused connection takes the new path and options.
    db.close();
    db.setDatabaseName(path);
    db.setConnectOptions(
        QString("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    // A failed open is not reported here; callers check isOpen and lastError on the handle
    // returned.
    db.open();
    return db;
}

}  // namespace records
