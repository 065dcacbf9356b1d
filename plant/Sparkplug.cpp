/*
 * Builds the Sparkplug B topics and protobuf payloads for the station's node and its one device.
 * Topics are built from the identity and the type's name, and TypeOfTopic works in reverse by
 * building all eight candidate topics and comparing them. Node metrics go through AddNodeMetric.
 * Device metrics go through PutDeviceValue, which looks up the point by catalogue index and turns
 * the raw PLC value into the metric's declared type. Births carry names, and device births also
 * carry aliases and properties. Data messages refer to metrics by alias; a node metric whose alias
 * is 0 keeps its name.
 */
#include "plant/Sparkplug.h"

namespace plant {

namespace {

void PutType(pb::Payload::Metric& m, MetricType type) {
    // The enum's numeric value is what goes on the wire as the datatype code.
    m.set_datatype(static_cast<uint32_t>(type));
}

void AddStringProperty(pb::Payload::PropertySet& set, const std::string& key,
                       const std::string& value) {
    // Keys and values are parallel lists, so each key must be added together with its value.
    set.add_keys(key);
    pb::Payload::PropertyValue* v = set.add_values();
    v->set_type(static_cast<uint32_t>(MetricType::String));
    v->set_string_value(value);
}

pb::Payload::Metric* AddNodeMetric(pb::Payload& p, const NodeMetric& def, int64_t utcMs,
                                   bool withName) {
    pb::Payload::Metric* m = p.add_metrics();
    // A metric without an alias (0) must carry its name, or a receiver could not tell which metric
    // it is.
    if (withName || def.alias == 0) m->set_name(def.name);
    if (def.alias != 0) m->set_alias(def.alias);
    m->set_timestamp(static_cast<uint64_t>(utcMs));
    PutType(*m, def.type);
    return m;
}

void PutJournal(pb::Payload::Metric& m, const JournalEntry& e) {
    m.set_timestamp(static_cast<uint64_t>(e.utcMs));
    m.set_string_value(e.text);
    AddStringProperty(*m.mutable_properties(), "kind", e.kind);
    AddStringProperty(*m.mutable_properties(), "details", e.details);
}

}  // namespace

const char* TypeName(MessageType type) {
    switch (type) {
        case MessageType::NBirth:
            return "NBIRTH";
        case MessageType::NDeath:
            return "NDEATH";
        case MessageType::DBirth:
            return "DBIRTH";
        case MessageType::DDeath:
            return "DDEATH";
        case MessageType::NData:
            return "NDATA";
        case MessageType::DData:
            return "DDATA";
        case MessageType::NCmd:
            return "NCMD";
        case MessageType::DCmd:
            return "DCMD";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

static bool IsDeviceType(MessageType type) {
    return type == MessageType::DBirth || type == MessageType::DDeath ||
           type == MessageType::DData || type == MessageType::DCmd;
}

std::string Topic(const Identity& id, MessageType type) {
    std::string topic =
        std::string(kNamespace) + "/" + id.group + "/" + TypeName(type) + "/" + id.node;
    // Only device types get the device segment: with group "G" and node "N", DDATA is
    // "spBv1.0/G/DDATA/N/PLC" and NDATA is "spBv1.0/G/NDATA/N".
    if (IsDeviceType(type)) topic += "/" + id.device;
    return topic;
}

std::optional<MessageType> TypeOfTopic(const Identity& id, const std::string& topic) {
    // A topic for another node or device, or one with extra segments, matches none of the
    // candidates.
    for (MessageType t :
         {MessageType::NBirth, MessageType::NDeath, MessageType::DBirth, MessageType::DDeath,
          MessageType::NData, MessageType::DData, MessageType::NCmd, MessageType::DCmd})
        if (topic == Topic(id, t)) return t;
    return std::nullopt;
}

void PutDeviceValue(pb::Payload::Metric& m, int index, const SkidImage::Value& raw) {
    const DeviceMetric& def = DeviceMetrics()[static_cast<size_t>(index)];
    PutType(m, def.type);
    if (!raw) {
        // The datatype is still set, so a receiver knows the type of an unknown value.
        m.set_is_null(true);
        return;
    }
    switch (def.type) {
        case MetricType::Boolean:
            m.set_boolean_value(*raw != 0);
            break;
        case MetricType::Double:
            // A double goes out in engineering units, converted from the raw value through the
            // point's definition.
            m.set_double_value(EngineeringValue(*def.point, *raw));
            break;
        default:
            // Int32 travels in the 32-bit field as its two's complement.
            m.set_int_value(static_cast<uint32_t>(*raw));
            break;
    }
}

pb::Payload NodeBirth(const NodeFacts& facts, int64_t utcMs) {
    pb::Payload p;
    p.set_timestamp(static_cast<uint64_t>(utcMs));
    // A node birth always starts the sequence at 0.
    p.set_seq(0);
    AddNodeMetric(p, node_metrics::BdSeq, utcMs, true)
        ->set_long_value(static_cast<uint64_t>(facts.bdSeq));
    AddNodeMetric(p, node_metrics::Rebirth, utcMs, true)->set_boolean_value(false);
    // The journal is declared with a null value; events follow later in NodeData.
    AddNodeMetric(p, node_metrics::Journal, utcMs, true)->set_is_null(true);
    AddNodeMetric(p, node_metrics::Software, utcMs, true)->set_string_value(facts.software);
    AddNodeMetric(p, node_metrics::PlcLink, utcMs, true)->set_string_value(facts.plcLink);
    AddNodeMetric(p, node_metrics::Dropped, utcMs, true)->set_long_value(facts.dropped);
    return p;
}

// The death carries bdSeq by name and without a timestamp, so it can be matched with the birth
// that carried the same bdSeq.
pb::Payload NodeDeath(int bdSeq) {
    pb::Payload p;
    pb::Payload::Metric* m = p.add_metrics();
    m->set_name(node_metrics::BdSeq.name);
    PutType(*m, node_metrics::BdSeq.type);
    m->set_long_value(static_cast<uint64_t>(bdSeq));
    return p;
}

pb::Payload DeviceBirth(const SkidImage& image, int64_t utcMs) {
    pb::Payload p;
    p.set_timestamp(static_cast<uint64_t>(utcMs));
    const auto& all = DeviceMetrics();
    // Every catalogue point is declared, known or not; unknown ones go out as null.
    for (int i = 0; i < kDeviceMetricCount; ++i) {
        const DeviceMetric& def = all[static_cast<size_t>(i)];
        pb::Payload::Metric* m = p.add_metrics();
        m->set_name(def.name);
        m->set_alias(def.alias);
        m->set_timestamp(static_cast<uint64_t>(utcMs));
        PutDeviceValue(*m, i, image.at(i));
        pb::Payload::PropertySet& props = *m->mutable_properties();
        // engUnit is added only when the point's unit is not empty; address is always added.
        if (*def.point->unit != '\0') AddStringProperty(props, "engUnit", def.point->unit);
        AddStringProperty(props, "address", def.address);
    }
    return p;
}

pb::Payload DeviceDeath(int64_t utcMs) {
    pb::Payload p;
    // A device death holds just the timestamp and no metrics.
    p.set_timestamp(static_cast<uint64_t>(utcMs));
    return p;
}

pb::Payload DeviceData(const std::vector<std::pair<int, SkidImage::Value>>& values, int64_t utcMs,
                       bool historical) {
    pb::Payload p;
    p.set_timestamp(static_cast<uint64_t>(utcMs));
    for (const auto& [index, raw] : values) {
        pb::Payload::Metric* m = p.add_metrics();
        // Only the alias is sent, relying on the device birth having paired each alias with its
        // name.
        m->set_alias(DeviceMetrics()[static_cast<size_t>(index)].alias);
        m->set_timestamp(static_cast<uint64_t>(utcMs));
        if (historical) m->set_is_historical(true);
        PutDeviceValue(*m, index, raw);
    }
    return p;
}

pb::Payload NodeData(const std::vector<JournalEntry>& events,
                     const std::optional<std::string>& plcLink, int64_t utcMs, bool historical) {
    pb::Payload p;
    p.set_timestamp(static_cast<uint64_t>(utcMs));
    // The link state is included only when the caller passes one.
    if (plcLink) {
        pb::Payload::Metric* m = AddNodeMetric(p, node_metrics::PlcLink, utcMs, false);
        m->set_string_value(*plcLink);
        if (historical) m->set_is_historical(true);
    }
    for (const JournalEntry& e : events) {
        // Each journal metric carries the time of its own event rather than the message's time.
        pb::Payload::Metric* m = AddNodeMetric(p, node_metrics::Journal, e.utcMs, false);
        PutJournal(*m, e);
        if (historical) m->set_is_historical(true);
    }
    return p;
}

}  // namespace plant
