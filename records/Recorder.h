// The station's recorder: turns what the poll reads and what the operator commands into
// journal events and process samples, and writes them to the record one transaction per
// tick. It never blocks the station: a record that cannot be written stops recording with
// a reason and is tried again a little later, while polling and windows go on.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "plc/LinkTypes.h"
#include "plc/SessionTypes.h"
#include "records/AlarmNames.h"
#include "records/Event.h"
#include "records/Store.h"
#include "records/Writer.h"
#include "skid/SkidMap.h"

namespace records {

struct RecorderOptions {
    QString folder;                   // where the skids' records are kept
    QString station;                  // who records; StationName() when empty
    EventTextLookup eventText;        // the station's event text table
    std::function<int64_t()> clock;   // UTC milliseconds; the PC's clock when empty
    int64_t retryMs = 10000;          // a stopped record is tried again after this
    size_t maxPendingSamples = 3600;  // kept in memory while the record cannot be written
    size_t maxPendingEvents = 10000;
};

// Sample interval when R214 has not been seen yet or holds no valid time.
inline constexpr int kDefaultSampleMinutes = 60;
// The longest retention an operator can set: ten years.
inline constexpr int kMaxRetentionDays = 3650;
// Minutes of a sample time hh*100+mm (00:01 .. 24:00); nullopt when no valid interval.
std::optional<int> SampleMinutes(int32_t r214);
// A step back of the PC's clock of at least this much is journaled.
inline constexpr int64_t kClockStepMs = 2000;
// No values for this long while on-line (the PC slept, the station hung): the line breaks.
inline constexpr int64_t kSilenceMs = 30'000;
// "R205: 250 -> 260" for each setting that differs; unknown old values as "?".
QStringList SettingChanges(const std::optional<std::array<int32_t, 22>>& before,
                           const std::array<int32_t, 22>& after);

class Recorder : public QObject {
    Q_OBJECT
  public:
    explicit Recorder(RecorderOptions options, QObject* parent = nullptr);
    ~Recorder() override;

    // Every call below that reports something the session carried out takes the time it
    // was carried out (atMs, UTC); 0 stands for now.

    // One poll tick as the PLC session read it, whole: its values become a sample (or a
    // gap), its status block the alarms raised and cleared, its settings read (the first
    // tick of a connection) the sample interval.
    void tick(const plc::Tick& tick);
    // A tick that found the channel closed.
    void offlineTick();
    // The session found the channel gone, for this reason.
    void linkLost(LinkResult reason, int64_t atMs = 0);
    // The session got the channel back by itself; the skid number as read then.
    void reconnected(std::optional<int> skid, int64_t atMs = 0);
    // The PLC the station talks to ("Modbus TCP 10.0.0.7:502"), as the session reports it
    // with each connection: every event and run of samples carries it.
    void plcIs(const QString& plc);
    // The operator's On-line command (the connect's result) and the skid number read then.
    void onlineCommand(LinkResult result, int64_t atMs = 0);
    void skidNumber(int skid);
    // The operator's Off-line command.
    void offlineCommand(LinkResult result, int64_t atMs = 0);
    // A PLC command ("Run", "Stop", ...) and its result.
    void plcCommand(const QString& command, LinkResult result, int64_t atMs = 0);
    // The settings block R200..R221 as read, and as written with the write's result.
    void settingsRead(LinkResult result, const int32_t* block);
    void settingsWrite(const int32_t* block, LinkResult result, int64_t atMs = 0);
    // What the PLC holds in R200..R221 is no longer known (cleared, restarted, another
    // connection) until the next read: a write is not compared with older values.
    void settingsUnknown();
    void simulationCommand(bool on, LinkResult result, int64_t atMs = 0);
    // F615 written "1" to reset the alarms (by the alarm light or the simulation window's
    // RESET ALARM panel, named in `how`), with the write's result.
    void alarmReset(const QString& how, LinkResult result, int64_t atMs = 0);
    // The station is being closed: the record says so and the trends break there.
    void stationClosed();
    // An event from elsewhere in the station (the plant network), journaled as it comes.
    void note(EventKind kind, const QString& text, const QString& details = QString());

    // "Recording stopped: <reason>", or empty while recording works.
    const QString& statusText() const { return status_; }
    // The record being written (or to be written): the skid's, or the one kept apart for this
    // station's PLC; before a skid is known the one written last, empty when there is none.
    QString databasePath() const;
    const QString& station() const { return station_; }
    const QString& folder() const { return options_.folder; }
    int sampleMinutes() const { return sampleMinutes_; }
    // How long logged samples and events are kept, in days (the record's own setting, 400
    // until a record says otherwise). A new value is kept with the record; false when it
    // lies outside 1 .. kMaxRetentionDays.
    int retentionDays() const { return retentionDays_; }
    bool setRetentionDays(int days);

    // Waits until the writer has dealt with everything handed over so far and takes its
    // status (tests, and the end of the run).
    void sync();
    // Runs a function with the writer's store on the writer's thread (tests).
    void withStore(const std::function<void(Store&)>& function);

  signals:
    void statusChanged(const QString& text);
    // Rows have been committed (the trends move on); events among them (the journal).
    void written();
    void eventsWritten();
    // A journal event as the recorder makes it, before it is written: for those who pass
    // the journal on (the plant network).
    void eventRecorded(const records::Event& event);

  private:
    int64_t now() const;
    int64_t at(int64_t atMs) const { return atMs > 0 ? atMs : now(); }
    void addEvent(EventKind kind, const QString& text, const QString& details = QString(),
                  int64_t atMs = 0);
    void addSample(int64_t t, const int32_t* values);
    void addGap(int64_t t);
    void compareAlarms(const char* flags, int64_t t);
    void noteMinute(int64_t t, const int32_t* values);
    void flush();
    void trimPending();
    void setStatus(const QString& text);
    void useSettings(const std::array<int32_t, 22>& block);
    void learnFromRecord(int minutes, int64_t lastLoggedMs, int retentionDays);

    RecorderOptions options_;
    QString station_;
    const int64_t run_ = NewRunId();
    QString plc_;
    // The file written for the path asked for last (another when kept apart).
    QString askedPath_, writtenPath_;
    Batch pending_;
    QString status_;
    std::optional<int> minutesToStore_;
    std::optional<int> retentionToStore_;
    int retentionDays_ = kDefaultRetentionDays;

    int skid_ = -1;
    int pathSkid_ = -1;
    QString path_;
    bool connected_ = false;
    bool lost_ = false;
    bool closed_ = false;
    bool lastWasGap_ = true;
    int64_t lastSampleMs_ = 0;
    MinuteRow minute_;
    bool minuteOpen_ = false;
    std::array<bool, 16> alarms_{};
    int sampleMinutes_ = kDefaultSampleMinutes;
    int64_t lastLoggedSlot_ = -1;
    std::optional<std::array<int32_t, 22>> settings_;
    // Last: its thread ends before the fields above go.
    std::unique_ptr<Writer> writer_;
};

}  // namespace records
