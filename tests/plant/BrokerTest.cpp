// The publisher against a real broker: mosquitto on a free loopback port, the built-in skid
// through the PLC session, and a host application that decodes every payload with the
// project's schema and builds its view of the skid from births and data, by alias.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>
#include <map>
#include <sstream>

#include "plant/Metrics.h"
#include "plant/Publisher.h"
#include "plc/PlcSession.h"
#include "tests/plant/BrokerProcess.h"
#include "tests/plant/Subscriber.h"
#include "tests/support/SessionDriver.h"

namespace planttest {
namespace {

using plant::DeviceMetrics;

// Polls the condition, letting Qt deliver pending events for up to 10 ms and sleeping 2 ms between
// checks, so that signals and sockets of objects on this thread make progress; returns false once
// more than timeoutMs (10 s by default) has passed.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ::usleep(2000);
    }
    return true;
}

// A metric's value as the host reads it, computed from what the tick read.
std::string Expected(int index, int32_t raw) {
    // The text is compared verbatim with the host's value: a Boolean point shows any nonzero raw
    // value as true, a Double shows its engineering value as an ostream writes it, and every other
    // type shows the raw integer.
    const skid::Point& p = *DeviceMetrics()[static_cast<size_t>(index)].point;
    std::ostringstream out;
    switch (plant::TypeOf(p)) {
        case plant::MetricType::Boolean:
            out << (raw ? "true" : "false");
            break;
        case plant::MetricType::Double:
            out << plant::EngineeringValue(p, raw);
            break;
        default:
            out << raw;
    }
    return out.str();
}

// Every point a tick read, with its raw value.
std::map<int, int32_t> ReadIn(const plc::Tick& tick) {
    // Failed blocks are skipped, so only values the tick really read are expected at the host; an
    // address with no device metric gives a negative index and is left out, and a point read in
    // both block lists keeps the simulation block's value.
    std::map<int, int32_t> out;
    auto take = [&out](const plc::BlockRead& r) {
        if (!r.ok()) return;
        const bool regs = r.block.media == skid::kRegisters;
        for (int32_t i = 0; i < r.block.count; ++i) {
            const int index =
                skid::IndexOf(regs ? skid::Kind::Register : skid::Kind::Flag, r.block.first + i);
            // Flags arrive as a string of characters, and only '1' counts as 1.
            if (index >= 0)
                out[index] = regs ? r.registers[static_cast<size_t>(i)]
                                  : (r.flags[static_cast<size_t>(i)] == '1' ? 1 : 0);
        }
    };
    for (const auto& r : tick.pictureBlocks) take(r);
    for (const auto& r : tick.simulationBlocks) take(r);
    return out;
}

// Returns -1 when the payload has no metric named bdSeq.
int64_t BdSeqOf(const Received& r) {
    for (const auto& m : r.payload.metrics())
        if (m.name() == "bdSeq") return static_cast<int64_t>(m.long_value());
    return -1;
}

// Only NDATA string metrics are searched, which is where a journal line sent through the publisher
// arrives.
bool HasMarker(const std::vector<Received>& all, const std::string& text) {
    for (const Received& r : all)
        if (r.type == "NDATA")
            for (const auto& m : r.payload.metrics())
                if (m.has_string_value() && m.string_value() == text) return true;
    return false;
}

// Every message after a node birth carries the next seq, until the next birth.
void ExpectSeqRule(const std::vector<Received>& all) {
    // expected is -1 until the first NBIRTH and again after an NDEATH, so nothing in between is
    // checked; after a birth the count runs 1, 2, … 255, 0, so a birth followed by DBIRTH and
    // DDATA needs seqs 0, 1 and 2.
    int expected = -1;
    for (const Received& r : all) {
        if (r.type == "NBIRTH") {
            EXPECT_EQ(r.payload.seq(), 0u);
            expected = 1;
        } else if (r.type == "NDEATH") {
            EXPECT_FALSE(r.payload.has_seq());
            expected = -1;
        } else if (r.type == "NCMD" || r.type == "DCMD") {
            continue;  // the host's own commands
        } else if (expected >= 0) {
            EXPECT_EQ(r.payload.seq(), static_cast<uint64_t>(expected)) << r.type;
            expected = (expected + 1) % 256;
        }
    }
}

class BrokerTest : public ::testing::Test {
  protected:
    // A persistent broker keeps the host's session across the restart in the second test; every
    // tick the session emits is kept, so a test can compare the host's view with the last one.
    void SetUp() override {
        if (MosquittoPath().empty()) GTEST_SKIP() << "mosquitto is not installed";
        std::string error;
        broker.setPersistent(true);
        ASSERT_TRUE(broker.start(&error)) << error;
        subscriber = std::make_unique<Subscriber>(broker.port(), "host");
        ASSERT_TRUE(subscriber->connected());
        session = testenv::ManualSession();
        QObject::connect(session.get(), &plc::PlcSession::tickReady,
                         [this](const plc::TickPtr& t) { ticks.push_back(t); });
    }

