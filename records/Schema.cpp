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
