/*
 * Keeps one SQLite record file per Store through Qt SQL, each Store on its own named connection.
 * open() runs a fixed sequence: WAL mode, a quick integrity check, schema migration, preparing
 * every statement once, then reading the retention setting. Any failure closes the file and leaves
 * a Fault and a reason text. write() puts a whole batch into a single IMMEDIATE transaction in a
 * fixed order: the claim check, then events, samples, logged rows, minutes and runs, then pruning,
 * and finally commit, with rollback on any failure. closeEarlierRuns, used at start, ends the runs
 * of stations that stopped without closing. The free helpers make and test pid-based run ids, name
 * the station, and move a damaged file aside.
 */
#include "records/Store.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QAtomicInt>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStringList>
#include <QSysInfo>

#include "records/Schema.h"

namespace records {

namespace {

// SQLite's primary result codes that tell the faults apart.
constexpr int kSqliteBusy = 5, kSqliteLocked = 6, kSqliteReadOnly = 8, kSqliteIoErr = 10,
              kSqliteCorrupt = 11, kSqliteFull = 13, kSqliteCantOpen = 14, kSqliteNotADb = 26;

// Each Store needs its own QSqlDatabase connection name so that several can be open at once. An
// atomic counter makes every name distinct.
QString NewConnectionName() {
    static QAtomicInt counter;
    return QString("toravel-record-%1").arg(counter.fetchAndAddRelaxed(1));
}

// This builds "INSERT INTO table(t, r100, ...) VALUES(?, ...)" with kValueCount + 1 placeholders,
// in the order BindSample binds them.
QString InsertInto(const QString& table) {
    QStringList columns{"t"}, marks{"?"};
    for (int i = 0; i < kValueCount; ++i) {
        columns << ValueColumn(i);
        marks << "?";
    }
    // A row never replaces another: two rows in the same millisecond (a clock set back, two
    // stations on one record) are both kept, the later one a millisecond on.
    return QString("INSERT INTO %1(%2) VALUES(%3) ON CONFLICT(t) DO NOTHING")
        .arg(table, columns.join(','), marks.join(','));
}

// How many milliseconds a row is moved on at most to find a free time.
constexpr int kFreeTimeTries = 16;

// A null text would bind as SQL NULL.
QString Text(const QString& text) {
    return text.isNull() ? QString("") : text;
}

// A file's identity is its device and inode. stillAtPath compares them so that a file renamed or
// replaced under the same path is noticed.
bool FileId(const QString& path, uint64_t& device, uint64_t& inode) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return false;
    device = static_cast<uint64_t>(info.st_dev);
    inode = static_cast<uint64_t>(info.st_ino);
    return true;
}

// Unlike samples, a minute row whose time already exists replaces the old one, so the latest write
// of a minute wins.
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
    // Columns are t, gap, then a low/high pair per value. Value i goes to placeholders 2 + 2i and
    // 3 + 2i, so value 0 uses 2 and 3 and value 1 uses 4 and 5. A row without a range binds all
    // pairs NULL.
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
    // Each call deletes at most kPruneStep of the oldest rows older than the bound. This keeps
    // each tick's transaction short; a large backlog is removed over several writes.
    return QString("DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM %1 WHERE t < ? ORDER BY t LIMIT %3)")
        .arg(table, key)
        .arg(kPruneStep);
}

bool BindSample(QSqlQuery& query, const Sample& sample) {
    // A sample without values binds NULL to every value column, which the schema reads as a gap
    // row.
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
    // SQLite's extended result codes keep the primary code in the low byte, so masking with 0xFF
    // maps each extended code to its primary code. A code that is not a number gives the fallback.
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
        // An I/O error counts as Other, so FaultText shows SQLite's own text as it stands.
        case kSqliteIoErr:
            return Fault::Other;
        default:
            return fallback;
    }
}

// None gives an empty text and Other gives the detail alone. Every other fault gets a fixed
// sentence, and some of those sentences include the detail.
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
        case Fault::OtherPlc:
            return "the record is being written for another PLC (" + detail + ")";
        case Fault::Other:
            break;
    }
    return detail;
}

int64_t NewRunId() {
    static QAtomicInt counter;
    // The process id is shifted up 16 bits, and a per-process 16-bit counter fills the low bits;
    // RunAlive recovers the pid by shifting back. Example: pid 1234 and counter value 2 give 1234
    // × 65536 + 2 = 80871426.
    return (static_cast<int64_t>(::getpid()) << 16) | (counter.fetchAndAddRelaxed(1) & 0xFFFF);
}

