// The Sparkplug B rules of the edge node without a broker: births and deaths, bdSeq and
// seq, data by exception, the queue while the broker is away, and commands.
#include <gtest/gtest.h>

#include <set>

#include "plant/EdgeNode.h"
#include "plant/Metrics.h"
#include "plc/Link.h"

namespace plant {
namespace {

constexpr int kR100 = 0;  // index of a value in the Values block
// Group, node and device from which the topics below are built: spBv1.0/Plant/…/Skid7 and
// …/Skid7/PLC.
const Identity kId{"Plant", "Skid7", "PLC"};

// A payload that does not parse fails the expectation, naming the topic.
pb::Payload Decode(const Message& m) {
    pb::Payload p;
    EXPECT_TRUE(p.ParseFromString(m.payload)) << m.topic;
    return p;
}

// Returns nullptr when no metric has that alias.
const pb::Payload::Metric* FindByAlias(const pb::Payload& p, uint64_t alias) {
    for (const auto& m : p.metrics())
        if (m.alias() == alias) return &m;
    return nullptr;
}

const pb::Payload::Metric* FindByName(const pb::Payload& p, const std::string& name) {
    for (const auto& m : p.metrics())
        if (m.name() == name) return &m;
    return nullptr;
}

// A picture tick of the built-in skid's shape: values R100..R121 and status F100..F121.
struct TickBuilder {
    // Ticks start from all zeros; a test sets one entry before each make(), as values[1] for R101
    // or status[6] for F106.
    std::vector<int32_t> values = std::vector<int32_t>(22, 0);
    std::string status = std::string(22, '0');
    // Tests set it to 2 after Open(2), keeping ticks on the connection the node was last told of.
    uint64_t connection = 1;

