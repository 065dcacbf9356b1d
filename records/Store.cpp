#include "records/Store.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStringList>

#include "records/Schema.h"

namespace records {

namespace {

// SQLite's primary result codes that tell the faults apart.
constexpr int kSqliteBusy = 5, kSqliteLocked = 6, kSqliteReadOnly = 8, kSqliteIoErr = 10,
              kSqliteCorrupt = 11, kSqliteFull = 13, kSqliteCantOpen = 14, kSqliteNotADb = 26;

QString NewConnectionName() {
    static QAtomicInt counter;
    return QString("toravel-record-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString InsertInto(const QString& table) {
    QStringList columns{"t"}, marks{"?"};
    for (int i = 0; i < kValueCount; ++i) {
        columns << ValueColumn(i);
        marks << "?";
    }
    return QString("INSERT OR REPLACE INTO %1(%2) VALUES(%3)")
        .arg(table, columns.join(','), marks.join(','));
}

QString InsertMinute() {
    QStringList columns{"t", "gap"}, marks{"?", "?"};
    for (int i = 0; i < kValueCount; ++i) {
        columns << LowColumn(i) << HighColumn(i);
        marks << "?"
              << "?";
    }
    return QString("INSERT OR REPLACE INTO minutes(%1) VALUES(%2)")
        .arg(columns.join(','), marks.join(','));
}

bool BindMinute(QSqlQuery& query, const MinuteRow& row) {
    query.bindValue(0, QVariant::fromValue<qlonglong>(row.utcMs));
    query.bindValue(1, row.gap ? 1 : 0);
    for (int i = 0; i < kValueCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        query.bindValue(2 + 2 * i, row.range ? QVariant(row.range->first[k]) : QVariant());
        query.bindValue(3 + 2 * i, row.range ? QVariant(row.range->second[k]) : QVariant());
    }
    return query.exec();
}

QString PruneOldest(const QString& table, const QString& key) {
    return QString("DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM %1 WHERE t < ? ORDER BY t LIMIT %3)")
        .arg(table, key)
        .arg(kPruneStep);
}

bool BindSample(QSqlQuery& query, const Sample& sample) {
    query.bindValue(0, QVariant::fromValue<qlonglong>(sample.utcMs));
    for (int i = 0; i < kValueCount; ++i) {
        if (sample.values)
            query.bindValue(i + 1, (*sample.values)[static_cast<size_t>(i)]);
        else
            query.bindValue(i + 1, QVariant());
    }
    return query.exec();
}

}  // namespace

Fault FaultOf(const QSqlError& error, Fault fallback) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
    if (!ok) return fallback;
    switch (code) {
        case kSqliteBusy:
        case kSqliteLocked:
            return Fault::Locked;
        case kSqliteCorrupt:
        case kSqliteNotADb:
            return Fault::Damaged;
        case kSqliteFull:
            return Fault::Full;
        case kSqliteCantOpen:
        case kSqliteReadOnly:
            return Fault::CannotOpen;
        case kSqliteIoErr:
            return Fault::Other;
        default:
            return fallback;
    }
}

QString FaultText(Fault fault, const QString& detail) {
    switch (fault) {
        case Fault::None:
            return QString();
        case Fault::CannotOpen:
            return "cannot open the record (" + detail + ")";
        case Fault::Locked:
            return "the record is locked by another program";
        case Fault::Damaged:
            return "the record is damaged (" + detail + ")";
        case Fault::Full:
            return "disk full";
        case Fault::TooNew:
            return "the record was written by a newer version of the station";
        case Fault::Other:
            break;
    }
    return detail;
}

QString SetAside(const QString& path, int64_t nowMs) {
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC).toString("yyyyMMdd'T'HHmmss'Z'");
    const QString target = path + ".damaged-" + stamp;
    if (QFileInfo::exists(target) || !QFile::rename(path, target)) return QString();
    for (const char* suffix : {"-wal", "-shm"}) {
        if (QFileInfo::exists(path + suffix)) {
            QFile::remove(target + suffix);
            QFile::rename(path + suffix, target + suffix);
        }
    }
    return target;
}

Store::Store() : connection_(NewConnectionName()) {}

Store::~Store() {
    close();
}

bool Store::fail(const QSqlError& error, Fault fallback) {
    fault_ = FaultOf(error, fallback);
    reason_ =
        FaultText(fault_, error.databaseText().isEmpty() ? error.text() : error.databaseText());
    return false;
}