bool RunAlive(int64_t run) {
    const pid_t pid = static_cast<pid_t>(run >> 16);
    // Signal 0 only tests whether the process exists; EPERM means it exists but belongs to another
    // user. A pid means something only on this PC.
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// The name has the form user@host. The user comes from USER, then LOGNAME, then the password entry
// for the uid, and is "?" if none of these gives one.
QString StationName() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = qEnvironmentVariable("LOGNAME");
    if (user.isEmpty()) {
        // Started without a login's environment (a service, a desktop's autostart).
        const passwd* entry = ::getpwuid(::getuid());
        user = entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString("?");
    }
    return user + "@" + QSysInfo::machineHostName();
}

// The file becomes path.damaged-<UTC stamp>. The result is empty when that name is taken or the
// rename fails. The -wal and -shm files move with it so the file and its journal stay together.
// Any old side file at the target is removed first, because QFile::rename does not overwrite.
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

// Stores the fault and a reason, taken from the database's own text when there is one. It always
// returns false so callers can write return fail(...).
bool Store::fail(const QSqlError& error, Fault fallback) {
    fault_ = FaultOf(error, fallback);
    reason_ =
        FaultText(fault_, error.databaseText().isEmpty() ? error.text() : error.databaseText());
    return false;
}

bool Store::open(const QString& path) {
    // Closing first releases any earlier file and the connection name, so addDatabase below never
    // finds the name still registered.
    close();
    path_ = path;
    fault_ = Fault::None;
    reason_.clear();
    db_ = QSqlDatabase::addDatabase("QSQLITE", connection_);
    db_.setDatabaseName(path);
    // A locked file is waited for up to kBusyTimeoutMs before SQLite answers BUSY, which FaultOf
    // maps to Locked.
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
        // journal_mode answers with the mode actually in effect, so a file that stays out of WAL
        // mode also counts as one that cannot be opened.
        const QSqlError error = query.lastError();
        close();
        return fail(error, Fault::CannotOpen);
    }
    // Damage in the data pages does not show at open: a quick look through every page now
    // sets a damaged record aside before the station writes into it.
    if (!query.exec("PRAGMA quick_check(1)") || !query.next() ||
        query.value(0).toString() != "ok") {
        const QSqlError error = query.lastError();
        // quick_check(1) stops at the first problem found, and only the first line of its answer
        // goes into the reason.
        const QString found = query.isValid() ? query.value(0).toString() : QString();
        close();
        fault_ = Fault::Damaged;
        reason_ =
            FaultText(fault_, found.isEmpty() ? (error.databaseText().isEmpty()
                                                     ? QString("database disk image is malformed")
                                                     : error.databaseText())
                                              : found.section('\n', 0, 0));
        // A check that did not run because of a fault that is not damage, such as a lock, is
        // reported as that fault, so a busy record is not taken for a damaged one.
        if (error.isValid() && FaultOf(error, Fault::Damaged) != Fault::Damaged)
            return fail(error, Fault::Damaged);
        return false;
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
    // open_ is set only after every step has succeeded. A retention setting that is missing, not a
    // number, or not above zero gives kDefaultRetentionDays.
    open_ = true;
    FileId(path_, device_, inode_);
    bool ok = false;
    const int days = meta("retention_days").toInt(&ok);
    retentionDays_ = ok && days > 0 ? days : kDefaultRetentionDays;
    return true;
}

bool Store::prepare() {
    // Each statement is prepared once per open and reused by every write. The && chain stops at
    // the first one that fails.
    auto make = [this](std::unique_ptr<QSqlQuery>& query, const QString& text) {
        query = std::make_unique<QSqlQuery>(db_);
        return query->prepare(text);
    };
    return make(insertEvent_,
                "INSERT INTO events(t, kind, text, details, station, plc) VALUES(?, ?, ?, ?, ?, "
                "?)") &&
           make(insertRun_, "INSERT INTO runs(t, station, plc) VALUES(?, ?, ?)") &&
           make(pruneRuns_, PruneOldest("runs", "id")) &&
           make(
               otherPlc_,
               "SELECT station, plc FROM stations WHERE NOT (station = ? AND run = ?) AND plc <> ? "
               "AND plc <> '' AND open = 1 AND seen >= ? LIMIT 1") &&
           make(holdClaim_,
                "INSERT INTO stations(station, run, plc, seen, open) VALUES(?, ?, ?, ?, ?) "
                "ON CONFLICT(station, run) DO UPDATE SET plc = excluded.plc, seen = excluded.seen, "
                "open = excluded.open") &&
           make(insertSample_, InsertInto("samples")) &&
           make(insertLogged_, InsertInto("logged")) && make(insertMinute_, InsertMinute()) &&
           make(pruneSamples_, PruneOldest("samples", "t")) &&
           make(pruneLogged_, PruneOldest("logged", "t")) &&
           make(pruneEvents_, PruneOldest("events", "id")) &&
           make(pruneMinutes_, PruneOldest("minutes", "t"));
}

