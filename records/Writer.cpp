#include "records/Writer.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>

#include "records/DataFolder.h"

namespace records {

Writer::Writer(WriterOptions options) : options_(std::move(options)) {
    thread_ = std::thread([this] { loop(); });
}

Writer::~Writer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void Writer::post(WriteJob job) {
    // No wake-up call: the writer looks for work every kWritePeriod on its own, which keeps
    // the poll tick free of system calls. With ticks a second apart, a job is still committed
    // before the next tick comes.
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
}

void Writer::sync() {
    std::unique_lock lock(mutex_);
    kick_ = true;
    wake_.notify_one();
    idle_.wait(lock, [this] { return queue_.empty() && !busy_ && !call_; });
}

void Writer::withStore(const std::function<void(Store&)>& function) {
    sync();
    {
        std::lock_guard lock(mutex_);
        call_ = function;
    }
    wake_.notify_one();
    sync();
}

void Writer::loop() {
    store_ = std::make_unique<Store>();
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait_for(lock, kWritePeriod, [this] { return stop_ || call_ || kick_; });
        kick_ = false;
        if (!stop_ && !call_ && queue_.empty()) {
            idle_.notify_all();
            continue;
        }
        if (call_) {
            auto call = std::move(call_);
            busy_ = true;
            lock.unlock();
            call(*store_);
            lock.lock();
            call_ = nullptr;
            busy_ = false;
            idle_.notify_all();
            continue;
        }
        if (queue_.empty() && stop_) {
            // The station ends: one last try at what is still held, whatever the pause
            // between tries says, so a lock or a fault of the last seconds loses nothing that
            // can still be written.
            if (!pending_.empty() && !lastPath_.isEmpty()) {
                lock.unlock();
                WriteJob last;
                last.path = lastPath_;
                last.claim = claim_;
                last.nowMs = lastNowMs_;
                try {
                    handle(std::move(last), true);
                } catch (...) {
                }
                lock.lock();
            }
            break;
        }
        // Everything queued meanwhile goes into one transaction: a record that falls behind
        // catches up instead of queueing ever more.
        WriteJob job = std::move(queue_.front());
        queue_.pop_front();
        while (!queue_.empty() && queue_.front().path == job.path) {
            WriteJob& next = queue_.front();
            job.batch.append(std::move(next.batch));
            job.nowMs = next.nowMs;
            if (next.sampleMinutes) job.sampleMinutes = next.sampleMinutes;
            if (next.retentionDays) job.retentionDays = next.retentionDays;
            job.claim = next.claim;
            queue_.pop_front();
        }
        busy_ = true;
        lock.unlock();
        try {
            handle(std::move(job));
        } catch (...) {
        }
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    store_.reset();
    busy_ = false;
    idle_.notify_all();
}

bool Writer::startNew(const QString& path, int64_t now, QString why) {
    // A damaged file does not mend itself: it is kept aside for inspection and a new record
    // starts, so the station goes on recording.
    const QString aside = SetAside(path, now);
    if (aside.isEmpty() || !store_->open(path)) return false;
    pending_.events.insert(
        pending_.events.begin(),
        Event{now, EventKind::Recording, "Damaged record set aside",
              why + "; kept as " + QFileInfo(aside).fileName(), claim_.station, claim_.plc});
    return true;
}

bool Writer::openStore(const QString& jobPath, const QString& path, int64_t now) {
    // The folder may have gone (deleted while the station ran) or not have been there at
    // start (a folder that could not be made then): made again at each try.
    QDir().mkpath(QFileInfo(path).absolutePath());
    bool ok = store_->open(path);
    if (!ok && store_->fault() == Fault::Damaged) ok = startNew(path, now, store_->reason());
    if (!ok) return false;
    int minutes = store_->meta("sample_minutes").toInt();
    int64_t last = 0;
    QSqlQuery query(store_->database());
    if (query.exec("SELECT max(t) FROM logged WHERE r100 IS NOT NULL") && query.next() &&
        !query.isNull(0))
        last = query.value(0).toLongLong();
    query.finish();
    if (options_.opened) options_.opened(jobPath, path, minutes, last, store_->retentionDays());
    return true;
}

// One try at writing what is pending into the record for jobPath; path is the file it goes
// to (changed when the record has to be kept apart).
bool Writer::writeOnce(const QString& jobPath, QString& path, int64_t now) {
    bool missing = false;
    for (int round = 0; round < 3; ++round) {
        if (store_->isOpen() && !store_->stillAtPath()) {
            // Deleted or moved away under the station: what it writes there is lost to the
            // record, so a new file starts at the path, and says so.
            store_->close();
            if (!missing)
                pending_.events.push_back(
                    Event{now, EventKind::Recording, "Record file missing",
                          "the file was deleted or moved away while the station recorded; a new "
                          "record starts here",
                          claim_.station, claim_.plc});
            missing = true;
        }
        bool ok = store_->isOpen() || openStore(jobPath, path, now);
        if (ok && !started_.count(path)) {
            ok = store_->closeEarlierRuns(claim_, now);
            if (ok) started_.insert(path);
        }
        ok = ok && store_->write(pending_, now, claim_);
        if (!ok && store_->isOpen() && store_->fault() == Fault::Damaged) {
            // Damage met while writing: set aside like damage found at open.
            const QString why = store_->reason();
            store_->close();
            ok = startNew(path, now, why) && store_->closeEarlierRuns(claim_, now) &&
                 store_->write(pending_, now, claim_);
        }
        if (!ok && store_->fault() == Fault::OtherPlc) {
            // Another station records another PLC that reports the same skid: this station's
            // rows go to a record of their own, never between the other's.
            const QString why = store_->reason();
            store_->close();
            path = ApartPath(jobPath, claim_.plc);
            apart_[jobPath] = path;
            pending_.events.insert(
                pending_.events.begin(),
                Event{now, EventKind::Recording, "Record kept apart",
                      QFileInfo(jobPath).fileName() + ": " + why + "; this PLC is recorded here",
                      claim_.station, claim_.plc});
            continue;
        }
        if (ok && !store_->stillAtPath()) continue;  // gone during the write: written again
        return ok;
    }
    return false;
}

void Writer::handle(WriteJob&& job, bool last) {
    const int64_t now = job.nowMs;
    lastPath_ = job.path;
    lastNowMs_ = now;
    pending_.append(std::move(job.batch));
    if (job.sampleMinutes) sampleMinutes_ = job.sampleMinutes;
    if (job.retentionDays) retentionDays_ = job.retentionDays;
    claim_ = job.claim;
    const auto apart = apart_.find(job.path);
    QString path = apart != apart_.end() ? apart->second : job.path;
    if (store_->isOpen() && store_->path() != path) store_->close();
    const bool nothing = pending_.empty() && !sampleMinutes_ && !retentionDays_;
    if ((nothing && status_.isEmpty()) || (!status_.isEmpty() && now < nextTryMs_ && !last)) {
        trim();
        return;
    }
    // The last try waits longer for another program's lock: nothing comes after it.
    if (last && store_->isOpen()) store_->setBusyTimeout(2000);
    const bool resuming = !status_.isEmpty();
    if (resuming) {
        // Said when the record works again: when and why it stopped.
        auto& events = pending_.events;
        const auto at = std::upper_bound(events.begin(), events.end(), stoppedAt_,
                                         [](int64_t t, const Event& e) { return t < e.utcMs; });
        events.insert(at, Event{stoppedAt_, EventKind::Recording, "Recording stopped",
                                stoppedReason_, claim_.station, claim_.plc});
        events.push_back(Event{now, EventKind::Recording, "Recording resumed", QString(),
                               claim_.station, claim_.plc});
    }
    if (writeOnce(job.path, path, now)) {
        if (sampleMinutes_) store_->setMeta("sample_minutes", QString::number(*sampleMinutes_));
        if (retentionDays_) store_->setRetentionDays(*retentionDays_);
        sampleMinutes_.reset();
        retentionDays_.reset();
        const bool events = !pending_.events.empty();
        pending_.clear();
        status_.clear();
        if (options_.report) options_.report(status_, true, events);
        return;
    }
    if (resuming) {
        // Taken back; they come again when the record works.
        auto& events = pending_.events;
        events.erase(
            std::remove_if(events.begin(), events.end(),
                           [&](const Event& e) {
                               return e.kind == EventKind::Recording &&
                                      ((e.utcMs == stoppedAt_ && e.text == "Recording stopped") ||
                                       (e.utcMs == now && e.text == "Recording resumed"));
                           }),
            events.end());
    } else {
        stoppedAt_ = now;
        stoppedReason_ = store_->reason();
    }
    // Locked and full are retried on the open file; the others need a fresh open.
    if (store_->fault() != Fault::Locked && store_->fault() != Fault::Full) store_->close();
    nextTryMs_ = now + options_.retryMs;
    status_ = "Recording stopped: " + store_->reason();
    trim();
    if (options_.report) options_.report(status_, false, false);
}

void Writer::trim() {
    TrimBatch(pending_, options_.maxPendingSamples, options_.maxPendingEvents);
}

}  // namespace records
