// The station's one PLC session, as the windows see it: a QObject on the window thread
// that hands every PLC exchange to the session's own thread and brings the results back as
// signals. A window never waits for the PLC: it asks, shows that it asked, and goes on.
//
//   PlcReply* reply = session.writeRegisters(block, values);
//   connect(reply, &PlcReply::finished, this, [this, reply] { show(reply->result()); });
//
// The reply deletes itself after `finished`; use it only in that slot.
#pragma once

#include <QMetaType>
#include <QObject>
#include <map>
#include <memory>

#include "plc/SessionRequest.h"
#include "plc/SessionTypes.h"
#include "plc/SessionWorker.h"

namespace plc {

class PlcReply : public QObject {
    Q_OBJECT
  public:
    const Outcome& outcome() const { return outcome_; }
    LinkResult result() const { return outcome_.result; }

  signals:
    void finished();

  private:
    friend class PlcSession;
    explicit PlcReply(QObject* parent);
    void finish(const Outcome& outcome);

    Outcome outcome_;
};

class PlcSession : public QObject {
    Q_OBJECT
  public:
    explicit PlcSession(SessionOptions options = {}, QObject* parent = nullptr);
    ~PlcSession() override;

    // The channel setup the next On-line uses (the session keeps its own copy).
    void setSetup(const LinkSetup& setup);
    const LinkSetup& setup() const { return setup_; }

    // The link as last reported by the session's thread. Asking costs nothing: no call
    // reaches the PLC.
    const SessionStatus& status() const { return status_; }
    bool isOnline() const { return IsOpen(status_.state); }
    // The connection now open, 0 when none: a value read over one connection is never
    // written back over another.
    uint64_t connection() const { return isOnline() ? status_.connection : 0; }

    // While a simulation window exists, every tick reads its blocks too (each window says
    // true when it is made and false when it goes).
    void setSimulationWindow(bool present);

    // Requests. Each is carried out on the session's thread in the order asked.
    PlcReply* open();
    // Off-line takes effect at once: the status turns to Closed before this returns, and
    // nothing of the old connection is applied any more.
    PlcReply* close();
    PlcReply* read(const skid::Block& block);
    PlcReply* writeRegisters(const skid::Block& block, std::vector<int32_t> values);
    PlcReply* writeFlag(int32_t address, bool set, std::string origin = {});
    // Reads one flag and writes its opposite.
    PlcReply* toggleFlag(int32_t address, std::string origin = {});
    // Writes F600 and reads it back.
    PlcReply* setSimulation(bool on);
    PlcReply* run();
    PlcReply* stop();
    PlcReply* restart(int32_t mode);
    PlcReply* clear(int32_t media);
    PlcReply* readClock();
    PlcReply* writeClock(const LinkClock& clock);
    // One poll tick now, whatever the session's own clock says (tests, and the first look
    // after connecting).
    PlcReply* tickNow();
    // Finishes after everything asked before it.
    PlcReply* sync();

    // Closes the channel and ends the session's thread, waiting at most a moment for a
    // PLC call under way. No signal comes after this.
    void shutdown();

  signals:
    void statusChanged(const plc::SessionStatus& status);
    // One whole tick, every tick: while closed too (no reads, the off-line look).
    void tickReady(const plc::TickPtr& tick);
    // Every request once carried out, before its reply's finished (the station's record).
    void requestFinished(const plc::Request& request, const plc::Outcome& outcome);

  private:
    struct Mailbox;
    PlcReply* submit(Request request);
    void onStatus(uint64_t epoch, const SessionStatus& status);
    void onTick(uint64_t epoch, const TickPtr& tick);
    void onDone(uint64_t id, const Request& request, const Outcome& outcome);

    LinkSetup setup_{};
    SessionStatus status_;
    int simulationWindows_ = 0;
    uint64_t epoch_ = 0;
    uint64_t nextId_ = 1;
    std::map<uint64_t, PlcReply*> replies_;
    std::shared_ptr<Mailbox> mailbox_;
    std::unique_ptr<SessionWorker> worker_;
};

}  // namespace plc

Q_DECLARE_METATYPE(plc::SessionStatus)
Q_DECLARE_METATYPE(plc::TickPtr)
Q_DECLARE_METATYPE(plc::Request)
Q_DECLARE_METATYPE(plc::Outcome)
