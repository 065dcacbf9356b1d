/*
 * Names the event kinds for storage and trims batches that pile up while the record cannot be
 * written. Batch::append merges a later batch into a pending one; TrimBatch then bounds it,
 * dropping the oldest samples behind a gap row, collapsing minute rows to one per minute, and
 * replacing dropped events with one counting event. Repeated trims keep a single such event with a
 * growing count.
 */
#include "records/Event.h"

#include <iterator>

namespace records {

namespace {
// The order must match EventKind, since KindName indexes this table by the enum's value.
const char* const kKindNames[kEventKindCount] = {
    "alarm",    "alarm cleared", "connection",  "command",
    "settings", "simulation",    "alarm reset", "recording",
};
}  // namespace

QString KindName(EventKind kind) {
    return QString::fromLatin1(kKindNames[static_cast<int>(kind)]);
}

std::optional<EventKind> KindFromName(const QString& name) {
    for (int i = 0; i < kEventKindCount; ++i)
        if (name == QLatin1String(kKindNames[i])) return static_cast<EventKind>(i);
    return std::nullopt;
}

void Batch::append(Batch&& other) {
    auto move = [](auto& to, auto& from) {
        to.insert(to.end(), std::make_move_iterator(from.begin()),
                  std::make_move_iterator(from.end()));
    };
    move(events, other.events);
    move(samples, other.samples);
    move(logged, other.logged);
    move(minutes, other.minutes);
    move(runs, other.runs);
}

namespace {

// Keeps the newest keep rows plus a gap row stamped with the last dropped time: 5 rows with keep 3
// drop 2 and leave 4.
void TrimSamples(std::vector<Sample>& rows, size_t keep) {
    if (rows.size() <= keep) return;
    const size_t drop = rows.size() - keep;
    const int64_t lastDropped = rows[drop - 1].utcMs;
    rows.erase(rows.begin(), rows.begin() + static_cast<long>(drop));
    // No second gap row is added when the first kept row already is one.
    if (!rows.empty() && !rows.front().values) return;  // a gap already
    rows.insert(rows.begin(), Sample{lastDropped, std::nullopt});
}

}  // namespace

void TrimBatch(Batch& batch, size_t maxSamples, size_t maxEvents) {
    TrimSamples(batch.samples, maxSamples);
    TrimSamples(batch.logged, maxSamples);
    // Each tick replaces its minute's row: only the latest of each minute counts.
    auto& minutes = batch.minutes;
    if (minutes.size() > 1) {
        std::vector<MinuteRow> latest;
        latest.reserve(minutes.size() / 60 + 2);
        for (MinuteRow& row : minutes) {
            // Only consecutive rows with the same minute merge; the later one wins.
            if (!latest.empty() && latest.back().utcMs == row.utcMs)
                latest.back() = std::move(row);
            else
                latest.push_back(std::move(row));
        }
        minutes = std::move(latest);
    }
    // With 172800 samples this keeps 2882 minute rows, and the oldest kept one is marked as a gap.
    const size_t keepMinutes = maxSamples / 60 + 2;
    if (minutes.size() > keepMinutes) {
        minutes.erase(minutes.begin(), minutes.end() - static_cast<long>(keepMinutes));
        minutes.front().gap = true;
    }
    if (batch.runs.size() > maxSamples)
        batch.runs.erase(batch.runs.begin(), batch.runs.end() - static_cast<long>(maxSamples));
    auto& events = batch.events;
    if (events.size() > maxEvents && maxEvents > 0) {
        // One place is left for the event that says what went.
        const size_t drop = events.size() - maxEvents + 1;
        size_t dropped = drop;
        const int64_t lastDropped = events[drop - 1].utcMs;
        // A mark from an earlier trim is among the dropped, so its count is carried over: an old
        // count of 6 with 6 dropped now reads 11.
        if (events.front().kind == EventKind::Recording &&
            events.front().text == "Events not recorded")
            dropped +=
                static_cast<size_t>(events.front().details.section(' ', 0, 0).toLongLong()) - 1;
        // The mark takes the time, station and PLC of the last dropped event.
        Event mark{lastDropped,
                   EventKind::Recording,
                   "Events not recorded",
                   QString("%1 events of the journal were dropped: the record could not be "
                           "written for too long")
                       .arg(dropped),
                   events[drop - 1].station,
                   events[drop - 1].plc};
        events.erase(events.begin(), events.begin() + static_cast<long>(drop));
        events.insert(events.begin(), std::move(mark));
    }
}

void Batch::clear() {
    events.clear();
    samples.clear();
    logged.clear();
    minutes.clear();
    runs.clear();
}

}  // namespace records