    // Back-off runs from minBackoffMs to four times that, 100 to 400 ms by default, so a restarted
    // broker is found again quickly; journal lines the publisher emits, refusals among them, are
    // collected in journal.
    void startPublisher(int minBackoffMs = 100) {
        plant::PublisherOptions options;
        options.settings.enabled = true;
        options.settings.host = "127.0.0.1";
        options.settings.port = broker.port();
        options.settings.groupId = "Plant";
        options.minBackoffMs = minBackoffMs;
        options.maxBackoffMs = 4 * minBackoffMs;
        publisher = std::make_unique<plant::Publisher>(options);
        QObject::connect(publisher.get(), &plant::Publisher::journal,
                         [this](const records::Event& e) { journal.push_back(e); });
        plant::FeedFromStation(*publisher, *session, nullptr);
    }

    // A journal line through the publisher: arrives after everything handed to it before.
    void mark(const std::string& text) {
        publisher->event(
            records::Event{1, records::EventKind::Command, QString::fromStdString(text), {}});
        ASSERT_TRUE(subscriber->waitFor([&](const std::vector<Received>& all) {
            return HasMarker(all, text);
        })) << "no "
            << text;
    }

    // On-line and born: NBIRTH and DBIRTH at the host.
    void online() {
        ASSERT_TRUE(testenv::Open(*session));
        testenv::Tick(*session);
        ASSERT_TRUE(subscriber->waitFor([](const std::vector<Received>& all) {
            for (const Received& r : all)
                if (r.type == "DBIRTH") return true;
            return false;
        })) << "no DBIRTH";
    }

    void TearDown() override {
        publisher.reset();
        if (session) session->shutdown();
    }

    BrokerProcess broker;
    std::unique_ptr<Subscriber> subscriber;
    std::unique_ptr<plc::PlcSession> session;
    std::unique_ptr<plant::Publisher> publisher;
    std::vector<plc::TickPtr> ticks;
    std::vector<records::Event> journal;
};

// Checks that the node id follows the skid number the PLC reported, that the birth carries every
// device metric, and that after each tick the host, built only from births and data, holds every
// value that tick read.
TEST_F(BrokerTest, BirthsCarryEveryPointAndDataExactlyTheChanges) {
    startPublisher();
    online();
    const plc::SessionStatus status = session->status();
    ASSERT_TRUE(status.skidNumber.has_value());
    EXPECT_EQ(publisher->nodeId().toStdString(), "Skid" + std::to_string(*status.skidNumber));

    // seen indexes the first message not yet applied, so follow() takes only what arrived since
    // its last call.
    HostView host;
    size_t seen = 0;
    auto follow = [&] {
        const std::vector<Received> all = subscriber->all();
        for (; seen < all.size(); ++seen) {
            const Received& r = all[seen];
            ASSERT_TRUE(r.decoded) << r.topic;
            if (r.type == "DDATA") {
                // Each metric of a data message is a change to what the host knew.
                for (const auto& m : r.payload.metrics()) {
                    const auto name = host.nameOf(m.alias());
                    ASSERT_TRUE(name) << "alias " << m.alias() << " was not in the birth";
                    // A non-historical value equal to what the host already held would be data
                    // sent without a change; historical metrics are not checked this way.
                    if (!m.is_historical()) {
                        EXPECT_NE(host.byName().at(*name), Value{ValueText(m)}) << *name;
                    }
                }
            }
            ASSERT_TRUE(host.take(r));
        }
    };
    const std::vector<Received> births = subscriber->all();
    ASSERT_EQ(births.at(0).type, "NBIRTH");
    EXPECT_EQ(BdSeqOf(births[0]), 0);
    const Received dbirth = subscriber->ofType("DBIRTH").at(0);
    EXPECT_EQ(dbirth.topic, "spBv1.0/Plant/DBIRTH/" + publisher->nodeId().toStdString() + "/PLC");
    EXPECT_EQ(dbirth.payload.metrics_size(), plant::kDeviceMetricCount);

    // Ticks, with the process switch turned over between some of them so that there are
    // changes beside what the skid's own model moves.
    for (int i = 0; i < 8; ++i) {
        // Toggles at i = 1, 4 and 7, each before that round's tick.
        if (i % 3 == 1) {
            session->toggleFlag(skid::points::ProcessSwitch.address);
            ASSERT_TRUE(testenv::Settle(*session));
        }
        testenv::Tick(*session);
        // The marker follows the tick's messages through the publisher, so once it has arrived
        // follow() sees all of them.
        mark("tick " + std::to_string(i));
        follow();
        // The host's view holds every value the tick read.
        for (const auto& [index, raw] : ReadIn(*ticks.back())) {
            const std::string& name = DeviceMetrics()[static_cast<size_t>(index)].name;
            EXPECT_EQ(host.byName().at(name), Value{Expected(index, raw)}) << name << " tick " << i;
        }
    }
    EXPECT_FALSE(subscriber->ofType("DDATA").empty());
    ExpectSeqRule(subscriber->all());
}

