// One record file: an SQLite database in WAL mode, written one transaction per tick with
// prepared statements. A fault is reported, never thrown: the caller keeps polling.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <memory>

#include "records/Event.h"

namespace records {

enum class Fault {
    None,
    CannotOpen,  // folder missing or read-only, file not readable
    Locked,      // another program holds the file
    Damaged,     // not a database, or its pages are malformed
    Full,        // disk full (or the file's page limit reached)
    TooNew,      // written by a newer version of the station
    OtherPlc,    // another station writes it, from another PLC that reports the same skid
    Other,
};

// The station that writes and the PLC it reads, kept with the record: a station that has
// written within kClaimMs and has not closed holds the record for its PLC, and a station on
// another PLC with the same skid number is refused (and keeps a record of its own).
struct Claim {
    QString station;
    int64_t run = 0;  // this run of the station: RunId()
    QString plc;
    bool closing = false;  // the station closes: its hold ends with this write
};
// A number for each recorder of this process, from which its process can be told.
int64_t NewRunId();
// Whether the process of a run on this PC is still there.
bool RunAlive(int64_t run);
inline constexpr int64_t kClaimMs = 60'000;

// How long a write waits for another program's lock before it gives up for this tick.
inline constexpr int kBusyTimeoutMs = 20;
// Full-rate samples are kept this long.
inline constexpr int64_t kFullRateKeepMs = 48LL * 3600 * 1000;
inline constexpr int kDefaultRetentionDays = 400;
// Rows removed per table and write: pruning never makes one long pause.
inline constexpr int kPruneStep = 200;

class Store {
  public:
    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens (creating when missing) and brings the tables up to date.
    bool open(const QString& path);
    void close();
    bool isOpen() const { return open_; }
    const QString& path() const { return path_; }

    Fault fault() const { return fault_; }
    // The reason of the last fault in plain words, empty when none.
    const QString& reason() const { return reason_; }

    // The batch, the claim and one pruning step in one transaction. On failure nothing of it
    // is kept.
    bool write(const Batch& batch, int64_t nowMs, const Claim& claim = Claim());
    // Ends the runs of stations that stopped without closing (killed, crashed, the PC lost
    // power): a "Station closed" event at each one's last write, and a gap after the last
    // rows where they end in values, so no trend bridges the outage. Done at a station's
    // first write of the record; station is the one starting.
    bool closeEarlierRuns(const Claim& starting, int64_t nowMs);
    // Whether the file open is still the one at path(): false once it has been deleted,
    // moved away or replaced.
    bool stillAtPath() const;

    int retentionDays() const { return retentionDays_; }
    bool setRetentionDays(int days);
    // A value kept with the record (the sample interval, the retention).
    QString meta(const QString& key) const;
    bool setMeta(const QString& key, const QString& value);

    // How long a write waits for another program's lock (kBusyTimeoutMs after open).
    void setBusyTimeout(int ms);

    // The connection, for tests that impose SQLite limits on it.
    QSqlDatabase database() const { return db_; }

  private:
    bool fail(const QSqlError& error, Fault fallback);
    bool prepare();
    bool claim(const Claim& claim, int64_t nowMs, QSqlQuery*& failed);
    bool insertSample(QSqlQuery& query, const Sample& sample);
    bool insertEvent(const Event& event);

    QString connection_;
    QSqlDatabase db_;
    QString path_;
    bool open_ = false;
    Fault fault_ = Fault::None;
    QString reason_;
    int retentionDays_ = kDefaultRetentionDays;
    std::unique_ptr<QSqlQuery> insertEvent_, insertSample_, insertLogged_, insertMinute_;
    std::unique_ptr<QSqlQuery> pruneSamples_, pruneLogged_, pruneEvents_, pruneMinutes_;
    std::unique_ptr<QSqlQuery> insertRun_, pruneRuns_, otherPlc_, holdClaim_;
    // The file's identity when it was opened (device, inode).
    uint64_t device_ = 0, inode_ = 0;
};

// The fault an SQLite error stands for.
Fault FaultOf(const QSqlError& error, Fault fallback);
// "disk full", "locked by another program", ...: the words after "Recording stopped: ".
QString FaultText(Fault fault, const QString& detail);

// "operator@control-pc": the user and the PC the station runs as.
QString StationName();

// Moves a damaged file (and its -wal and -shm companions) aside as
// "<name>.damaged-<UTC time>" so a fresh record can start; returns the new name, empty
// when it could not be moved.
QString SetAside(const QString& path, int64_t nowMs);

}  // namespace records