bool Store::open(const QString& path) {
    close();
    path_ = path;
    fault_ = Fault::None;
    reason_.clear();
    db_ = QSqlDatabase::addDatabase("QSQLITE", connection_);
    db_.setDatabaseName(path);
    db_.setConnectOptions(QString("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db_.open()) {
        const QSqlError error = db_.lastError();
        close();
        return fail(error, Fault::CannotOpen);
    }
    QSqlQuery query(db_);
    // WAL: the poll writes while a window reads; a commit survives the program being killed.
    // synchronous=NORMAL syncs at checkpoints only, which keeps a tick's commit short.
    if (!query.exec("PRAGMA journal_mode=WAL") || !query.next() ||
        query.value(0).toString().compare("wal", Qt::CaseInsensitive) != 0 ||
        !query.exec("PRAGMA synchronous=NORMAL")) {
        const QSqlError error = query.lastError();
        close();
        return fail(error, Fault::CannotOpen);
    }
    QSqlError error;
    switch (Migrate(db_, &error)) {
        case MigrateResult::Ok:
            break;
        case MigrateResult::TooNew:
            close();
            fault_ = Fault::TooNew;
            reason_ = FaultText(fault_, QString());
            return false;
        case MigrateResult::Failed:
            close();
            return fail(error, Fault::Other);
    }
    if (!prepare()) {
        const QSqlError prepareError = insertEvent_ ? insertEvent_->lastError() : QSqlError();
        close();
        return fail(prepareError, Fault::Other);
    }
    open_ = true;
    bool ok = false;
    const int days = meta("retention_days").toInt(&ok);
    retentionDays_ = ok && days > 0 ? days : kDefaultRetentionDays;
    return true;
}

bool Store::prepare() {
    auto make = [this](std::unique_ptr<QSqlQuery>& query, const QString& text) {
        query = std::make_unique<QSqlQuery>(db_);
        return query->prepare(text);
    };
    return make(insertEvent_, "INSERT INTO events(t, kind, text, details) VALUES(?, ?, ?, ?)") &&
           make(insertSample_, InsertInto("samples")) &&
           make(insertLogged_, InsertInto("logged")) && make(insertMinute_, InsertMinute()) &&
           make(pruneSamples_, PruneOldest("samples", "t")) &&
           make(pruneLogged_, PruneOldest("logged", "t")) &&
           make(pruneEvents_, PruneOldest("events", "id")) &&
           make(pruneMinutes_, PruneOldest("minutes", "t"));
}

void Store::close() {
    insertEvent_.reset();
    insertSample_.reset();
    insertLogged_.reset();
    insertMinute_.reset();
    pruneMinutes_.reset();
    pruneSamples_.reset();
    pruneLogged_.reset();
    pruneEvents_.reset();
    open_ = false;
    if (db_.isValid()) {
        db_.close();
        db_ = QSqlDatabase();
    }
    if (QSqlDatabase::contains(connection_)) QSqlDatabase::removeDatabase(connection_);
}

bool Store::write(const Batch& batch, int64_t nowMs) {
    if (!open_) return false;
    QSqlQuery control(db_);
    if (!control.exec("BEGIN IMMEDIATE")) return fail(control.lastError(), Fault::Other);
    QSqlQuery* failed = nullptr;
    for (const Event& event : batch.events) {
        insertEvent_->bindValue(0, QVariant::fromValue<qlonglong>(event.utcMs));
        insertEvent_->bindValue(1, KindName(event.kind));
        // A null text would bind as SQL NULL.
        insertEvent_->bindValue(2, event.text.isNull() ? QString("") : event.text);
        insertEvent_->bindValue(3, event.details.isNull() ? QString("") : event.details);
        if (!insertEvent_->exec()) {
            failed = insertEvent_.get();
            break;
        }
    }
    for (const Sample& sample : batch.samples)
        if (!failed && !BindSample(*insertSample_, sample)) failed = insertSample_.get();
    for (const Sample& sample : batch.logged)
        if (!failed && !BindSample(*insertLogged_, sample)) failed = insertLogged_.get();
    for (const MinuteRow& row : batch.minutes)
        if (!failed && !BindMinute(*insertMinute_, row)) failed = insertMinute_.get();
    const int64_t retentionMs = static_cast<int64_t>(retentionDays_) * 24 * 3600 * 1000;
    const std::pair<QSqlQuery*, int64_t> prunes[] = {{pruneSamples_.get(), kFullRateKeepMs},
                                                     {pruneMinutes_.get(), kFullRateKeepMs},
                                                     {pruneLogged_.get(), retentionMs},
                                                     {pruneEvents_.get(), retentionMs}};
    for (const auto& [query, keep] : prunes) {
        if (failed) break;
        query->bindValue(0, QVariant::fromValue<qlonglong>(nowMs - keep));
        if (!query->exec()) failed = query;
    }
    if (!failed && control.exec("COMMIT")) {
        fault_ = Fault::None;
        reason_.clear();
        return true;
    }
    const QSqlError error = failed ? failed->lastError() : control.lastError();
    QSqlQuery(db_).exec("ROLLBACK");
    return fail(error, Fault::Other);
}

QString Store::meta(const QString& key) const {
    if (!db_.isOpen()) return QString();
    QSqlQuery query(db_);
    query.prepare("SELECT value FROM meta WHERE key = ?");
    query.bindValue(0, key);
    if (!query.exec() || !query.next()) return QString();
    return query.value(0).toString();
}

bool Store::setMeta(const QString& key, const QString& value) {
    if (!open_) return false;
    QSqlQuery query(db_);
    query.prepare("INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)");
    query.bindValue(0, key);
    query.bindValue(1, value);
    if (!query.exec()) return fail(query.lastError(), Fault::Other);
    return true;
}

bool Store::setRetentionDays(int days) {
    if (days <= 0 || !setMeta("retention_days", QString::number(days))) return false;
    retentionDays_ = days;
    return true;
}

}  // namespace records
