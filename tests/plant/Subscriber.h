// A host application for the tests: an MQTT client of its own that subscribes to every
// Sparkplug B topic and decodes each payload with the project's schema, and the view a
// host builds from births and data messages (by alias, as a host must).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plant/sparkplug_b.pb.h"

struct mosquitto;
struct mosquitto_message;

namespace planttest {

namespace pb = toravel::sparkplug;

struct Received {
    std::string topic;
    std::string type;  // "NBIRTH", "DDATA", ...
    pb::Payload payload;
    bool decoded = false;
};

class Subscriber {
  public:
    // With a client id, the broker keeps the host's session while it is away (and the
    // client comes back by itself); without, a new session each time.
    explicit Subscriber(int port, std::string clientId = {}, std::string filter = "spBv1.0/#");
    ~Subscriber();
    bool connected() const;

    // Every message so far, in the order received.
    std::vector<Received> all() const;
    std::vector<Received> ofType(const std::string& type) const;
    size_t count() const;
    // Waits until done() holds for the messages received, at most timeoutMs, letting the
    // caller's thread run its Qt events meanwhile. Returns whether it held.
    bool waitFor(const std::function<bool(const std::vector<Received>&)>& done,
                 int timeoutMs = 10000) const;
    // Publishes a payload (commands to the node).
    bool publish(const std::string& topic, const std::string& payload);

  private:
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnSubscribe(mosquitto*, void* self, int mid, int count, const int* granted);
    mosquitto* mosq_ = nullptr;
    std::string filter_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Received> messages_;
    bool subscribed_ = false;
};

// A metric's value as a host reads it.
using Value = std::optional<std::string>;  // nullopt: is_null; else the value in words
std::string ValueText(const pb::Payload::Metric& m);

// What a host knows of one device after its birth and data messages.
class HostView {
  public:
    // Takes a DBIRTH (starts afresh) or a DDATA (by alias; false for an unknown alias;
    // historical metrics leave the present values alone).
    bool take(const Received& r);
    bool born() const { return born_; }
    const std::map<std::string, Value>& byName() const { return values_; }
    std::optional<std::string> nameOf(uint64_t alias) const;

  private:
    bool born_ = false;
    std::map<uint64_t, std::string> names_;
    std::map<std::string, Value> values_;
};

}  // namespace planttest
