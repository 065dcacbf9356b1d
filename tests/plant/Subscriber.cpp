#include "tests/plant/Subscriber.h"

#include <mosquitto.h>

#include <QCoreApplication>
#include <chrono>
#include <sstream>

namespace planttest {

namespace {

// Returns the third slash-separated segment, e.g. "spBv1.0/Toravel/NBIRTH/Skid3" gives slashes at
// 7, 15 and 22, so substr(16, 6) is "NBIRTH"; a topic with fewer than three slashes gives an empty
// type.
std::string TypeOf(const std::string& topic) {
    // spBv1.0/<group>/<type>/...
    const size_t a = topic.find('/');
    // npos is carried forward rather than searched from npos + 1, which would wrap to 0 and search
    // from the start.
    const size_t b = a == std::string::npos ? a : topic.find('/', a + 1);
    const size_t c = b == std::string::npos ? b : topic.find('/', b + 1);
    if (c == std::string::npos) return {};
    return topic.substr(b + 1, c - b - 1);
}

}  // namespace

Subscriber::Subscriber(int port, std::string clientId, std::string filter)
    : filter_(std::move(filter)) {
    mosquitto_lib_init();
    // With no id the library makes one and the session is clean; with an id, clean_session is
    // false. The object itself is the userdata that every static callback casts back.
    mosq_ = mosquitto_new(clientId.empty() ? nullptr : clientId.c_str(), clientId.empty(), this);
    // Retries every second with no growing back-off, so a restarted broker is rejoined quickly.
    mosquitto_reconnect_delay_set(mosq_, 1, 1, false);
    mosquitto_message_callback_set(mosq_, &Subscriber::OnMessage);
    mosquitto_connect_callback_set(mosq_, &Subscriber::OnConnect);
    mosquitto_subscribe_callback_set(mosq_, &Subscriber::OnSubscribe);
    // Keepalive is 30 s. If the connect call fails, the loop is never started, subscribed_ stays
    // false and connected() reports false.
    if (mosquitto_connect(mosq_, "127.0.0.1", port, 30) == MOSQ_ERR_SUCCESS) {
        mosquitto_loop_start(mosq_);
        std::unique_lock lock(mutex_);
        // Blocks up to 10 s until the subscription is granted; the predicate covers a grant that
        // lands before the wait starts.
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return subscribed_; });
    }
}

// The thread is stopped before destroy, so no callback can reach this object once it is gone.
Subscriber::~Subscriber() {
    mosquitto_disconnect(mosq_);
    mosquitto_loop_stop(mosq_, true);
    mosquitto_destroy(mosq_);
}

// Nothing clears subscribed_ again, so this reports that a subscription was granted at some point.
bool Subscriber::connected() const {
    std::lock_guard lock(mutex_);
    return subscribed_;
}

// Runs on the network thread after every connect or reconnect, so the filter is subscribed again
// each time. A non-zero rc means the broker refused the connection, and nothing is subscribed.
void Subscriber::OnConnect(mosquitto* m, void* self, int rc) {
    auto* s = static_cast<Subscriber*>(self);
    if (rc != 0) return;
    // QoS 1.
    mosquitto_subscribe(m, nullptr, s->filter_.c_str(), 1);
}

// The broker has taken the subscription: everything published from now on comes here.
void Subscriber::OnSubscribe(mosquitto*, void* self, int, int, const int*) {
    auto* s = static_cast<Subscriber*>(self);
    std::lock_guard lock(s->mutex_);
    s->subscribed_ = true;
    s->changed_.notify_all();
}

// Runs on the network thread. Parsing happens before the lock is taken, so the mutex is held only
// for the append.
void Subscriber::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* s = static_cast<Subscriber*>(self);
    Received r;
    r.topic = message->topic;
    r.type = TypeOf(r.topic);
    // A payload that fails to parse is still kept, with decoded false.
    r.decoded = r.payload.ParseFromArray(message->payload, message->payloadlen);
    std::lock_guard lock(s->mutex_);
    s->messages_.push_back(std::move(r));
    s->changed_.notify_all();
}

// Returns a copy so callers can iterate without holding the mutex while callbacks keep appending.
std::vector<Received> Subscriber::all() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

// Exact match on the topic's type segment; the moves take from the temporary copy, not from
// messages_.
std::vector<Received> Subscriber::ofType(const std::string& type) const {
    std::vector<Received> out;
    for (Received& r : all())
        if (r.type == type) out.push_back(std::move(r));
    return out;
}

size_t Subscriber::count() const {
    std::lock_guard lock(mutex_);
    return messages_.size();
}

// The predicate is checked before the deadline, so even timeoutMs 0 evaluates it once. Between
// checks, the caller's Qt events run and the thread sleeps up to 10 ms or until a new message
// arrives.
bool Subscriber::waitFor(const std::function<bool(const std::vector<Received>&)>& done,
                         int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done(all())) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents();
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(10));
    }
}

// QoS 1, not retained; true means the library accepted the message for sending.
bool Subscriber::publish(const std::string& topic, const std::string& payload) {
    return mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                             payload.data(), 1, false) == MOSQ_ERR_SUCCESS;
}

// Renders only integer, long, double, boolean and string values; any other value kind becomes "?".
std::string ValueText(const pb::Payload::Metric& m) {
    std::ostringstream out;
    switch (m.value_case()) {
        case pb::Payload::Metric::kIntValue:
            // Reads the field as signed 32-bit, so stored bits 0xFFFFFFFB print as -5 rather than
            // 4294967291.
            out << static_cast<int32_t>(m.int_value());
            break;
        case pb::Payload::Metric::kLongValue:
            out << m.long_value();
            break;
        case pb::Payload::Metric::kDoubleValue:
            out << m.double_value();
            break;
        case pb::Payload::Metric::kBooleanValue:
            out << (m.boolean_value() ? "true" : "false");
            break;
        case pb::Payload::Metric::kStringValue:
            out << m.string_value();
            break;
        default:
            out << "?";
    }
    return out.str();
}

// Messages of any other type, such as NBIRTH, are accepted and change nothing.
bool HostView::take(const Received& r) {
    if (r.type == "DBIRTH") {
        born_ = true;
        // A birth replaces everything, so aliases and values from an earlier birth cannot leak
        // into the new one.
        names_.clear();
        values_.clear();
        for (const auto& m : r.payload.metrics()) {
            names_[m.alias()] = m.name();
            values_[m.name()] = m.is_null() ? Value{} : Value{ValueText(m)};
        }
        return true;
    }
    if (r.type == "DDEATH") {
        // Values stay as they were; only the born flag drops.
        born_ = false;
        return true;
    }
    if (r.type != "DDATA") return true;
    for (const auto& m : r.payload.metrics()) {
        const auto name = nameOf(m.alias());
        // Metrics before the unknown alias in the same message have already been applied.
        if (!name) return false;
        // History goes to the historian; the present is what the host shows.
        if (m.is_historical()) continue;
        values_[*name] = m.is_null() ? Value{} : Value{ValueText(m)};
    }
    return true;
}

std::optional<std::string> HostView::nameOf(uint64_t alias) const {
    const auto it = names_.find(alias);
    if (it == names_.end()) return std::nullopt;
    return it->second;
}

}  // namespace planttest
