// The record's tables and their versions. Each version's step brings a file from the
// version before it up to that version; a new file runs them all. PRAGMA user_version
// holds the version a file has reached.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace records {

inline constexpr int kSchemaVersion = 3;

// The value columns of the sample tables: "r100" .. "r121"; of the minute table the lowest
// "lo100" .. and highest "hi100" ...
QString ValueColumn(int index);
QString LowColumn(int index);
QString HighColumn(int index);

// The version a file has reached; -1 when it cannot be read.
int SchemaVersionOf(QSqlDatabase& db, QSqlError* error);

enum class MigrateResult { Ok, Failed, TooNew };
// Runs the steps the file lacks, each in its own transaction.
MigrateResult Migrate(QSqlDatabase& db, QSqlError* error);

}  // namespace records
