// The plant network's publisher as the station's window thread sees it: it takes the PLC
// session's ticks and link states, the outcomes of requests and the journal's events, and
// hands copies to the MQTT thread; it never waits for the broker. The node's id comes from
// the settings, or from the skid number once the station has been on-line; the MQTT side
// starts then, and starts again as another node when the skid number changes.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plant/MqttWorker.h"
#include "plant/PlantSettings.h"
#include "plc/SessionRequest.h"
#include "plc/SessionTypes.h"
#include "records/Event.h"

namespace plc {
class PlcSession;
}
namespace records {
class Recorder;
}

namespace plant {

struct PublisherOptions {
    PlantSettings settings;
    std::string password;  // from the password file
    std::string software = "Toravel";
    size_t maxQueuedValues = 100000;
    int minBackoffMs = 1000;
    int maxBackoffMs = 60000;
    int keepAliveS = 10;
    // Every message as it is handed to the connection, on the MQTT thread (tests).
    std::function<void(const Message&)> published;
    // On the window thread: the last bdSeq a node used before (none: -1), and each bdSeq a
    // node's connection attempt takes. A host may still hold the birth of the station's run
    // before; starting again at 0 would let that run's late death end the new birth.
    std::function<int(const QString& nodeId)> lastBdSeq;
    std::function<void(const QString& nodeId, int bdSeq)> bdSeqTaken;
};

class Publisher : public QObject {
    Q_OBJECT
  public:
    explicit Publisher(PublisherOptions options, QObject* parent = nullptr);
    // Sends the death certificates and ends the MQTT thread (a moment at most, unless let
    // go before).
    ~Publisher() override;
    // The MQTT thread says goodbye on its own; nothing of it is waited for or reported any
    // more (new plant network settings, while the station goes on).
    void letGo();

    void tick(const plc::TickPtr& tick);
    void status(const plc::SessionStatus& status);
    void outcome(const plc::Request& request, const plc::Outcome& outcome);
    void event(const records::Event& event);

    // "Plant network: connected (broker:1883)".
    const QString& statusText() const { return statusText_; }
    const QString& nodeId() const { return nodeId_; }

  signals:
    void statusChanged(const QString& text);
    // A line for the station's journal (a refused write, dropped changes).
    void journal(const records::Event& event);

  private:
    void start(const QString& nodeId);
    void keepBdSeq();
    void setStatus(const QString& text);

    PublisherOptions options_;
    QString nodeId_;
    QString statusText_;
    std::unique_ptr<MqttWorker> worker_;
    // Journal events before the node's id was known (the On-line that read the skid
    // number is journaled before its link state arrives); handed over at the start.
    std::vector<records::Event> early_;
};

// The publisher hears the session's ticks, link states and request outcomes, and the
// record's events; its own journal lines go into the record. For the life of all three.
void FeedFromStation(Publisher& publisher, plc::PlcSession& session, records::Recorder* recorder);

}  // namespace plant