// Stops the broker under a connected publisher, flips F610 four times while it is away, and
// restarts it on the same port; the test then expects the old connection's death, a new birth with
// a higher bdSeq, and every flip as a historical change at its own time and in order.
TEST_F(BrokerTest, ABrokerRestartBringsARebirthAndTheChangesMadeMeanwhile) {
    startPublisher();
    online();
    const int64_t firstBdSeq = BdSeqOf(subscriber->ofType("NBIRTH").at(0));
    const size_t before = subscriber->count();
    broker.stop();
    ASSERT_TRUE(WaitUntil([&] { return publisher->statusText().contains("reconnecting"); }))
        << publisher->statusText().toStdString();

    // Changes while the broker is away: the process switch flips before every tick. Each
    // flip is a change of F610 at the time the session carried it out.
    std::vector<std::pair<int64_t, bool>> flips;
    // Records the time and new state of each flip the session carried out, for comparison with
    // what the host later receives.
    QObject::connect(session.get(), &plc::PlcSession::requestFinished,
                     [&](const plc::Request& r, const plc::Outcome& o) {
                         if (r.kind == plc::RequestKind::ToggleFlag && o.result == LINK_OK)
                             flips.emplace_back(o.utcMs, o.flags == "1");
                     });
    for (int i = 0; i < 4; ++i) {
        session->toggleFlag(skid::points::ProcessSwitch.address);
        testenv::Tick(*session);
    }
    ASSERT_EQ(flips.size(), 4u);
    // The broker keeps the host's session: whatever comes before the host is back waits
    // for it.
    ASSERT_TRUE(broker.start());
    auto historical = [](const std::vector<Received>& all, size_t from) {
        std::vector<Received> out;
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].type == "DDATA" && all[i].payload.metrics_size() > 0 &&
                all[i].payload.metrics(0).is_historical())
                out.push_back(all[i]);
        return out;
    };
    // Two flips can fall in one millisecond, so wait for the count of F610 changes, not for
    // the last flip's time.
    auto flipsSent = [&](const std::vector<Received>& all) {
        size_t n = 0;
        for (const Received& r : historical(all, before))
            for (const auto& m : r.payload.metrics())
                n += m.alias() == plant::AliasOf(skid::points::ProcessSwitch) ? 1 : 0;
        return n;
    };
    // historical() starts at before, the message count taken before the broker stopped, so only
    // what came after that point is counted.
    ASSERT_TRUE(subscriber->waitFor([&](const std::vector<Received>& all) {
        return flipsSent(all) >= flips.size();
    })) << "the changes made while the broker was away did not come";
    EXPECT_TRUE(WaitUntil([&] { return publisher->statusText().contains(": connected"); }));

    // What the host got of the old connection (its will, what the broker still held for
    // the host) comes before the new birth; then NBIRTH, DBIRTH and the changes.
    const std::vector<Received> everything = subscriber->all();
    // Skips everything from the old connection, checking that any NDEATH on the way carries the
    // old bdSeq, and stops at the first NBIRTH with a different one.
    size_t birth = before;
    while (birth < everything.size() &&
           !(everything[birth].type == "NBIRTH" && BdSeqOf(everything[birth]) != firstBdSeq)) {
        if (everything[birth].type == "NDEATH") {
            EXPECT_EQ(BdSeqOf(everything[birth]), firstBdSeq);
        }
        ++birth;
    }
    // birth + 1 must exist as well, since all[1] is read as the DBIRTH.
    ASSERT_LT(birth + 1, everything.size()) << "no new NBIRTH";
    const std::vector<Received> all(everything.begin() + static_cast<long>(birth),
                                    everything.end());
    EXPECT_GT(BdSeqOf(all[0]), firstBdSeq) << "a new connection has a new bdSeq";
    EXPECT_EQ(all[1].type, "DBIRTH");
    const uint64_t birthTime = all[0].payload.timestamp();
    // Every flip is there, in the order made, at its own time, before the new birth's time.
    std::vector<int64_t> sent;
    std::vector<std::pair<int64_t, bool>> f610;
    for (const Received& r : historical(all, 0)) {
        sent.push_back(static_cast<int64_t>(r.payload.timestamp()));
        EXPECT_LT(r.payload.timestamp(), birthTime);
        for (const auto& m : r.payload.metrics()) {
            if (m.alias() == plant::AliasOf(skid::points::ProcessSwitch))
                f610.emplace_back(static_cast<int64_t>(r.payload.timestamp()), m.boolean_value());
        }
    }
    EXPECT_TRUE(std::is_sorted(sent.begin(), sent.end()));
    EXPECT_EQ(f610, flips);
    ExpectSeqRule(all);
}

