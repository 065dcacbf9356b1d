#include "records/Schema.h"

#include <QSqlQuery>
#include <QStringList>
#include <vector>

#include "records/Event.h"
#include "skid/SkidMap.h"

namespace records {

QString ValueColumn(int index) {
    return QString("r%1").arg(skid::blocks::Values.first + index);
}

QString LowColumn(int index) {
    return QString("lo%1").arg(skid::blocks::Values.first + index);
}

QString HighColumn(int index) {
    return QString("hi%1").arg(skid::blocks::Values.first + index);
}

namespace {

QString MinuteColumns() {
    QStringList columns;
    for (int i = 0; i < kValueCount; ++i)
        columns << LowColumn(i) + " INTEGER" << HighColumn(i) + " INTEGER";
    return columns.join(", ");
}

QString ValueColumns() {
    QStringList columns;
    for (int i = 0; i < kValueCount; ++i) columns << ValueColumn(i) + " INTEGER";
    return columns.join(", ");
}

// Step n brings a file from version n - 1 to version n.
std::vector<QStringList> Steps() {
    return {
        {},  // version 0: an empty file
        {
            "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)",
            "CREATE TABLE events(id INTEGER PRIMARY KEY, t INTEGER NOT NULL, kind TEXT NOT NULL,"
            " text TEXT NOT NULL, details TEXT NOT NULL DEFAULT '')",
            "CREATE INDEX events_t ON events(t)",
            // Full rate, one row per tick; a row of NULLs is a gap.
            "CREATE TABLE samples(t INTEGER PRIMARY KEY, " + ValueColumns() + ")",
            // One row per sample interval.
            "CREATE TABLE logged(t INTEGER PRIMARY KEY, " + ValueColumns() + ")",
        },
        {
            // Lowest and highest value per minute, for trends over days.
            "CREATE TABLE minutes(t INTEGER PRIMARY KEY, gap INTEGER NOT NULL, " + MinuteColumns() +
                ")",
        },
        {
            // Who recorded each event, and from which PLC; events of earlier files keep ''.
            "ALTER TABLE events ADD COLUMN station TEXT NOT NULL DEFAULT ''",
            "ALTER TABLE events ADD COLUMN plc TEXT NOT NULL DEFAULT ''",
            // Each run of samples: from its first row to the next gap row.
            "CREATE TABLE runs(id INTEGER PRIMARY KEY, t INTEGER NOT NULL, station TEXT NOT NULL,"
            " plc TEXT NOT NULL)",
            "CREATE INDEX runs_t ON runs(t)",
            // The stations writing the record, one row per run of a station (its process):
            // the PLC it reads, when it last wrote and whether it is still open (a run that
            // ended without closing is closed by the next start).
            "CREATE TABLE stations(station TEXT NOT NULL, run INTEGER NOT NULL, plc TEXT NOT NULL,"
            " seen INTEGER NOT NULL, open INTEGER NOT NULL, PRIMARY KEY(station, run))",
        },
    };
}

}  // namespace

int SchemaVersionOf(QSqlDatabase& db, QSqlError* error) {
    QSqlQuery query(db);
    if (!query.exec("PRAGMA user_version") || !query.next()) {
        if (error) *error = query.lastError();
        return -1;
    }
    return query.value(0).toInt();
}

MigrateResult Migrate(QSqlDatabase& db, QSqlError* error) {
    const int version = SchemaVersionOf(db, error);
    if (version < 0) return MigrateResult::Failed;
    if (version > kSchemaVersion) return MigrateResult::TooNew;
    const std::vector<QStringList> steps = Steps();
    for (int next = version + 1; next <= kSchemaVersion; ++next) {
        QSqlQuery query(db);
        bool ok = query.exec("BEGIN IMMEDIATE");
        for (const QString& statement : steps[static_cast<size_t>(next)])
            ok = ok && query.exec(statement);
        ok = ok && query.exec(QString("PRAGMA user_version = %1").arg(next));
        ok = ok && query.exec("COMMIT");
        if (!ok) {
            if (error) *error = query.lastError();
            QSqlQuery(db).exec("ROLLBACK");
            return MigrateResult::Failed;
        }
    }
    return MigrateResult::Ok;
}

}  // namespace records
