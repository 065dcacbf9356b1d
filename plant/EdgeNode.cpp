/*
 * Turns PLC ticks, link status, request outcomes and journal events into Sparkplug B messages for
 * the plant network, and answers node and device commands. Each entry point returns the messages
 * to publish and publishes none itself. births, connected, disconnected and goodbye follow the
 * broker session: births resets the sequence, sends NBIRTH and, when PLC data is known, DBIRTH,
 * then drains the queue; disconnected advances bdSeq. Reports that cannot go out at once wait in
 * the queue stamped with the birth count, and journal notes collect until takeNotes.
 */
#include "plant/EdgeNode.h"

#include <QDateTime>
#include <algorithm>

#include "plc/Link.h"

namespace plant {

namespace {

// Where the skid number R10 stands in the catalogue, found once when compiled.
constexpr int kSkidNumberIndex =
    skid::IndexOf(skid::Kind::Register, skid::points::SkidNumber.address);
// A negative index fails the build, so the skid number register must be in the catalogue.
static_assert(kSkidNumberIndex >= 0);

constexpr const char* kRefused = "Write from the plant network refused";
// Caps on the journal detail of a refused command: how many metrics are listed and how many
// characters each keeps.
constexpr size_t kListedMetrics = 10;
constexpr size_t kMetricText = 120;

// Names the metric by name, else by alias, replacing "alias 7" with the device metric's name when
// DeviceMetricByAlias finds it; int_value is read as signed 32-bit, so 4294967295 prints as -1,
// and value types not listed give the name alone.
std::string Describe(const pb::Payload::Metric& m) {
    std::string name = m.has_name() ? m.name() : "alias " + std::to_string(m.alias());
    if (!m.has_name() && m.has_alias()) {
        if (const auto i = DeviceMetricByAlias(m.alias()))
            name = DeviceMetrics()[static_cast<size_t>(*i)].name;
    }
    switch (m.value_case()) {
        case pb::Payload::Metric::kBooleanValue:
            return name + " = " + (m.boolean_value() ? "true" : "false");
        case pb::Payload::Metric::kIntValue:
            return name + " = " + std::to_string(static_cast<int32_t>(m.int_value()));
        case pb::Payload::Metric::kLongValue:
            return name + " = " + std::to_string(m.long_value());
        case pb::Payload::Metric::kDoubleValue:
            return name + " = " + std::to_string(m.double_value());
        case pb::Payload::Metric::kFloatValue:
            return name + " = " + std::to_string(m.float_value());
        case pb::Payload::Metric::kStringValue:
            return name + " = \"" + m.string_value() + "\"";
        default:
            return name;
    }
}

// Only Rebirth, matched by name or by alias when no name is given, with a boolean true counts; a
// false or a value of another type does not.
bool IsRebirth(const pb::Payload::Metric& m) {
    const bool named = m.has_name() ? m.name() == node_metrics::Rebirth.name
                                    : m.has_alias() && m.alias() == node_metrics::Rebirth.alias;
    return named && m.value_case() == pb::Payload::Metric::kBooleanValue && m.boolean_value();
}

}  // namespace

// Reason text is added only for a failed open or a lost link; "reconnecting (attempt 3)" carries
// the attempt number.
std::string PlcLinkText(const plc::SessionStatus& status) {
    switch (status.state) {
        case plc::LinkState::Open:
            return "open";
        case plc::LinkState::Connecting:
            return "connecting";
        case plc::LinkState::Closed:
            return status.cause == plc::StatusCause::OpenFailed
                       ? std::string("closed (") + LinkMessage(status.result) + ")"
                       : "closed";
        case plc::LinkState::Lost:
            return std::string("lost (") + LinkMessage(status.result) + ")";
        case plc::LinkState::Reconnecting:
            return "reconnecting (attempt " + std::to_string(status.attempt) + ")";
    }
    return "closed";
}

EdgeNode::EdgeNode(EdgeNodeOptions options)
    : options_(std::move(options)),
      bdSeq_(options_.firstBdSeq & 0xFF),
      queue_(options_.maxQueuedValues) {}

// Every message but NBIRTH and NDEATH takes the next seq, wrapping from 255 to 0.
Message EdgeNode::make(MessageType type, pb::Payload payload, int qos) {
    if (type != MessageType::NBirth && type != MessageType::NDeath) {
        payload.set_seq(static_cast<uint64_t>(seq_));
        seq_ = (seq_ + 1) % 256;
    }
    Message m;
    m.type = type;
    m.topic = Topic(options_.id, type);
    m.payload = payload.SerializeAsString();
    m.qos = qos;
    return m;
}

// NDEATH carrying the current bdSeq at QoS 1; goodbye sends this same message.
Message EdgeNode::will() const {
    Message m;
    m.type = MessageType::NDeath;
    m.topic = Topic(options_.id, MessageType::NDeath);
    m.payload = NodeDeath(bdSeq_).SerializeAsString();
    m.qos = 1;
    return m;
}

std::vector<Message> EdgeNode::births(int64_t nowMs) {
    std::vector<Message> out;
    // NBIRTH is built with seq_ at 0, and setting 1 afterwards gives the next stamped message seq
    // 1.
    seq_ = 0;
    NodeFacts facts{bdSeq_, options_.software, plcLink_, queue_.dropped()};
    out.push_back(make(MessageType::NBirth, NodeBirth(facts, nowMs)));
    seq_ = 1;
    // births_ counts node and device births; a queued report stamped with an older count is sent
    // as historical.
    ++births_;
    born_ = true;
    deviceBorn_ = false;
    // After every NBIRTH the device is born again, but only with the PLC link open and at least
    // one value known.
    if (plcOpen_ && image_.anyKnown()) deviceBirth(nowMs, out);
    flush(out);
    return out;
}

std::vector<Message> EdgeNode::connected(int64_t nowMs) {
    held_ = false;
    return births(nowMs);
}

void EdgeNode::disconnected() {
    born_ = false;
    held_ = false;
    deviceBorn_ = false;
    // The next NBIRTH and will carry the advanced number, so they differ from the session just
    // lost; 255 becomes 0.
    bdSeq_ = (bdSeq_ + 1) % 256;
}

std::vector<Message> EdgeNode::goodbye(int64_t nowMs) {
    std::vector<Message> out;
    // No NBIRTH went out in this session, so neither DDEATH nor NDEATH is sent.
    if (!born_) return out;
    // DDEATH goes before NDEATH, and only if a DBIRTH went out.
    if (deviceBorn_) out.push_back(make(MessageType::DDeath, DeviceDeath(nowMs)));
    deviceBorn_ = false;
    Message death = will();
    out.push_back(std::move(death));
    born_ = false;
    return out;
}

std::vector<Message> EdgeNode::release() {
    std::vector<Message> out;
    held_ = false;
    // Clearing the hold drains queued reports, but only inside a born session.
    if (born_) flush(out);
    return out;
}

void EdgeNode::deviceBirth(int64_t utcMs, std::vector<Message>& out) {
    ++births_;
    out.push_back(make(MessageType::DBirth, DeviceBirth(image_, utcMs)));
    deviceBorn_ = true;
}

void EdgeNode::send(const Report& r, std::vector<Message>& out) {
    // A report stamped with births_ 3 and sent after births_ reached 5 is marked historical.
    const bool historical = r.births != births_;
    if (r.of == Report::Of::Device)
        out.push_back(make(MessageType::DData, DeviceData(r.values, r.utcMs, historical)));
    else
        out.push_back(make(MessageType::NData, NodeData(r.events, r.plcLink, r.utcMs, historical)));
}

void EdgeNode::flush(std::vector<Message>& out) {
    if (!sending()) return;
    const bool device = deviceBorn_;
    const std::vector<Report> ready =
        queue_.takeIf([device](const Report& r) { return r.of == Report::Of::Node || device; });
    for (const Report& r : ready) send(r, out);
    // Emptying the queue re-arms the overflow note, so the next overflow is journalled again.
    if (queue_.empty()) overflowNoted_ = false;
}

void EdgeNode::report(Report r, std::vector<Message>& out) {
    const bool canSend = r.of == Report::Of::Node ? sending() : sending() && deviceBorn_;
    // Sends directly only when nothing waits, so a new report does not overtake queued ones.
    if (canSend && queue_.empty()) {
        r.births = births_;
        send(r, out);
        return;
    }
    r.births = births_;
    const int64_t t = r.utcMs;
    // push returns how many old entries it dropped; one journal note marks each run of overflow.
    const size_t dropped = queue_.push(std::move(r));
    if (dropped > 0 && !overflowNoted_) {
        overflowNoted_ = true;
        note(records::EventKind::Connection, "Plant network: queue full, oldest changes dropped",
             "the broker could not be reached; kept the newest " + std::to_string(queue_.values()) +
                 " changes",
             t);
    }
    if (canSend) flush(out);
}

void EdgeNode::changes(const std::vector<int>& indices, int64_t utcMs, std::vector<Message>& out) {
    if (indices.empty()) return;
    Report r;
    r.of = Report::Of::Device;
    r.utcMs = utcMs;
    // Each changed index is paired with its value now in the image.
    for (int i : indices) r.values.emplace_back(i, image_.at(i));
    report(std::move(r), out);
}

std::vector<Message> EdgeNode::tick(const plc::Tick& tick) {
    std::vector<Message> out;
    // Ticks count only while both the tick and this node see the PLC link open.
    if (tick.state != plc::LinkState::Open || !plcOpen_) return out;
    // A connection number of 0 on either side skips this check.
    if (tick.connection != 0 && plcConnection_ != 0 && tick.connection != plcConnection_)
        return out;  // a tick of a connection that has since closed
    std::vector<int> changed;
    image_.takeTick(tick, changed);
    // A tick without a positive time is stamped with the current time.
    const int64_t t = tick.utcMs > 0 ? tick.utcMs : QDateTime::currentMSecsSinceEpoch();
    // While the device is unborn, the tick's values stay in the image and go out whole in the
    // DBIRTH; with nothing known yet, nothing is sent.
    if (sending() && !deviceBorn_) {
        if (image_.anyKnown()) {
            deviceBirth(t, out);
            flush(out);
        }
        return out;
    }
    changes(changed, t, out);
    return out;
}

std::vector<Message> EdgeNode::status(const plc::SessionStatus& status, int64_t nowMs) {
    std::vector<Message> out;
    const bool open = plc::IsOpen(status.state);
    // A link that opens or changes connection number ends the old device session with DDEATH and
    // clears the image.
    if (open && (!plcOpen_ || status.connection != plcConnection_)) {
        // A new connection: nothing read over an older one is current.
        if (deviceBorn_ && born_) out.push_back(make(MessageType::DDeath, DeviceDeath(nowMs)));
        deviceBorn_ = false;
        image_.clear();
        plcConnection_ = status.connection;
    }
    if (!open && plcOpen_) {
        // On close the device dies and the connection number is forgotten; the image is not
        // cleared here.
        if (deviceBorn_ && born_) out.push_back(make(MessageType::DDeath, DeviceDeath(nowMs)));
        deviceBorn_ = false;
        plcConnection_ = 0;
    }
    plcOpen_ = open;
    // The skid number is stored in the image; its change is reported only when the device is born,
    // otherwise it goes out with the next DBIRTH.
    if (open && status.skidNumber) {
        std::vector<int> changed;
        if (image_.set(kSkidNumberIndex, *status.skidNumber)) changed.push_back(kSkidNumberIndex);
        if (deviceBorn_) changes(changed, nowMs, out);
    }
    const std::string link = PlcLinkText(status);
    // A node report goes out only when the text changes; "reconnecting (attempt 2)" to "(attempt
    // 3)" counts as a change.
    if (link != plcLink_) {
        plcLink_ = link;
        Report r;
        r.of = Report::Of::Node;
        r.utcMs = nowMs;
        r.plcLink = link;
        report(std::move(r), out);
    }
    return out;
}

std::vector<Message> EdgeNode::outcome(const plc::Request& request, const plc::Outcome& outcome) {
    std::vector<Message> out;
    // Outcomes of a closed, earlier or unnumbered connection are ignored.
    if (!plcOpen_ || outcome.connection == 0 || outcome.connection != plcConnection_) return out;
    std::vector<int> changed;
    image_.takeOutcome(request, outcome, changed);
    // When not sending, changes are queued even before a DBIRTH; when sending with the device
    // unborn, they stay in the image for the DBIRTH.
    if (deviceBorn_ || !sending()) changes(changed, outcome.utcMs, out);
    return out;
}

std::vector<Message> EdgeNode::event(const records::Event& event) {
    std::vector<Message> out;
    Report r;
    r.of = Report::Of::Node;
    r.utcMs = event.utcMs;
    r.events.push_back(JournalEntry{event.utcMs, records::KindName(event.kind).toStdString(),
                                    event.text.toStdString(), event.details.toStdString()});
    report(std::move(r), out);
    return out;
}

std::vector<Message> EdgeNode::command(const std::string& topic, const std::string& payload,
                                       int64_t nowMs) {
    std::vector<Message> out;
    const std::optional<MessageType> type = TypeOfTopic(options_.id, topic);
    // Only NCMD and DCMD addressed to this node's id are handled; anything else gives no messages.
    if (!type || (*type != MessageType::NCmd && *type != MessageType::DCmd)) return out;
    pb::Payload p;
    if (!p.ParseFromString(payload)) {
        note(records::EventKind::Command, kRefused,
             std::string(TypeName(*type)) + ": the message is no Sparkplug B payload", nowMs);
        return out;
    }
    bool rebirth = false;
    std::vector<std::string> refused;
    // Every DCMD metric is refused; an NCMD accepts only Rebirth and refuses the rest.
    for (const pb::Payload::Metric& m : p.metrics()) {
        if (*type == MessageType::NCmd && IsRebirth(m))
            rebirth = true;
        else
            refused.push_back(Describe(m));
    }
    if (!refused.empty()) {
        // The journal line names what was asked, but a command is no way to fill the record:
        // at most kListedMetrics metrics of kMetricText characters each.
        std::string details = std::string(TypeName(*type)) + ": ";
        // With 13 refused metrics, 10 are listed and "; and 3 more" follows; a text over 120
        // characters is cut to 120 plus "...".
        const size_t listed = std::min(refused.size(), kListedMetrics);
        for (size_t i = 0; i < listed; ++i) {
            std::string text = refused[i];
            if (text.size() > kMetricText) text = text.substr(0, kMetricText) + "...";
            details += (i ? "; " : "") + text;
        }
        if (refused.size() > listed)
            details += "; and " + std::to_string(refused.size() - listed) + " more";
        note(records::EventKind::Command, kRefused, details, nowMs);
    }
    // A rebirth resends NBIRTH (and DBIRTH if data is known) with seq reset and the same bdSeq;
    // outside a born session it is ignored.
    if (rebirth && born_) return births(nowMs);
    return out;
}

void EdgeNode::note(records::EventKind kind, const std::string& text, const std::string& details,
                    int64_t utcMs) {
    notes_.push_back(
        records::Event{utcMs, kind, QString::fromStdString(text), QString::fromStdString(details)});
}

std::vector<records::Event> EdgeNode::takeNotes() {
    std::vector<records::Event> out;
    // The swap hands over all notes and leaves the list empty for the next ones.
    out.swap(notes_);
    return out;
}

}  // namespace plant