// A DCMD write to a setting is answered only by a journal line, and an NCMD Rebirth brings a
// second NBIRTH and DBIRTH under the same bdSeq without journaling anything.
TEST_F(BrokerTest, WritesFromTheNetworkAreRefusedAndRebirthIsHonoured) {
    startPublisher();
    online();
    const std::string node = publisher->nodeId().toStdString();
    plant::pb::Payload write;
    auto* m = write.add_metrics();
    m->set_name("Settings/R205 Setpoint temperature");
    // Datatype 3 is Sparkplug B's Int32, and 11 below is its Boolean.
    m->set_datatype(3);
    m->set_int_value(300);
    ASSERT_TRUE(
        subscriber->publish("spBv1.0/Plant/DCMD/" + node + "/PLC", write.SerializeAsString()));
    ASSERT_TRUE(WaitUntil([&] { return !journal.empty(); }));
    EXPECT_EQ(journal[0].text, "Write from the plant network refused");
    EXPECT_EQ(journal[0].details, "DCMD: Settings/R205 Setpoint temperature = 300");

    plant::pb::Payload rebirth;
    auto* r = rebirth.add_metrics();
    r->set_name("Node Control/Rebirth");
    r->set_datatype(11);
    r->set_boolean_value(true);
    ASSERT_TRUE(subscriber->publish("spBv1.0/Plant/NCMD/" + node, rebirth.SerializeAsString()));
    ASSERT_TRUE(subscriber->waitFor([](const std::vector<Received>& all) {
        int births = 0;
        for (const Received& x : all) births += x.type == "DBIRTH";
        return births == 2;
    }));
    const auto nbirths = subscriber->ofType("NBIRTH");
    ASSERT_EQ(nbirths.size(), 2u);
    EXPECT_EQ(BdSeqOf(nbirths[1]), BdSeqOf(nbirths[0])) << "a rebirth keeps the connection's bdSeq";
    EXPECT_EQ(journal.size(), 1u) << "the rebirth is no refused write";
    ExpectSeqRule(subscriber->all());
}

// Closing the PLC session must leave DDEATH followed by NDATA as the last two messages; reopening
// and one tick must then give the second DBIRTH.
TEST_F(BrokerTest, ALostPlcLinkKillsTheDeviceAndOffLineToo) {
    startPublisher();
    online();
    testenv::Close(*session);
    ASSERT_TRUE(subscriber->waitFor([](const std::vector<Received>& all) {
        return !all.empty() && all.back().type == "NDATA" && all[all.size() - 2].type == "DDEATH";
    }));
    ASSERT_TRUE(testenv::Open(*session));
    testenv::Tick(*session);
    ASSERT_TRUE(subscriber->waitFor([](const std::vector<Received>& all) {
        int births = 0;
        for (const Received& x : all) births += x.type == "DBIRTH";
        return births == 2;
    }));
    ExpectSeqRule(subscriber->all());
}

// The program at TORAVEL_STATION_PROCESS, connected to this broker, is killed without a goodbye;
// the broker must then publish its will, whose bdSeq matches the one in its NBIRTH.
TEST_F(BrokerTest, AKilledStationLeavesItsDeathCertificate) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // In the child, the station program runs with the broker's port; 127 is its exit status if
    // exec fails.
    if (pid == 0) {
        const std::string port = std::to_string(broker.port());
        ::execl(TORAVEL_STATION_PROCESS, TORAVEL_STATION_PROCESS, port.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The result is held and asserted only after the kill, so the child is killed and reaped even
    // when no DBIRTH came.
    const bool born = subscriber->waitFor([](const std::vector<Received>& all) {
        for (const Received& r : all)
            if (r.topic == "spBv1.0/Kill/DBIRTH/Skid9/PLC") return true;
        return false;
    });
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(born) << "the station process published no DBIRTH";
    ASSERT_TRUE(subscriber->waitFor([](const std::vector<Received>& all) {
        for (const Received& r : all)
            if (r.topic == "spBv1.0/Kill/NDEATH/Skid9") return true;
        return false;
    })) << "no NDEATH after the kill";
    const auto births = subscriber->ofType("NBIRTH");
    const auto deaths = subscriber->ofType("NDEATH");
    ASSERT_EQ(births.size(), 1u);
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(BdSeqOf(deaths[0]), BdSeqOf(births[0]));
}

}  // namespace
}  // namespace planttest
