// Writes the record on a thread of its own, so the poll tick only hands its rows over and
// never waits for the disk. Each job is committed as soon as the thread gets to it (one
// transaction per tick while the record keeps up); a fault keeps the rows in memory,
// within limits, and the record is tried again after a pause.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "records/Event.h"
#include "records/Store.h"

namespace records {

// How often the writer looks for jobs.
inline constexpr std::chrono::milliseconds kWritePeriod{100};

struct WriteJob {
    QString path;  // the record to write to
    Batch batch;
    int64_t nowMs = 0;                 // the station's time when the job was made
    std::optional<int> sampleMinutes;  // kept with the record when set
    std::optional<int> retentionDays;  // kept with the record when set
    Claim claim;                       // the station and the PLC the rows come from
};

struct WriterOptions {
    int64_t retryMs = 10000;
    size_t maxPendingSamples = 3600;
    size_t maxPendingEvents = 10000;
    // Called on the writer's thread: the status text after each job ("" or "Recording
    // stopped: ..."), whether rows were committed and whether events were among them.
    std::function<void(const QString& status, bool wrote, bool events)> report;
    // Called on the writer's thread when a record has been opened: the job's path and the
    // file written for it (another when the record is kept apart), the sample interval, the
    // time of the last logged row kept in it (0 when none) and its retention in days.
    std::function<void(const QString& path, const QString& written, int sampleMinutes,
                       int64_t lastLoggedMs, int retentionDays)>
        opened;
};

class Writer {
  public:
    explicit Writer(WriterOptions options);
    ~Writer();  // writes what is queued, then ends the thread
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void post(WriteJob job);
    // Waits until every job posted so far has been dealt with.
    void sync();
    // Runs a function on the writer's thread with its store and waits for it (tests).
    void withStore(const std::function<void(Store&)>& function);

  private:
    void loop();
    void handle(WriteJob&& job, bool last = false);
    bool openStore(const QString& jobPath, const QString& path, int64_t now);
    bool startNew(const QString& path, int64_t now, QString why);
    bool writeOnce(const QString& jobPath, QString& path, int64_t now);
    void trim();

    WriterOptions options_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<WriteJob> queue_;
    std::function<void(Store&)> call_;
    bool busy_ = false;
    bool stop_ = false;
    bool kick_ = false;  // sync() wants the queue dealt with now

    // Owned by the writer's thread.
    std::unique_ptr<Store> store_;
    Batch pending_;
    // Values for the record's meta table, kept until a write succeeds.
    std::optional<int> sampleMinutes_;
    std::optional<int> retentionDays_;
    Claim claim_;
    QString lastPath_;  // the record the last job asked for, and when
    int64_t lastNowMs_ = 0;
    // Records this run has begun to write (earlier runs closed), and the records kept apart
    // for this station's PLC, by the path asked for.
    std::set<QString> started_;
    std::map<QString, QString> apart_;
    QString status_;
    QString stoppedReason_;
    int64_t stoppedAt_ = 0;
    int64_t nextTryMs_ = 0;

    std::thread thread_;
};

}  // namespace records