void Store::close() {
    // The prepared queries are released before the connection is closed and removed. Qt warns when
    // a connection is removed while queries still use it.
    insertEvent_.reset();
    insertSample_.reset();
    insertLogged_.reset();
    insertMinute_.reset();
    pruneMinutes_.reset();
    pruneSamples_.reset();
    pruneLogged_.reset();
    pruneEvents_.reset();
    insertRun_.reset();
    pruneRuns_.reset();
    otherPlc_.reset();
    holdClaim_.reset();
    open_ = false;
    device_ = inode_ = 0;
    if (db_.isValid()) {
        db_.close();
        db_ = QSqlDatabase();
    }
    if (QSqlDatabase::contains(connection_)) QSqlDatabase::removeDatabase(connection_);
}

void Store::setBusyTimeout(int ms) {
    if (open_) QSqlQuery(db_).exec(QString("PRAGMA busy_timeout = %1").arg(ms));
}

bool Store::stillAtPath() const {
    uint64_t device = 0, inode = 0;
    // False when no file is open, when nothing is at the path any more, or when a different file
    // now sits there.
    return open_ && FileId(path_, device, inode) && device == device_ && inode == inode_;
}

bool Store::insertEvent(const Event& event) {
    insertEvent_->bindValue(0, QVariant::fromValue<qlonglong>(event.utcMs));
    insertEvent_->bindValue(1, KindName(event.kind));
    insertEvent_->bindValue(2, Text(event.text));
    insertEvent_->bindValue(3, Text(event.details));
    insertEvent_->bindValue(4, Text(event.station));
    insertEvent_->bindValue(5, Text(event.plc));
    return insertEvent_->exec();
}

bool Store::insertSample(QSqlQuery& query, const Sample& sample) {
    Sample row = sample;
    // With ON CONFLICT DO NOTHING, a time already taken affects no rows, so the row is tried again
    // a millisecond later. Example: 1000 and 1001 taken, so the row is stored at 1002. After 16
    // taken times the row is dropped but the batch goes on.
    for (int i = 0; i < kFreeTimeTries; ++i, ++row.utcMs) {
        if (!BindSample(query, row)) return false;
        if (query.numRowsAffected() > 0) return true;
    }
    return true;  // sixteen rows in as many milliseconds: this one is one too many
}

bool Store::claim(const Claim& claim, int64_t nowMs, QSqlQuery*& failed) {
    // A claim without a station does nothing. A claim without a PLC skips the check but still
    // records the run.
    if (claim.station.isEmpty()) return true;
    if (!claim.plc.isEmpty()) {
        otherPlc_->bindValue(0, Text(claim.station));
        otherPlc_->bindValue(1, QVariant::fromValue<qlonglong>(claim.run));
        otherPlc_->bindValue(2, Text(claim.plc));
        otherPlc_->bindValue(3, QVariant::fromValue<qlonglong>(nowMs - kClaimMs));
        if (!otherPlc_->exec()) {
            failed = otherPlc_.get();
            return false;
        }
        if (otherPlc_->next()) {
            const QString holder =
                otherPlc_->value(0).toString() + " from " + otherPlc_->value(1).toString();
            otherPlc_->finish();
            // A refusal returns false with failed left null. An SQL error sets failed, and write
            // uses that to tell the two apart.
            fault_ = Fault::OtherPlc;
            reason_ = FaultText(fault_, holder);
            return false;
        }
        otherPlc_->finish();
    }
    holdClaim_->bindValue(0, Text(claim.station));
    holdClaim_->bindValue(1, QVariant::fromValue<qlonglong>(claim.run));
    holdClaim_->bindValue(2, Text(claim.plc));
    holdClaim_->bindValue(3, QVariant::fromValue<qlonglong>(nowMs));
    // A closing claim writes open = 0, which the tidy step of the next closeEarlierRuns deletes.
    holdClaim_->bindValue(4, claim.closing ? 0 : 1);
    if (!holdClaim_->exec()) {
        failed = holdClaim_.get();
        return false;
    }
    return true;
}

