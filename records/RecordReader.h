// Reads the record for a window on a thread of its own, so the window never waits for a
// query: a year's journal search, a week's trend or a CSV export runs there while the window
// goes on painting and answering the operator. A job returns what to do with its result,
// which is then done on the window's thread. A job waiting behind another of the same kind
// is replaced by a newer one (the operator typed on): only the latest search is run.
#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace records {

class RecordReader : public QObject {
    Q_OBJECT
  public:
    // What to do on the window's thread once a job has run; empty for nothing.
    using Apply = std::function<void()>;
    // A job: runs on the reading thread over a read-only connection to the record (not
    // open when the record cannot be opened; lastError() says why).
    using Job = std::function<Apply(QSqlDatabase& db)>;

    explicit RecordReader(QObject* parent = nullptr);
    ~RecordReader() override;

    // Queues a job on the record at path; a job of the same kind still waiting is dropped.
    void post(const QString& path, int kind, Job job);
    // Waits until every job posted so far has run and its result has been applied (tests,
    // benchmarks).
    void sync();
    // Jobs posted and not yet applied.
    bool busy() const;

  private:
    struct Queued {
        QString path;
        int kind;
        Job job;
    };
    void loop();

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Queued> queue_;
    bool running_ = false;
    bool stop_ = false;
    int unapplied_ = 0;  // window thread only
    std::thread thread_;
};

}  // namespace records
