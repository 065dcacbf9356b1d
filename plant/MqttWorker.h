// The plant network's MQTT side: a thread of its own with one libmosquitto client, fed by
// copies of what the station sees. Nothing the station's threads do waits for it: they put
// an item in its inbox and go on. The thread connects with the node's death certificate as
// its will, publishes what the EdgeNode says, takes commands, and after a lost connection
// tries again with a growing pause (back-off) and a new bdSeq.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "plant/EdgeNode.h"
#include "plc/SessionRequest.h"
#include "plc/SessionTypes.h"
#include "records/Event.h"

namespace plant {

struct BrokerOptions {
    std::string host = "127.0.0.1";
    int port = 1883;
    std::string clientId;
    std::string user;      // empty: no user name
    std::string password;  // read from the password file, never from the setup file
    bool tls = false;
    std::string caFile;
    std::string certFile;
    std::string keyFile;
    int keepAliveS = 10;
    // Back-off: the first retry after minBackoffMs, each next one twice as late, at most
    // maxBackoffMs; a connection that stands starts again at the minimum.
    int minBackoffMs = 1000;
    int maxBackoffMs = 60000;
    // A connection attempt without the broker's answer is given up after this.
    int connectTimeoutMs = 10000;
    // Messages handed to the connection and not yet written: above this the node keeps its
    // reports in its queue until the connection has caught up.
    size_t maxUnwritten = 500;
    // How long a clean end waits for the death certificates to be written.
    int goodbyeWaitMs = 500;
};

// What the worker tells the station, called on the worker's thread.
struct WorkerReports {
    // "connected", "reconnecting (connection refused; next try in 4 s)".
    std::function<void(const std::string& state, bool connected)> status;
    // Journal lines for the station's record.
    std::function<void(const records::Event& event)> journal;
    // Every message as it is handed to the connection (tests, benchmark).
    std::function<void(const Message& message)> published;
    // The bdSeq of a connection attempt, told before the attempt is made (its will carries
    // it), so that a station started again goes on with the next one.
    std::function<void(int bdSeq)> attempting;
};

class MqttWorker {
  public:
    using Item = std::variant<plc::TickPtr, plc::SessionStatus,
                              std::pair<plc::Request, plc::Outcome>, records::Event>;

    MqttWorker(BrokerOptions broker, EdgeNodeOptions node, WorkerReports reports);
    // Ends with the death certificates, as stop(false).
    ~MqttWorker();
    MqttWorker(const MqttWorker&) = delete;
    MqttWorker& operator=(const MqttWorker&) = delete;

    // Thread-safe; never waits for the broker.
    void post(Item item);
    // Sends DDEATH and NDEATH when connected, disconnects and ends the thread. With wait
    // (the station closing) it waits at most goodbyeWaitMs plus a moment; a thread still
    // inside a library call then is let go and ends on its own. Without, the thread says
    // goodbye on its own and the caller goes on at once. Nothing is reported after either.
    void stop(bool wait = true);
    // The bdSeq the last connection attempt took, -1 before the first. Thread-safe.
    int attemptedBdSeq() const;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace plant