bool Store::write(const Batch& batch, int64_t nowMs, const Claim& claim) {
    if (!open_) return false;
    QSqlQuery control(db_);
    // IMMEDIATE takes the write lock at the start, so a lock held elsewhere is met here, under the
    // busy timeout, and not halfway through the batch.
    if (!control.exec("BEGIN IMMEDIATE")) return fail(control.lastError(), Fault::Other);
    QSqlQuery* failed = nullptr;
    // After an SQL error in the claim, failed is set: the loops below then skip, and the rollback
    // at the end reports that query's error.
    if (!this->claim(claim, nowMs, failed) && !failed) {
        QSqlQuery(db_).exec("ROLLBACK");
        return false;  // held by a station on another PLC
    }
    for (const Event& event : batch.events) {
        if (failed) break;
        if (!insertEvent(event)) failed = insertEvent_.get();
    }
    for (const Sample& sample : batch.samples)
        if (!failed && !insertSample(*insertSample_, sample)) failed = insertSample_.get();
    for (const Sample& sample : batch.logged)
        if (!failed && !insertSample(*insertLogged_, sample)) failed = insertLogged_.get();
    for (const MinuteRow& row : batch.minutes)
        if (!failed && !BindMinute(*insertMinute_, row)) failed = insertMinute_.get();
    for (const SampleRun& run : batch.runs) {
        if (failed) break;
        insertRun_->bindValue(0, QVariant::fromValue<qlonglong>(run.utcMs));
        insertRun_->bindValue(1, Text(run.station));
        insertRun_->bindValue(2, Text(run.plc));
        if (!insertRun_->exec()) failed = insertRun_.get();
    }
    // Example: 400 days gives 34,560,000,000 ms, which fits in int64. Full-rate samples and minute
    // rows keep only kFullRateKeepMs, whatever the retention.
    const int64_t retentionMs = static_cast<int64_t>(retentionDays_) * 24 * 3600 * 1000;
    const std::pair<QSqlQuery*, int64_t> prunes[] = {{pruneSamples_.get(), kFullRateKeepMs},
                                                     {pruneMinutes_.get(), kFullRateKeepMs},
                                                     {pruneLogged_.get(), retentionMs},
                                                     {pruneEvents_.get(), retentionMs},
                                                     {pruneRuns_.get(), retentionMs}};
    for (const auto& [query, keep] : prunes) {
        if (failed) break;
        query->bindValue(0, QVariant::fromValue<qlonglong>(nowMs - keep));
        if (!query->exec()) failed = query;
    }
    // Only a commit with nothing failed clears an earlier fault; anything else rolls back the
    // whole batch.
    if (!failed && control.exec("COMMIT")) {
        fault_ = Fault::None;
        reason_.clear();
        return true;
    }
    const QSqlError error = failed ? failed->lastError() : control.lastError();
    QSqlQuery(db_).exec("ROLLBACK");
    return fail(error, Fault::Other);
}