    plc::TickPtr make(int64_t utcMs) const {
        auto t = std::make_shared<plc::Tick>();
        t->utcMs = utcMs;
        t->state = plc::LinkState::Open;
        t->connection = connection;
        t->picture = true;
        t->simulationMode = false;
        t->pictureBlocks.push_back({skid::blocks::Values, LINK_OK, values, {}});
        t->pictureBlocks.push_back({skid::blocks::Status, LINK_OK, {}, status});
        return t;
    }
};

// The session status after a PLC connection opens; skid becomes the R10 metric in the device's
// birth.
plc::SessionStatus Open(uint64_t connection, int skid = 7) {
    plc::SessionStatus s;
    s.state = plc::LinkState::Open;
    s.cause = plc::StatusCause::Opened;
    s.connection = connection;
    s.skidNumber = skid;
    return s;
}

// A lost link with a timeout, whose LinkMessage the node puts into its PLC link metric.
plc::SessionStatus Lost() {
    plc::SessionStatus s;
    s.state = plc::LinkState::Lost;
    s.cause = plc::StatusCause::Lost;
    s.result = LINK_ERR_TIMEOUT;
    return s;
}

std::vector<MessageType> Types(const std::vector<Message>& ms) {
    std::vector<MessageType> out;
    for (const Message& m : ms) out.push_back(m.type);
    return out;
}

// A node on-line with the PLC link open and its device born from one tick.
struct BornNode {
    EdgeNode node{EdgeNodeOptions{kId}};
    TickBuilder ticks;
    // Broker connected, PLC link open on connection 1, then one all-zero tick: the node has sent
    // NBIRTH, an NDATA for the link and DBIRTH, so later ticks give only data.
    BornNode() {
        node.connected(1000);
        node.status(Open(1), 1000);
        node.tick(*ticks.make(2000));
    }
};

// firstBdSeq 254 and two reconnects show bdSeq wrapping from 255 to 0; will() before each
// connected() must already carry the bdSeq of the birth that follows.
TEST(EdgeNodeTest, BirthAndWillCarryOneBdSeqPerConnection) {
    EdgeNodeOptions options{kId};
    options.firstBdSeq = 254;
    EdgeNode node(options);
    auto bdSeqOf = [](const pb::Payload& p) {
        const auto* m = FindByName(p, "bdSeq");
        return m ? static_cast<int>(m->long_value()) : -1;
    };
    for (int expected : {254, 255, 0}) {
        const Message will = node.will();
        EXPECT_EQ(will.topic, "spBv1.0/Plant/NDEATH/Skid7");
        EXPECT_EQ(will.qos, 1);
        EXPECT_EQ(bdSeqOf(Decode(will)), expected);
        EXPECT_FALSE(Decode(will).has_seq());  // a death carries no seq
        const std::vector<Message> birth = node.connected(1000);
        ASSERT_FALSE(birth.empty());
        EXPECT_EQ(birth[0].type, MessageType::NBirth);
        EXPECT_EQ(bdSeqOf(Decode(birth[0])), expected);
        EXPECT_EQ(Decode(birth[0]).seq(), 0u);
        node.disconnected();
    }
}

TEST(EdgeNodeTest, NodeBirthNamesEveryNodeMetric) {
    // The second option is the software text reported in Node Info/Software.
    EdgeNode node(EdgeNodeOptions{kId, "Toravel 1.0.0"});
    const pb::Payload p = Decode(node.connected(1000).at(0));
    for (const NodeMetric& def :
         {node_metrics::BdSeq, node_metrics::Rebirth, node_metrics::Journal, node_metrics::Software,
          node_metrics::PlcLink, node_metrics::Dropped}) {
        const auto* m = FindByName(p, def.name);
        ASSERT_NE(m, nullptr) << def.name;
        EXPECT_EQ(m->datatype(), static_cast<uint32_t>(def.type)) << def.name;
        EXPECT_EQ(m->alias(), def.alias) << def.name;
    }
    EXPECT_EQ(FindByName(p, "Node Info/Software")->string_value(), "Toravel 1.0.0");
    EXPECT_FALSE(FindByName(p, "Node Control/Rebirth")->boolean_value());
}

// The device birth waits for the first tick, then lists every device metric once, each with a
// datatype; points not yet read are null and carry no value.
TEST(EdgeNodeTest, DeviceBirthCarriesEveryPointWithItsValueOrNull) {
    EdgeNode node(EdgeNodeOptions{kId});
    node.connected(1000);
    // Before a tick only the node's word on the PLC link.
    EXPECT_EQ(Types(node.status(Open(1, 7), 1000)), std::vector{MessageType::NData});
    TickBuilder ticks;
    ticks.values[kR100] = 235;  // 23.5 °C
    ticks.values[6] = -1500;    // R106 redox, a negative Int32
    ticks.status[6] = '1';      // F106 liquid leak
    const std::vector<Message> out = node.tick(*ticks.make(2000));
    ASSERT_EQ(Types(out), std::vector{MessageType::DBirth});
    EXPECT_EQ(out[0].topic, "spBv1.0/Plant/DBIRTH/Skid7/PLC");
    const pb::Payload p = Decode(out[0]);
    // Seq is 2 because NBIRTH took 0 and the link's NDATA took 1.
    EXPECT_EQ(p.seq(), 2u);
    EXPECT_EQ(p.timestamp(), 2000u);
    ASSERT_EQ(p.metrics_size(), kDeviceMetricCount);
    std::set<std::string> names;
    std::set<uint64_t> aliases;
    for (const auto& m : p.metrics()) {
        names.insert(m.name());
        aliases.insert(m.alias());
        EXPECT_TRUE(m.has_datatype()) << m.name();
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(kDeviceMetricCount));
    EXPECT_EQ(aliases.size(), static_cast<size_t>(kDeviceMetricCount));

    const auto* temp = FindByName(p, "Values/R100 Water temperature in reaction tank");
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->alias(), 10100u);
    // A raw 235 on R100 is 23.5 as a Double, with its unit as the first property.
    EXPECT_DOUBLE_EQ(temp->double_value(), 23.5);
    ASSERT_GE(temp->properties().keys_size(), 1);
    EXPECT_EQ(temp->properties().keys(0), "engUnit");
    EXPECT_EQ(temp->properties().values(0).string_value(), "\u00b0C");
    const auto* redox = FindByAlias(p, 10106);
    ASSERT_NE(redox, nullptr);
    // int_value is unsigned in the payload, so the negative Int32 is read back through a cast.
    EXPECT_EQ(static_cast<int32_t>(redox->int_value()), -1500);
    const auto* leak = FindByAlias(p, 20106);
    ASSERT_NE(leak, nullptr);
    EXPECT_EQ(leak->name(), "Alarms/F106 Liquid leak");
    EXPECT_TRUE(leak->boolean_value());
    // Neither block in the tick holds R10, so the 7 comes from the status passed to status().
    EXPECT_EQ(static_cast<int32_t>(FindByAlias(p, 10010)->int_value()), 7);  // R10 skid number
    // Nothing read the settings yet: unknown, not zero.
    EXPECT_TRUE(FindByAlias(p, 10200)->is_null());
    EXPECT_FALSE(FindByAlias(p, 10200)->has_int_value());
}

// R101 set to 187 and F106 set to 1 are the only two changes, so DDATA has exactly two metrics, by
// alias, stamped with the tick's 3000; 187 becomes 18.7.
TEST(EdgeNodeTest, DataCarriesExactlyTheChangesWithTheTicksTime) {
    BornNode b;
    b.ticks.values[1] = 187;  // R101
    b.ticks.status[6] = '1';  // F106
    const std::vector<Message> out = b.node.tick(*b.ticks.make(3000));
    ASSERT_EQ(Types(out), std::vector{MessageType::DData});
    const pb::Payload p = Decode(out[0]);
    ASSERT_EQ(p.metrics_size(), 2);
    EXPECT_EQ(p.timestamp(), 3000u);
    for (const auto& m : p.metrics()) {
        EXPECT_FALSE(m.has_name()) << "data messages go by alias only";
        EXPECT_EQ(m.timestamp(), 3000u);
        EXPECT_FALSE(m.is_historical());
    }
    EXPECT_DOUBLE_EQ(FindByAlias(p, 10101)->double_value(), 18.7);
    EXPECT_TRUE(FindByAlias(p, 20106)->boolean_value());
    // The same values again: nothing to send.
    EXPECT_TRUE(b.node.tick(*b.ticks.make(4000)).empty());
}

// A copy of the next tick with its Values block failed and emptied: nothing is sent, and R100
// keeps the 0 from the birth rather than turning unknown.
TEST(EdgeNodeTest, AFailedBlockLeavesItsPointsAsLastKnown) {
    BornNode b;
    plc::TickPtr t = b.ticks.make(3000);
    auto failed = std::make_shared<plc::Tick>(*t);
    failed->pictureBlocks[0].result = LINK_ERR_TIMEOUT;
    failed->pictureBlocks[0].registers.clear();
    EXPECT_TRUE(b.node.tick(*failed).empty());
    EXPECT_EQ(b.node.image().at(skid::IndexOf(skid::Kind::Register, 100)), 0);
}

// Sequence numbers of data continue from the births and wrap modulo 256.
TEST(EdgeNodeTest, SeqFollowsTheBirthAndWrapsAfter255) {
    BornNode b;
    // After BornNode the next seq is 3 (NBIRTH 0, link NDATA 1, DBIRTH 2).
    const int first = b.node.nextSeq();
    EXPECT_GT(first, 0);
    std::vector<uint64_t> seqs;
    for (int i = 0; i < 300; ++i) {
        // Each tick changes R100, so each brings exactly one DDATA; with first at 3, the message
        // at i = 253 carries 0.
        b.ticks.values[kR100] = i + 1;
        for (const Message& m : b.node.tick(*b.ticks.make(3000 + i)))
            seqs.push_back(Decode(m).seq());
    }
    ASSERT_EQ(seqs.size(), 300u);
    for (size_t i = 0; i < seqs.size(); ++i)
        EXPECT_EQ(seqs[i], (i + static_cast<size_t>(first)) % 256) << i;
    // A rebirth starts the count again.
    pb::Payload rebirth;
    auto* m = rebirth.add_metrics();
    m->set_name("Node Control/Rebirth");
    m->set_datatype(11);
    m->set_boolean_value(true);
    const std::vector<Message> births =
        b.node.command("spBv1.0/Plant/NCMD/Skid7", rebirth.SerializeAsString(), 9000);
    ASSERT_EQ(Types(births), (std::vector{MessageType::NBirth, MessageType::DBirth}));
    EXPECT_EQ(Decode(births[0]).seq(), 0u);
    EXPECT_EQ(Decode(births[1]).seq(), 1u);
    EXPECT_TRUE(b.node.takeNotes().empty());
}

// A settings read on connection 1 becomes DDATA for all 22 registers; losing the link sends DDEATH
// and the link's NDATA, an outcome of connection 1 after the loss gives nothing, and the DBIRTH on
// connection 2 shows the settings as null again.
TEST(EdgeNodeTest, LinkLossKillsTheDeviceAndTheNextConnectionBringsANewBirth) {
    BornNode b;
    plc::Request read;
    read.kind = plc::RequestKind::ReadRegisters;
    read.block = skid::blocks::Settings;
    plc::Outcome settings;
    settings.connection = 1;
    settings.utcMs = 2500;
    settings.registers = std::vector<int32_t>(22, 100);
    const std::vector<Message> readOut = b.node.outcome(read, settings);
    ASSERT_EQ(Types(readOut), std::vector{MessageType::DData});
    EXPECT_EQ(Decode(readOut[0]).metrics_size(), 22);

    std::vector<Message> out = b.node.status(Lost(), 3000);
    ASSERT_GE(out.size(), 1u);
    EXPECT_EQ(out[0].type, MessageType::DDeath);
    EXPECT_EQ(out[0].topic, "spBv1.0/Plant/DDEATH/Skid7/PLC");
    EXPECT_FALSE(b.node.deviceBorn());
    // The PLC link's state reaches the node's metric.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].type, MessageType::NData);
    EXPECT_EQ(FindByAlias(Decode(out[1]), node_metrics::PlcLink.alias)->string_value(),
              "lost (" + std::string(LinkMessage(LINK_ERR_TIMEOUT)) + ")");
    // An outcome of the closed connection changes nothing.
    EXPECT_TRUE(b.node.outcome(read, settings).empty());

    b.node.status(Open(2), 4000);
    b.ticks.connection = 2;
    out = b.node.tick(*b.ticks.make(5000));
    ASSERT_EQ(Types(out), std::vector{MessageType::DBirth});
    // What was read over the old connection is not taken for current.
    EXPECT_TRUE(FindByAlias(Decode(out[0]), 10200)->is_null());
}

// Three ticks and one event while the broker is away are queued, four reports in all; on reconnect
// the births carry current values (R100 103 as 10.3), then each queued change follows as
// historical DDATA with its tick's time, then the event, numbered 1, 2, … after NBIRTH 0.
TEST(EdgeNodeTest, ChangesWhileTheBrokerIsAwayFollowTheNextBirthInOrder) {
    BornNode b;
    b.node.disconnected();
    for (int i = 1; i <= 3; ++i) {
        b.ticks.values[kR100] = 100 + i;
        EXPECT_TRUE(b.node.tick(*b.ticks.make(10000 + i)).empty());
    }
    b.node.event(records::Event{10005, records::EventKind::AlarmRaised, "Liquid leak", "F106"});
    EXPECT_EQ(b.node.queuedReports(), 4u);
    const std::vector<Message> out = b.node.connected(20000);
    ASSERT_EQ(Types(out),
              (std::vector{MessageType::NBirth, MessageType::DBirth, MessageType::DData,
                           MessageType::DData, MessageType::DData, MessageType::NData}));
    EXPECT_DOUBLE_EQ(FindByAlias(Decode(out[1]), 10100)->double_value(), 10.3);  // birth: now
    for (int i = 1; i <= 3; ++i) {
        const pb::Payload p = Decode(out[static_cast<size_t>(1 + i)]);
        EXPECT_EQ(p.timestamp(), static_cast<uint64_t>(10000 + i));
        EXPECT_TRUE(p.metrics(0).is_historical());
        EXPECT_DOUBLE_EQ(p.metrics(0).double_value(), (100 + i) / 10.0);
    }
    const pb::Payload event = Decode(out[5]);
    EXPECT_EQ(event.metrics(0).string_value(), "Liquid leak");
    EXPECT_EQ(event.metrics(0).timestamp(), 10005u);
    for (size_t i = 1; i < out.size(); ++i) EXPECT_EQ(Decode(out[i]).seq(), i);
    EXPECT_EQ(b.node.queuedReports(), 0u);
}

// The R100 change is queued while broker and PLC link are both down; on reconnect only the node is
// born, with its two NDATA, and the change waits for the device's birth on connection 2, after
// which it follows DBIRTH stamped 10000 as historical.
TEST(EdgeNodeTest, DeviceChangesKeptWhileTheLinkIsDownWaitForTheDevicesBirth) {
    BornNode b;
    b.node.disconnected();
    b.ticks.values[kR100] = 400;
    b.node.tick(*b.ticks.make(10000));
    b.node.status(Lost(), 11000);
    b.node.event(records::Event{11000, records::EventKind::Connection, "Connection lost", ""});
    std::vector<Message> out = b.node.connected(12000);
    // The device is not born: only the node's birth and its data.
    ASSERT_EQ(Types(out),
              (std::vector{MessageType::NBirth, MessageType::NData, MessageType::NData}));
    b.node.status(Open(2), 13000);
    b.ticks.connection = 2;
    out = b.node.tick(*b.ticks.make(14000));
    ASSERT_EQ(Types(out), (std::vector{MessageType::DBirth, MessageType::DData}));
    EXPECT_EQ(Decode(out[1]).timestamp(), 10000u);
    EXPECT_TRUE(Decode(out[1]).metrics(0).is_historical());
}

// With room for 3, six ticks while away drop the three oldest (times 101 to 103) with a single
// note; the node birth reports 3 dropped, and the surviving changes 104 to 106 follow the births.
TEST(EdgeNodeTest, AFullQueueDropsTheOldestAndSaysSoOnce) {
    EdgeNodeOptions options{kId};
    options.maxQueuedValues = 3;
    EdgeNode node(options);
    TickBuilder ticks;
    node.connected(0);
    node.status(Open(1), 0);
    node.tick(*ticks.make(1));
    node.disconnected();
    for (int i = 1; i <= 6; ++i) {
        ticks.values[kR100] = i;
        node.tick(*ticks.make(100 + i));
    }
    const std::vector<records::Event> notes = node.takeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, "Plant network: queue full, oldest changes dropped");
    EXPECT_EQ(node.dropped(), 3u);
    const std::vector<Message> out = node.connected(1000);
    // NBIRTH, DBIRTH and the newest three changes, oldest of them first.
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(FindByName(Decode(out[0]), "Node Info/Changes dropped")->long_value(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Decode(out[static_cast<size_t>(2 + i)]).timestamp(),
                  static_cast<uint64_t>(104 + i));
    // Once emptied, a new overflow is told again.
    node.disconnected();
    // Five changes into room for 3 overflow again and give one more note.
    for (int i = 10; i < 15; ++i) {
        ticks.values[kR100] = i;
        node.tick(*ticks.make(200 + i));
    }
    EXPECT_EQ(node.takeNotes().size(), 1u);
}

// Journal events need no device birth: an event goes as NDATA on the Journal alias with its own
// time, with kind and details as string properties.
TEST(EdgeNodeTest, EventsGoAsNodeDataWithKindAndDetailsEvenWithoutTheDevice) {
    EdgeNode node(EdgeNodeOptions{kId});
    node.connected(0);
    const std::vector<Message> out =
        node.event(records::Event{5000, records::EventKind::Settings,
                                  "Settings written (1 changed)", "R205: 250 -> 260; result: OK"});
    ASSERT_EQ(Types(out), std::vector{MessageType::NData});
    const pb::Payload p = Decode(out[0]);
    const pb::Payload::Metric& m = p.metrics(0);
    EXPECT_EQ(m.alias(), node_metrics::Journal.alias);
    EXPECT_EQ(m.string_value(), "Settings written (1 changed)");
    EXPECT_EQ(m.timestamp(), 5000u);
    std::map<std::string, std::string> props;
    for (int i = 0; i < m.properties().keys_size(); ++i)
        props[m.properties().keys(i)] = m.properties().values(i).string_value();
    EXPECT_EQ(props["kind"], "settings");
    EXPECT_EQ(props["details"], "R205: 250 -> 260; result: OK");
}

// Every command but the node's Rebirth is refused and journaled; nothing is written.
TEST(EdgeNodeTest, CommandsAreRefusedExceptRebirth) {
    // Builds a payload with one Boolean metric (datatype 11), given by name.
    auto metric = [](const char* name, bool value) {
        pb::Payload p;
        auto* m = p.add_metrics();
        m->set_name(name);
        m->set_datatype(11);
        m->set_boolean_value(value);
        return p.SerializeAsString();
    };
    pb::Payload write;
    auto* w = write.add_metrics();
    w->set_alias(10200);
    w->set_datatype(3);
    w->set_int_value(700);
    struct Case {
        const char* what;
        std::string topic;
        std::string payload;
        std::vector<MessageType> sent;
        std::string refusal;  // empty: nothing journaled
    };
    // An empty refusal means nothing is journaled: a true Rebirth is honoured, and a command for
    // another node, Skid8, is ignored.
    const Case cases[] = {
        {"rebirth",
         "spBv1.0/Plant/NCMD/Skid7",
         metric("Node Control/Rebirth", true),
         {MessageType::NBirth, MessageType::DBirth},
         ""},
        {"rebirth false",
         "spBv1.0/Plant/NCMD/Skid7",
         metric("Node Control/Rebirth", false),
         {},
         "NCMD: Node Control/Rebirth = false"},
        {"node write",
         "spBv1.0/Plant/NCMD/Skid7",
         metric("Node Control/Reboot", true),
         {},
         "NCMD: Node Control/Reboot = true"},
        {"device write",
         "spBv1.0/Plant/DCMD/Skid7/PLC",
         write.SerializeAsString(),
         {},
         "DCMD: Settings/R200 Constant FA = 700"},
        {"no payload",
         "spBv1.0/Plant/DCMD/Skid7/PLC",
         std::string("\xff\xff\xff", 3),
         {},
         "DCMD: the message is no Sparkplug B payload"},
        {"another node", "spBv1.0/Plant/NCMD/Skid8", metric("Node Control/Rebirth", true), {}, ""},
    };
    for (const Case& c : cases) {
        // Each case gets a freshly born node, so the notes and messages of one case cannot reach
        // the next.
        BornNode b;
        const std::vector<Message> out = b.node.command(c.topic, c.payload, 7000);
        EXPECT_EQ(Types(out), c.sent) << c.what;
        const std::vector<records::Event> notes = b.node.takeNotes();
        if (c.refusal.empty()) {
            EXPECT_TRUE(notes.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(notes.size(), 1u) << c.what;
        EXPECT_EQ(notes[0].kind, records::EventKind::Command);
        EXPECT_EQ(notes[0].text, "Write from the plant network refused") << c.what;
        // The device write gave only alias 10200, yet the refusal names the metric as the birth
        // does.
        EXPECT_EQ(notes[0].details.toStdString(), c.refusal) << c.what;
        // Nothing was written, so R200 is still unknown.
        EXPECT_EQ(b.node.image().at(skid::IndexOf(skid::Kind::Register, 200)), std::nullopt);
    }
}

// A command is no way to fill the station's record: its journal line stays short.
TEST(EdgeNodeTest, ARefusedCommandsJournalLineIsBounded) {
    BornNode b;
    pb::Payload flood;
    // The payload holds 1000 metrics of 100000 characters each; the details stay under 2000
    // characters and end by counting what was left out, 990, so ten were listed.
    for (int i = 0; i < 1000; ++i) {
        auto* m = flood.add_metrics();
        m->set_name("Settings/R200 Constant FA");
        // Datatype 12 is Sparkplug B's String.
        m->set_datatype(12);
        m->set_string_value(std::string(100000, 'x'));
    }
    b.node.command("spBv1.0/Plant/DCMD/Skid7/PLC", flood.SerializeAsString(), 7000);
    const std::vector<records::Event> notes = b.node.takeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_LT(notes[0].details.size(), 2000);
    EXPECT_TRUE(notes[0].details.endsWith("and 990 more"))
        << notes[0].details.right(40).toStdString();
}

// The node's death after goodbye is byte for byte the will the broker holds, so a host sees the
// same NDEATH whether the node leaves or is killed.
TEST(EdgeNodeTest, GoodbyeSendsDeviceDeathThenTheNodesDeath) {
    BornNode b;
    const std::vector<Message> out = b.node.goodbye(9000);
    ASSERT_EQ(Types(out), (std::vector{MessageType::DDeath, MessageType::NDeath}));
    EXPECT_EQ(out[1].payload, b.node.will().payload);
}

}  // namespace
}  // namespace plant
