// The station as a Sparkplug B edge node, without the MQTT connection: it takes what the
// station sees (ticks, the PLC link's state, request outcomes, journal events, commands
// from the plant network) and says which messages to publish, following the protocol's
// rules:
//
//  - bdSeq: each MQTT connection has its own number 0..255. The death certificate (NDEATH)
//    left with the broker as the will carries it, and so does the NBIRTH sent once the
//    connection stands; the next connection uses the next number.
//  - seq: NBIRTH carries 0; every message after it (NDATA, DBIRTH, DDATA, DDEATH) the
//    next number, 255 wrapping to 0. A rebirth starts again at 0.
//  - The device (the skid's PLC) is born (DBIRTH, every point of the catalogue) with the
//    first tick of an open PLC link and dies (DDEATH) when the link is lost or closed.
//    DDATA carries only the points that changed, with the tick's time.
//  - While the node is not born (no broker) the changes are kept in a bounded queue and
//    sent after the next birth, marked historical, with their own times; the device's
//    changes wait for the device's birth.
//  - Commands are refused (and journaled), except the node's Rebirth.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plant/PendingQueue.h"
#include "plant/SkidImage.h"
#include "plant/Sparkplug.h"
#include "plc/SessionRequest.h"
#include "plc/SessionTypes.h"
#include "records/Event.h"

namespace plant {

struct EdgeNodeOptions {
    Identity id;
    std::string software = "Toravel";
    size_t maxQueuedValues = 100000;
    int firstBdSeq = 0;
};

class EdgeNode {
  public:
    explicit EdgeNode(EdgeNodeOptions options);

    const Identity& identity() const { return options_.id; }

    // ---- The MQTT connection ----
    // The death certificate to leave as the will of the connection about to be made.
    Message will() const;
    // The connection stands: NBIRTH, DBIRTH while the PLC link is open, then what was kept.
    std::vector<Message> connected(int64_t nowMs);
    // The connection is gone (or the attempt failed): nothing is born any more, and the
    // next connection has the next bdSeq.
    void disconnected();
    // Ending on purpose: DDEATH if the device is born, then the NDEATH a will would have
    // given, so hosts know at once.
    std::vector<Message> goodbye(int64_t nowMs);
    // While held (the broker takes messages slower than they come) reports are kept as
    // while disconnected; release sends what was kept.
    void hold() { held_ = true; }
    std::vector<Message> release();

    // ---- The station ----
    std::vector<Message> tick(const plc::Tick& tick);
    std::vector<Message> status(const plc::SessionStatus& status, int64_t nowMs);
    std::vector<Message> outcome(const plc::Request& request, const plc::Outcome& outcome);
    std::vector<Message> event(const records::Event& event);
    // An MQTT message on one of the node's command topics.
    std::vector<Message> command(const std::string& topic, const std::string& payload,
                                 int64_t nowMs);

    // Journal lines the node has for the station's record (refused writes, dropped
    // changes), taken once.
    std::vector<records::Event> takeNotes();

    // ---- What tests and the status panel ask ----
    bool deviceBorn() const { return deviceBorn_; }
    int bdSeq() const { return bdSeq_; }
    // The seq the next message after NBIRTH will carry.
    int nextSeq() const { return seq_; }
    size_t queuedReports() const { return queue_.size(); }
    uint64_t dropped() const { return queue_.dropped(); }
    const SkidImage& image() const { return image_; }

  private:
    bool sending() const { return born_ && !held_; }
    Message make(MessageType type, pb::Payload payload, int qos = 0);
    std::vector<Message> births(int64_t nowMs);
    void deviceBirth(int64_t utcMs, std::vector<Message>& out);
    // Sends or keeps a report.
    void report(Report r, std::vector<Message>& out);
    void send(const Report& r, std::vector<Message>& out);
    void flush(std::vector<Message>& out);
    void changes(const std::vector<int>& indices, int64_t utcMs, std::vector<Message>& out);
    void note(records::EventKind kind, const std::string& text, const std::string& details,
              int64_t utcMs);

    EdgeNodeOptions options_;
    int bdSeq_;
    int seq_ = 0;
    bool born_ = false;
    bool held_ = false;
    bool deviceBorn_ = false;
    bool plcOpen_ = false;
    uint64_t plcConnection_ = 0;
    std::string plcLink_ = "closed";
    uint64_t births_ = 0;
    bool overflowNoted_ = false;
    SkidImage image_;
    PendingQueue queue_;
    std::vector<records::Event> notes_;
};

// "open", "closed", "lost (timeout)", "reconnecting (attempt 2)": the PLC link as the node
// publishes it.
std::string PlcLinkText(const plc::SessionStatus& status);

}  // namespace plant