// Runs in one transaction. It journals a close for every run left open by another station or
// process that has ended, adds a gap row after the last values so trends break there, and deletes
// the stations rows that are finished. Either all of this commits or none of it does.
bool Store::closeEarlierRuns(const Claim& starting, int64_t nowMs) {
    if (!open_) return false;
    QSqlQuery q(db_);
    if (!q.exec("BEGIN IMMEDIATE")) return fail(q.lastError(), Fault::Other);
    bool ok = true;
    QSqlError error;
    auto exec = [&](QSqlQuery& query) {
        if (ok && !query.exec()) {
            ok = false;
            error = query.lastError();
        }
        return ok;
    };
    const QString notClosed =
        "not closed by the station: it ended without closing (killed, crashed, shut down or "
        "the PC lost power); the time of its last write";
    // The host is the part after '@', and it is empty when the name has none, so nothing then
    // counts as on this PC.
    const QString host = starting.station.section('@', 1);
    // A run that still holds the record open ended without closing when it has written
    // nothing for a while, or when its process on this PC is gone.
    std::vector<Event> closes;
    std::vector<std::pair<QString, qlonglong>> ended;
    bool othersLive = false;
    QSqlQuery runs(db_);
    runs.prepare("SELECT station, run, plc, seen FROM stations WHERE open = 1");
    if (exec(runs)) {
        while (runs.next()) {
            const QString station = runs.value(0).toString();
            const int64_t run = runs.value(1).toLongLong();
            const int64_t seen = runs.value(3).toLongLong();
            if (station == starting.station && run == starting.run) continue;
            const bool here = !host.isEmpty() && station.section('@', 1) == host;
            // A run counts as live when it wrote within kClaimMs, unless it ran on this PC and its
            // process is gone; such a run is closed at once even if it wrote a moment ago.
            if (seen >= nowMs - kClaimMs && !(here && !RunAlive(run))) {
                othersLive = true;
                continue;
            }
            // Each close is dated at the closed run's last write.
            closes.push_back(Event{seen, EventKind::Connection, "Station closed", notClosed,
                                   station, runs.value(2).toString()});
            ended.emplace_back(station, run);
        }
    }
    runs.finish();
    // The last rows of the record end in values: the run before this one did not close.
    int64_t lastValues = 0;
    // When another station is live, the last rows may be its own ongoing writes, so no gap is
    // added.
    if (ok && !othersLive) {
        for (const QString& table : {QString("samples"), QString("logged")}) {
            QSqlQuery last(db_);
            last.prepare("SELECT t, r100 IS NULL FROM " + table + " ORDER BY t DESC LIMIT 1");
            if (!exec(last)) break;
            // An empty table, or one whose last row already has r100 NULL (a gap), needs no gap
            // row.
            if (!last.next() || last.value(1).toBool()) continue;
            const int64_t t = last.value(0).toLongLong();
            last.finish();
            QSqlQuery gap(db_);
            gap.prepare("INSERT INTO " + table + "(t) VALUES(?) ON CONFLICT(t) DO NOTHING");
            // The gap row goes one millisecond after the last values and is skipped if that time
            // is already taken.
            gap.bindValue(0, QVariant::fromValue<qlonglong>(t + 1));
            if (!exec(gap)) break;
            lastValues = std::max(lastValues, t);
        }
        QSqlQuery minute(db_);
        minute.prepare("UPDATE minutes SET gap = 1 WHERE t = (SELECT max(t) FROM minutes)");
        // The latest minute row is marked as a gap only when some table ended in values.
        if (lastValues > 0) exec(minute);
    }
    // A record of an earlier version knows no stations: its unclosed end says the same.
    if (ok && closes.empty() && lastValues > 0)
        closes.push_back(
            Event{lastValues, EventKind::Connection, "Station closed", notClosed, "", ""});
    for (const Event& e : closes)
        if (ok && !insertEvent(e)) {
            ok = false;
            error = insertEvent_->lastError();
        }
    // Runs that have ended are of no more use: the table stays as small as the stations
    // writing at one time.
    QSqlQuery done(db_);
    // Runs closed above are deleted here.
    done.prepare("DELETE FROM stations WHERE station = ? AND run = ?");
    for (const auto& [station, run] : ended) {
        done.bindValue(0, station);
        done.bindValue(1, run);
        exec(done);
    }
    QSqlQuery tidy(db_);
    // Rows written by a closing claim (open = 0) are deleted here too.
    tidy.prepare("DELETE FROM stations WHERE open = 0");
    exec(tidy);
    if (ok && q.exec("COMMIT")) return true;
    // When everything else succeeded, a failed commit reports the commit's own error.
    if (ok) error = q.lastError();
    QSqlQuery(db_).exec("ROLLBACK");
    return fail(error, Fault::Other);
}

// Gives an empty text when no file is open, when the key is missing, or when the query fails, and
// these cases cannot be told apart.
QString Store::meta(const QString& key) const {
    if (!db_.isOpen()) return QString();
    QSqlQuery query(db_);
    query.prepare("SELECT value FROM meta WHERE key = ?");
    query.bindValue(0, key);
    if (!query.exec() || !query.next()) return QString();
    return query.value(0).toString();
}

// This runs outside any transaction, so it commits on its own.
bool Store::setMeta(const QString& key, const QString& value) {
    if (!open_) return false;
    QSqlQuery query(db_);
    query.prepare("INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)");
    query.bindValue(0, key);
    query.bindValue(1, value);
    if (!query.exec()) return fail(query.lastError(), Fault::Other);
    return true;
}

// The value in memory changes only after it has been stored. A number above zero is accepted here;
// upper bounds are left to the caller.
bool Store::setRetentionDays(int days) {
    if (days <= 0 || !setMeta("retention_days", QString::number(days))) return false;
    retentionDays_ = days;
    return true;
}

}  // namespace records
