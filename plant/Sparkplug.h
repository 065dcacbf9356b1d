// Sparkplug B topics and payloads as the station sends them: the node (the station for one
// skid) and its one device (the skid's PLC). Plain functions that build the protobuf
// messages; the rules of when to send what live in EdgeNode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plant/Metrics.h"
#include "plant/SkidImage.h"
#include "plant/sparkplug_b.pb.h"

namespace plant {

namespace pb = toravel::sparkplug;

// Where the node stands in the plant's namespace: spBv1.0/<group>/<type>/<node>[/<device>].
struct Identity {
    std::string group;
    std::string node;
    std::string device = "PLC";
};

enum class MessageType { NBirth, NDeath, DBirth, DDeath, NData, DData, NCmd, DCmd };

inline constexpr const char* kNamespace = "spBv1.0";

const char* TypeName(MessageType type);
std::string Topic(const Identity& id, MessageType type);
// The message type of a topic of this node (and its device), nullopt for any other topic.
std::optional<MessageType> TypeOfTopic(const Identity& id, const std::string& topic);

// One MQTT message ready to go.
struct Message {
    MessageType type = MessageType::NData;
    std::string topic;
    std::string payload;
    int qos = 0;
    bool retain = false;
};

// A journal event as the node publishes it.
struct JournalEntry {
    int64_t utcMs = 0;
    std::string kind;  // "alarm", "connection", ...
    std::string text;
    std::string details;
};

// What the node knows of itself for its birth.
struct NodeFacts {
    int bdSeq = 0;
    std::string software;
    std::string plcLink;
    uint64_t dropped = 0;
};

// Payload builders. Timestamps are UTC milliseconds.
pb::Payload NodeBirth(const NodeFacts& facts, int64_t utcMs);
pb::Payload NodeDeath(int bdSeq);
pb::Payload DeviceBirth(const SkidImage& image, int64_t utcMs);
pb::Payload DeviceDeath(int64_t utcMs);
// A data message of the device: one metric per (catalogue index, value), by alias.
pb::Payload DeviceData(const std::vector<std::pair<int, SkidImage::Value>>& values, int64_t utcMs,
                       bool historical);
// A data message of the node: journal events and the PLC link's state.
pb::Payload NodeData(const std::vector<JournalEntry>& events,
                     const std::optional<std::string>& plcLink, int64_t utcMs, bool historical);

// Puts one device metric's value (raw as the PLC holds it) into a metric; unknown: is_null.
void PutDeviceValue(pb::Payload::Metric& metric, int index, const SkidImage::Value& raw);

}  // namespace plant
