#include "records/Recorder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

#include "plc/Link.h"
#include "plc/TickPlan.h"
#include "records/DataFolder.h"

namespace records {

namespace {

constexpr int kAlarmOffset = skid::kFirstAlarm - skid::kFlagStatusOff;  // F106 in F100..F121
constexpr int kAlarmCount = skid::kLastAlarm - skid::kFirstAlarm + 1;
static_assert(skid::blocks::Status.holds(skid::kFirstAlarm) &&
              skid::blocks::Status.holds(skid::kLastAlarm));

QString ResultWords(LinkResult result) {
    const QString message = QString::fromLatin1(LinkMessage(result));
    if (result == LINK_OK) return message;
    return QString("%1 (0x%2)").arg(message).arg(static_cast<uint32_t>(result), 4, 16, QChar('0'));
}

}  // namespace

std::optional<int> SampleMinutes(int32_t r214) {
    if (r214 < 0) return std::nullopt;
    const int hours = r214 / 100, minutes = r214 % 100;
    if (minutes >= 60 || hours > 24 || (hours == 24 && minutes != 0)) return std::nullopt;
    const int total = hours * 60 + minutes;
    if (total == 0) return std::nullopt;
    return total;
}

QStringList SettingChanges(const std::optional<std::array<int32_t, 22>>& before,
                           const std::array<int32_t, 22>& after) {
    QStringList changes;
    for (size_t i = 0; i < after.size(); ++i) {
        const int reg = skid::blocks::Settings.first + static_cast<int>(i);
        if (!before) {
            changes << QString("R%1: ? -> %2").arg(reg).arg(after[i]);
        } else if ((*before)[i] != after[i]) {
            changes << QString("R%1: %2 -> %3").arg(reg).arg((*before)[i]).arg(after[i]);
        }
    }
    return changes;
}

Recorder::Recorder(RecorderOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      station_(options_.station.isEmpty() ? StationName() : options_.station) {
    WriterOptions writer;
    writer.retryMs = options_.retryMs;
    writer.maxPendingSamples = options_.maxPendingSamples;
    writer.maxPendingEvents = options_.maxPendingEvents;
    // The writer's reports come back to this object's thread as queued calls.
    writer.report = [this](const QString& status, bool wrote, bool events) {
        QMetaObject::invokeMethod(this, [this, status, wrote, events] {
            setStatus(status);
            if (wrote) emit written();
            if (events) emit eventsWritten();
        });
    };
    writer.opened = [this](const QString& asked, const QString& written, int minutes,
                           int64_t lastLoggedMs, int retentionDays) {
        QMetaObject::invokeMethod(this,
                                  [this, asked, written, minutes, lastLoggedMs, retentionDays] {
                                      askedPath_ = asked;
                                      writtenPath_ = written;
                                      learnFromRecord(minutes, lastLoggedMs, retentionDays);
                                  });
    };
    writer_ = std::make_unique<Writer>(std::move(writer));
}

Recorder::~Recorder() {
    flush();
    writer_.reset();
}

void Recorder::sync() {
    writer_->sync();
    QCoreApplication::sendPostedEvents(this);
}

void Recorder::withStore(const std::function<void(Store&)>& function) {
    writer_->withStore(function);
}

void Recorder::learnFromRecord(int minutes, int64_t lastLoggedMs, int retentionDays) {
    // A retention chosen here and not yet written wins over the one the file holds.
    if (!retentionToStore_ && retentionDays > 0) retentionDays_ = retentionDays;
    if (minutes > 0 && !settings_ && minutes != sampleMinutes_) sampleMinutes_ = minutes;
    if (lastLoggedMs > 0)
        lastLoggedSlot_ = std::max(
            lastLoggedSlot_, lastLoggedMs / (static_cast<int64_t>(sampleMinutes_) * 60 * 1000));
}

int64_t Recorder::now() const {
    return options_.clock ? options_.clock() : QDateTime::currentMSecsSinceEpoch();
}

QString Recorder::databasePath() const {
    if (skid_ < 0) return LatestRecord(options_.folder);
    const QString path = RecordPath(options_.folder, skid_);
    return path == askedPath_ && !writtenPath_.isEmpty() ? writtenPath_ : path;
}

void Recorder::addEvent(EventKind kind, const QString& text, const QString& details, int64_t atMs) {
    pending_.events.push_back(Event{at(atMs), kind, text, details, station_, plc_});
    emit eventRecorded(pending_.events.back());
}

void Recorder::plcIs(const QString& plc) {
    plc_ = plc;
}

// ---- The poll tick ---------------------------------------------------------------------

void Recorder::tick(const plc::Tick& tick) {
    // The first tick of each connection reads R200..R221: the log follows the PLC's sample
    // time (R214) from the start, and a settings write is compared with what the PLC held.
    if (const auto& read = tick.settingsRead;
        read && read->ok() && read->registers.size() >= static_cast<size_t>(kValueCount))
        settingsRead(LINK_OK, read->values());
    if (!tick.picture) return;  // a tick of the simulation window's blocks only
    if (tick.state != plc::LinkState::Open && tick.pictureBlocks.empty()) {
        offlineTick();
        return;
    }
    // Reads arrive only while the channel is open, also when it was opened in a way this
    // recorder has not seen.
    connected_ = true;
    const int64_t t = tick.utcMs > 0 ? tick.utcMs : now();
    bool hadValues = false;
    for (const plc::BlockRead& read : tick.pictureBlocks) {
        if (!read.ok()) continue;  // a failed block leaves its values and alarms unknown
        if (plc::SameBlock(read.block, skid::blocks::Values)) {
            addSample(t, read.values());
            hadValues = true;
        } else if (plc::SameBlock(read.block, skid::blocks::Status)) {
            compareAlarms(read.chars(), t);
        }
    }
    if (!hadValues) addGap(t);
    flush();
}

void Recorder::addSample(int64_t t, const int32_t* values) {
    // Samples keep the PC's clock as it runs. A clock set back is journaled and the run
    // before it ends there; the record keeps both runs' rows.
    if (lastSampleMs_ > 0 && t <= lastSampleMs_) {
        if (lastSampleMs_ - t >= kClockStepMs) {
            const auto time = [](int64_t ms) {
                return QDateTime::fromMSecsSinceEpoch(ms).toString("yyyy-MM-dd HH:mm:ss t");
            };
            addEvent(EventKind::Recording, "PC clock set back",
                     QString("by %1 s, from %2 to %3: values from here on carry the clock's new "
                             "time, so times of the last %1 s repeat")
                         .arg((lastSampleMs_ - t + 500) / 1000)
                         .arg(time(lastSampleMs_), time(t)),
                     t);
            addGap(t);
        } else {
            t = lastSampleMs_ + 1;  // a step within a tick: kept in order
        }
    } else if (!lastWasGap_ && lastSampleMs_ > 0 && t - lastSampleMs_ > kSilenceMs) {
        addGap(lastSampleMs_ + 1);  // nothing was read for a while: no line across it
    }
    if (lastWasGap_) pending_.runs.push_back(SampleRun{t, station_, plc_});
    Values row;
    std::copy(values, values + kValueCount, row.begin());
    pending_.samples.push_back(Sample{t, row});
    noteMinute(t, values);
    lastWasGap_ = false;
    lastSampleMs_ = t;
    const int64_t slot = t / (static_cast<int64_t>(sampleMinutes_) * 60 * 1000);
    if (slot != lastLoggedSlot_) {
        lastLoggedSlot_ = slot;
        pending_.logged.push_back(Sample{t, row});
    }
}

void Recorder::addGap(int64_t t) {
    if (lastWasGap_) return;
    lastWasGap_ = true;
    // Rows are keyed by time: a gap never replaces the value read in the same millisecond.
    t = std::max(t, lastSampleMs_ + 1);
    pending_.samples.push_back(Sample{t, std::nullopt});
    noteMinute(t, nullptr);
    // The long-term rows get the gap too, so a trend older than 48 hours breaks there as well.
    pending_.logged.push_back(Sample{t, std::nullopt});
}

void Recorder::noteMinute(int64_t t, const int32_t* values) {
    const int64_t start = t / 60'000 * 60'000;
    if (!minuteOpen_ || start != minute_.utcMs) {
        minute_ = MinuteRow{start, false, std::nullopt};
        minuteOpen_ = true;
    }
    if (!values) {
        minute_.gap = true;
    } else if (!minute_.range) {
        Values v;
        std::copy(values, values + kValueCount, v.begin());
        minute_.range = std::make_pair(v, v);
    } else {
        for (size_t i = 0; i < static_cast<size_t>(kValueCount); ++i) {
            minute_.range->first[i] = std::min(minute_.range->first[i], values[i]);
            minute_.range->second[i] = std::max(minute_.range->second[i], values[i]);
        }
    }
    // The minute so far replaces its row each tick, so long trends reach up to now.
    pending_.minutes.push_back(minute_);
}

void Recorder::compareAlarms(const char* flags, int64_t t) {
    for (int i = 0; i < kAlarmCount; ++i) {
        const bool raised = flags[kAlarmOffset + i] == '1';
        bool& known = alarms_[static_cast<size_t>(i)];
        if (raised == known) continue;
        known = raised;
        const int flag = skid::kFirstAlarm + i;
        addEvent(raised ? EventKind::AlarmRaised : EventKind::AlarmCleared,
                 AlarmEventText(flag, raised, options_.eventText),
                 QString("F%1 %2").arg(flag).arg(raised ? "raised" : "cleared"), t);
    }
}

void Recorder::offlineTick() {
    addGap(now());
    flush();
}

void Recorder::linkLost(LinkResult reason, int64_t atMs) {
    if (connected_) {
        connected_ = false;
        lost_ = true;
        addEvent(EventKind::Connection, "Connection lost",
                 reason != LINK_OK ? ResultWords(reason) : "the channel closed", atMs);
    }
    addGap(at(atMs));
    flush();
}

void Recorder::reconnected(std::optional<int> skid, int64_t atMs) {
    if (skid) skid_ = *skid;
    settings_.reset();  // another connection: the first tick reads them
    addEvent(EventKind::Connection, "Connection restored", "the station reconnected by itself",
             atMs);
    connected_ = true;
    lost_ = false;
    flush();
}

// ---- Commands ----------------------------------------------------------------------------

void Recorder::onlineCommand(LinkResult result, int64_t atMs) {
    // A connection made names its skid at once (skidNumber follows): its event waits for it.
    if (result != LINK_OK) {
        addEvent(EventKind::Connection, "On-line: connection failed", ResultWords(result), atMs);
    } else if (!connected_) {
        addEvent(EventKind::Connection,
                 lost_ ? "On-line: connection restored" : "On-line: connection made",
                 ResultWords(result), atMs);
        connected_ = true;
        lost_ = false;
        settings_.reset();
    }
    flush();
}

void Recorder::skidNumber(int skid) {
    skid_ = skid;
    flush();
}

void Recorder::offlineCommand(LinkResult result, int64_t atMs) {
    addEvent(EventKind::Connection,
             result == LINK_OK ? "Off-line: disconnected by the operator" : "Off-line: failed",
             ResultWords(result), atMs);
    if (result == LINK_OK) {
        connected_ = false;
        lost_ = false;
    }
    addGap(at(atMs));
    flush();
}

void Recorder::plcCommand(const QString& command, LinkResult result, int64_t atMs) {
    addEvent(EventKind::Command, command, ResultWords(result), atMs);
    flush();
}

void Recorder::useSettings(const std::array<int32_t, 22>& block) {
    settings_ = block;
    const std::optional<int> minutes =
        SampleMinutes(block[skid::kSetSampleTime - skid::blocks::Settings.first]);
    const int next = minutes.value_or(kDefaultSampleMinutes);
    if (next != sampleMinutes_) {
        sampleMinutes_ = next;
        lastLoggedSlot_ = -1;
        minutesToStore_ = next;
    }
}

void Recorder::settingsRead(LinkResult result, const int32_t* block) {
    if (result != LINK_OK || !block) return;
    std::array<int32_t, 22> values;
    std::copy(block, block + values.size(), values.begin());
    useSettings(values);
}

void Recorder::settingsUnknown() {
    settings_.reset();
}

void Recorder::settingsWrite(const int32_t* block, LinkResult result, int64_t atMs) {
    if (!block) return;
    std::array<int32_t, 22> values;
    std::copy(block, block + values.size(), values.begin());
    const QStringList changes = SettingChanges(settings_, values);
    QString details = changes.isEmpty() ? QString("no setting changed") : changes.join("; ");
    details += "; result: " + ResultWords(result);
    // Without a read since the PLC's settings last changed under the station, the old
    // values are not known: the record does not claim any.
    const QString written = settings_ ? QString("Settings written (%1 changed)").arg(changes.size())
                                      : QString("Settings written (old values not known)");
    addEvent(EventKind::Settings, result == LINK_OK ? written : QString("Settings write failed"),
             details, atMs);
    if (result == LINK_OK) useSettings(values);
    flush();
}

bool Recorder::setRetentionDays(int days) {
    if (days < 1 || days > kMaxRetentionDays) return false;
    retentionDays_ = days;
    retentionToStore_ = days;
    flush();
    return true;
}

void Recorder::simulationCommand(bool on, LinkResult result, int64_t atMs) {
    addEvent(EventKind::Simulation, on ? "Simulation on" : "Simulation off", ResultWords(result),
             atMs);
    flush();
}

void Recorder::alarmReset(const QString& how, LinkResult result, int64_t atMs) {
    if (!connected_) return;
    addEvent(EventKind::AlarmReset, result == LINK_OK ? "Alarm reset" : "Alarm reset failed",
             result == LINK_OK ? how : how + "; result: " + ResultWords(result), atMs);
    flush();
}

void Recorder::stationClosed() {
    if (closed_) return;  // closing the window after Exit comes here a second time
    closed_ = true;
    addEvent(EventKind::Connection, "Station closed",
             connected_ ? "the PLC link closed with the station" : "off-line");
    connected_ = false;
    lost_ = false;
    addGap(now());
    flush();
}

void Recorder::note(EventKind kind, const QString& text, const QString& details) {
    addEvent(kind, text, details);
    flush();
}

// ---- Writing -------------------------------------------------------------------------------

void Recorder::flush() {
    // While stopped, an empty job still lets the writer try the record again.
    if (pending_.empty() && !minutesToStore_ && !retentionToStore_ && status_.isEmpty()) return;
    if (skid_ < 0) {
        // No skid known yet: the samples wait for the first connect that names one. Events
        // of a station that is not connected (an On-line that failed, Off-line while it
        // retried, the station closed) go to the record the journal shows meanwhile (the
        // one written last, or the station's own), so a station that never reaches a skid
        // still keeps them.
        if (!connected_ && !pending_.events.empty()) {
            Batch events;
            events.events = std::move(pending_.events);
            pending_.events.clear();
            WriteJob job;
            job.path = RecordWithoutSkid(options_.folder);
            job.batch = std::move(events);
            job.nowMs = now();
            writer_->post(std::move(job));  // no hold on that record: no rows of a PLC
        }
        trimPending();
        return;
    }
    if (skid_ != pathSkid_) {
        path_ = RecordPath(options_.folder, skid_);
        pathSkid_ = skid_;
    }
    WriteJob job;
    job.path = path_;
    job.batch = std::move(pending_);
    job.nowMs = now();
    job.sampleMinutes = minutesToStore_;
    job.retentionDays = retentionToStore_;
    job.claim = Claim{station_, run_, plc_, closed_};
    pending_.clear();
    minutesToStore_.reset();
    retentionToStore_.reset();
    writer_->post(std::move(job));
}

void Recorder::trimPending() {
    TrimBatch(pending_, options_.maxPendingSamples, options_.maxPendingEvents);
}

void Recorder::setStatus(const QString& text) {
    if (text == status_) return;
    status_ = text;
    emit statusChanged(status_);
}

}  // namespace records
