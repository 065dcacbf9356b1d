/*
 * Runs the windows' record queries one at a time on a single worker thread. post queues jobs under
 * the mutex, keeping only the latest per kind; loop runs each on the thread's own read-only
 * connection and queues the job's Apply back to this object's thread; sync waits on idle_.
 */
#include "records/RecordReader.h"

#include <QAtomicInt>
#include <QCoreApplication>

#include "records/Queries.h"

namespace records {

RecordReader::RecordReader(QObject* parent) : QObject(parent) {
    thread_ = std::thread([this] { loop(); });
}

RecordReader::~RecordReader() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void RecordReader::post(const QString& path, int kind, Job job) {
    {
        std::lock_guard lock(mutex_);
        for (auto it = queue_.begin(); it != queue_.end();) {
            if (it->kind == kind) {
                it = queue_.erase(it);
                // A dropped job will never be applied, so it leaves the count. Example: two kind-1
                // posts while the first still waits take unapplied_ to 1, 0, 1; a job that loop
                // has already popped is not in the queue and still runs.
                --unapplied_;
            } else {
                ++it;
            }
        }
        queue_.push_back({path, kind, std::move(job)});
        ++unapplied_;
    }
    wake_.notify_one();
}

bool RecordReader::busy() const {
    return unapplied_ > 0;
}

void RecordReader::sync() {
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !running_; });
    }
    // Called on this object's thread, this runs the apply calls that loop has queued, so busy() is
    // false afterwards.
    QCoreApplication::sendPostedEvents(this);
}

void RecordReader::loop() {
    static QAtomicInt counter;
    // Connection names are global to the process, so each reader takes its own numbered name.
    const QString connection = QString("toravel-reader-%1").arg(counter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) break;
            Queued next = std::move(queue_.front());
            queue_.pop_front();
            running_ = true;
            lock.unlock();
            if (!db.isOpen() || db.databaseName() != next.path)
                db = OpenReader(next.path, connection);
            Apply apply;
            try {
                // A throwing job leaves apply empty; the queued call still runs, so unapplied_
                // still drops.
                apply = next.job(db);
            } catch (...) {
            }
            // Applied on the window's thread; dropped with this object.
            QMetaObject::invokeMethod(this, [this, apply] {
                --unapplied_;
                if (apply) apply();
            });
            lock.lock();
            running_ = false;
            if (queue_.empty()) idle_.notify_all();
        }
        running_ = false;
        idle_.notify_all();
        lock.unlock();
        db.close();
    }
    // db was closed and destroyed with the block above, as Qt requires before the name is removed.
    QSqlDatabase::removeDatabase(connection);
}

}  // namespace records
