// What the station's record holds: events of the journal and samples of the process values.
#pragma once

#include <QMetaType>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace records {

// The kinds of event, stored by name so the file stays readable with any SQLite tool.
enum class EventKind {
    AlarmRaised,   // an alarm flag F106..F121 went to "1"
    AlarmCleared,  // and back
    Connection,    // made, lost, restored, On-line/Off-line by the operator
    Command,       // run, stop, restart, clear, clock set
    Settings,      // a write of the process settings R200..R221
    Simulation,    // simulation mode switched on or off
    AlarmReset,    // the alarm light pressed
    Recording,     // the record itself: started, stopped by a fault, resumed, set aside
};
inline constexpr int kEventKindCount = 8;

// "alarm", "alarm cleared", "connection", ...; the stored and exported name.
QString KindName(EventKind kind);
// The kind stored under a name; nullopt for a name this version does not know.
std::optional<EventKind> KindFromName(const QString& name);

struct Event {
    Event() = default;
    Event(int64_t t, EventKind k, QString what, QString more = QString(),
          QString byStation = QString(), QString fromPlc = QString())
        : utcMs(t),
          kind(k),
          text(std::move(what)),
          details(std::move(more)),
          station(std::move(byStation)),
          plc(std::move(fromPlc)) {}

    int64_t utcMs = 0;  // the PC's time, milliseconds since 1970 UTC
    EventKind kind = EventKind::Recording;
    QString text;
    QString details;
    // Who recorded it ("operator@control-pc") and from which PLC ("Modbus TCP 10.0.0.7:502");
    // empty where not known (events of records written before these were kept).
    QString station;
    QString plc;
};

// The start of a run of samples: which station read them from which PLC. A run ends at the
// next gap row.
struct SampleRun {
    int64_t utcMs = 0;
    QString station;
    QString plc;
};

// R100..R121 as one tick read them.
inline constexpr int kValueCount = 22;
using Values = std::array<int32_t, kValueCount>;

// One row of process values. A row without values marks a gap (off-line, failed read):
// trends break their lines there instead of bridging the hole.
struct Sample {
    int64_t utcMs = 0;
    std::optional<Values> values;
};

// The lowest and highest values of one minute of full-rate rows, so that long trends need
// not read every second. A minute with a gap in it says so.
struct MinuteRow {
    int64_t utcMs = 0;  // start of the minute
    bool gap = false;
    std::optional<std::pair<Values, Values>> range;  // lowest, highest; none: only gaps
};

// Everything one tick (or one command) adds to the record, written in one transaction.
struct Batch {
    std::vector<Event> events;
    std::vector<Sample> samples;     // full rate, kept 48 hours
    std::vector<Sample> logged;      // one per sample interval (R214), kept for the retention
    std::vector<MinuteRow> minutes;  // the current minute so far, kept 48 hours
    std::vector<SampleRun> runs;     // kept as long as the logged rows
    bool empty() const {
        return events.empty() && samples.empty() && logged.empty() && minutes.empty() &&
               runs.empty();
    }
    void append(Batch&& other);
    void clear();
};

// Keeps a batch that cannot be written within limits: the oldest rows and events go, and
// what went leaves its mark: a gap row where samples were dropped (the trend breaks there
// instead of bridging the hole) and an event that says how many events were not recorded.
// Of the minute rows only the latest of each minute is kept.
void TrimBatch(Batch& batch, size_t maxSamples, size_t maxEvents);

}  // namespace records

Q_DECLARE_METATYPE(records::Event)
