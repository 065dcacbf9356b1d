#include "records/Writer.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>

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
        if (queue_.empty() && stop_) break;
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

bool Writer::openStore(const QString& path, int64_t now) {
    if (store_->open(path)) {
        int minutes = store_->meta("sample_minutes").toInt();
        int64_t last = 0;
        QSqlQuery query(store_->database());
        if (query.exec("SELECT max(t) FROM logged") && query.next() && !query.isNull(0))
            last = query.value(0).toLongLong();
        if (options_.opened) options_.opened(minutes, last, store_->retentionDays());
        return true;
    }
    if (store_->fault() != Fault::Damaged) return false;
    // A damaged file does not mend itself: it is kept aside for inspection and a new record
    // starts, so the station goes on recording.
    const QString damagedReason = store_->reason();
    const QString aside = SetAside(path, now);
    if (aside.isEmpty() || !store_->open(path)) return false;
    pending_.events.insert(pending_.events.begin(),
                           Event{now, EventKind::Recording, "Damaged record set aside",
                                 damagedReason + "; kept as " + QFileInfo(aside).fileName()});
    return true;
}

void Writer::handle(WriteJob&& job) {
    const int64_t now = job.nowMs;
    if (store_->isOpen() && store_->path() != job.path) store_->close();
    pending_.append(std::move(job.batch));
    if (job.sampleMinutes) sampleMinutes_ = job.sampleMinutes;
    if (job.retentionDays) retentionDays_ = job.retentionDays;
    const bool nothing = pending_.empty() && !sampleMinutes_ && !retentionDays_;
    if ((nothing && status_.isEmpty()) || (!status_.isEmpty() && now < nextTryMs_)) {
        trim();
        return;
    }
    bool ok = store_->isOpen() || openStore(job.path, now);
    const bool resuming = ok && !status_.isEmpty();
    if (resuming) {
        // The record works again: say when and why it stopped.
        auto& events = pending_.events;
        const auto at = std::upper_bound(events.begin(), events.end(), stoppedAt_,
                                         [](int64_t t, const Event& e) { return t < e.utcMs; });
        events.insert(at,
                      Event{stoppedAt_, EventKind::Recording, "Recording stopped", stoppedReason_});
        events.push_back(Event{now, EventKind::Recording, "Recording resumed", QString()});
    }
    ok = ok && store_->write(pending_, now);
    if (!ok && store_->fault() == Fault::Damaged) {
        store_->close();
        ok = openStore(job.path, now) && store_->write(pending_, now);
    }
    if (ok) {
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
    auto trim = [](auto& rows, size_t keep) {
        if (rows.size() > keep) rows.erase(rows.begin(), rows.end() - static_cast<long>(keep));
    };
    trim(pending_.samples, options_.maxPendingSamples);
    trim(pending_.logged, options_.maxPendingSamples);
    trim(pending_.events, options_.maxPendingEvents);
}

}  // namespace records
