// Cost of the plant network, with mosquitto on the loopback interface:
//  - BM_PollTickPublished: a poll tick of the main window against the built-in skid with
//    and without publishing, chosen at random tick by tick so both kinds meet the same
//    skid, caches and machine. A tick is timed from the request to the moment the window
//    has shown it (and, when published, the publisher has taken it); after every tick of
//    either kind a journal line goes through the publisher and the run waits until a host
//    has it, so each tick starts with the MQTT thread and the broker idle. Counters:
//    medians, trimmed means (middle 80 %), the extra cost in per cent and its 95 % interval
//    (bootstrap over the ticks). Target: < 2 %.
//  - BM_EdgeNodeTick: the MQTT thread's own work for one tick (changes found, DDATA
//    encoded), with one value changed and with every point of the picture changed.
//  - BM_SkidsPerSecond: the MQTT thread's throughput from tick to host: ticks in which
//    every value and flag of the picture changes are handed to one publisher as fast as it
//    takes them, and a host decodes every DDATA. Counter: ticks (skid-seconds) per second
//    end to end; one station publishing 100 skids' worth needs 100.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <vector>

#include "bench/Interleaved.h"
#include "monitor/Hoofd.h"
#include "monitor/ProcessPicture.h"
#include "plant/EdgeNode.h"
#include "plant/Publisher.h"
#include "plc/PlcSession.h"
#include "tests/plant/BrokerProcess.h"
#include "tests/plant/Subscriber.h"

namespace {

planttest::BrokerProcess g_broker;

void Await(plc::PlcReply* reply) {
    bool done = false;
    QObject::connect(reply, &plc::PlcReply::finished, [&done] { done = true; });
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

plant::PublisherOptions Options(std::atomic<int>* nodeData) {
    plant::PublisherOptions options;
    options.settings.enabled = true;
    options.settings.host = "127.0.0.1";
    options.settings.port = g_broker.port();
    options.settings.nodeId = "Bench";
    options.published = [nodeData](const plant::Message& m) {
        if (m.type == plant::MessageType::NData) nodeData->fetch_add(1);
    };
    return options;
}

// Waits until the publisher has handed `count` node data messages to the connection.
void AwaitNodeData(const std::atomic<int>& nodeData, int count) {
    while (nodeData.load() < count) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void BM_PollTickPublished(benchmark::State& state) {
    plc::SessionOptions manual;
    manual.autoTick = false;
    plc::PlcSession session(manual);
    auto form = std::make_unique<THoofdForm>(session);
    std::atomic<int> nodeData{0};
    plant::Publisher publisher(Options(&nodeData));
    bool published = true;
    QObject::connect(&session, &plc::PlcSession::tickReady, &publisher,
                     [&](const plc::TickPtr& tick) {
                         if (published) publisher.tick(tick);
                     });
    QObject::connect(&session, &plc::PlcSession::statusChanged, &publisher,
                     &plant::Publisher::status);
    form->Online1Click();
    Await(session.sync());
    if (!session.isOnline()) {
        state.SkipWithError("connect failed");
        return;
    }
    Await(session.tickNow());
    int marks = 0;
    // The host has the line: the MQTT thread and the broker are done with the tick.
    planttest::Subscriber host(g_broker.port(), {}, "spBv1.0/Toravel/NDATA/Bench");
    auto mark = [&] {
        publisher.event(records::Event{1, records::EventKind::Command, "mark", {}});
        AwaitNodeData(nodeData, ++marks);
        host.waitFor([&](const std::vector<planttest::Received>& r) {
            size_t n = 0;
            for (const auto& x : r)
                for (const auto& m : x.payload.metrics()) n += m.string_value() == "mark";
            return n >= static_cast<size_t>(marks);
        });
    };
    mark();

    const int ticks = static_cast<int>(state.range(0));
    std::vector<double> with, without;
    std::mt19937 random(20261213);
    for (auto _ : state) {
        for (int i = 0; i < ticks; ++i) {
            published = (random() & 1) != 0;
            const auto start = std::chrono::steady_clock::now();
            Await(session.tickNow());
            const auto end = std::chrono::steady_clock::now();
            mark();
            form->Panel1->grab();
            (published ? with : without)
                .push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    state.counters["without_us"] = bench::Median(without);
    state.counters["with_us"] = bench::Median(with);
    state.counters["extra_median_pct"] =
        100.0 * (bench::Median(with) - bench::Median(without)) / bench::Median(without);
    state.counters["without_mean_us"] = bench::TrimmedMean(without);
    state.counters["with_mean_us"] = bench::TrimmedMean(with);
    state.counters["extra_pct"] = bench::ExtraPercent(without, with);
    const auto [low, high] = bench::ExtraPercentInterval(without, with);
    state.counters["extra_pct_lo"] = low;
    state.counters["extra_pct_hi"] = high;
    session.shutdown();
}
BENCHMARK(BM_PollTickPublished)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond);

// One picture tick in which every register and flag differs from the tick before.
plc::TickPtr ChangingTick(int i, int64_t utcMs) {
    auto t = std::make_shared<plc::Tick>();
    t->number = static_cast<uint64_t>(i);
    t->utcMs = utcMs;
    t->state = plc::LinkState::Open;
    t->connection = 1;
    t->picture = true;
    t->simulationMode = false;
    const char flag = (i % 2) ? '1' : '0';
    auto regs = [i](int n) { return std::vector<int32_t>(static_cast<size_t>(n), i); };
    auto flags = [flag](int n) { return std::string(static_cast<size_t>(n), flag); };
    namespace b = skid::blocks;
    t->pictureBlocks = {
        {b::Values, LINK_OK, regs(22), {}},          {b::Equipment, LINK_OK, {}, flags(22)},
        {b::ControlSwitches, LINK_OK, {}, flags(5)}, {b::LevelSwitches, LINK_OK, {}, flags(8)},
        {b::Card3, LINK_OK, {}, flags(8)},           {b::Status, LINK_OK, {}, flags(22)}};
    return t;
}

// The MQTT thread's own work for one tick, without the broker: taking the tick in, finding
// the changes and encoding the DDATA. range(0): how many of the picture's points change
// (a tick of the built-in skid changes a handful; 71 is every one).
void BM_EdgeNodeTick(benchmark::State& state) {
    plant::EdgeNodeOptions options;
    options.id = {"Toravel", "Bench", "PLC"};
    plant::EdgeNode node(options);
    node.connected(0);
    plc::SessionStatus open;
    open.state = plc::LinkState::Open;
    open.connection = 1;
    node.status(open, 0);
    node.tick(*ChangingTick(0, 1));
    const bool all = state.range(0) > 0;
    plc::TickPtr ticks[2] = {ChangingTick(1, 2), ChangingTick(2, 3)};
    if (!all) {
        // Two ticks apart in one value only.
        auto t = std::make_shared<plc::Tick>(*ticks[0]);
        t->pictureBlocks[0].registers[0] += 1;
        ticks[1] = t;
    }
    size_t bytes = 0;
    int i = 0;
    for (auto _ : state) {
        const std::vector<plant::Message> out = node.tick(*ticks[i++ & 1]);
        for (const plant::Message& m : out) bytes += m.payload.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes_per_tick"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EdgeNodeTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SkidsPerSecond(benchmark::State& state) {
    const int ticks = static_cast<int>(state.range(0));
    std::atomic<int> nodeData{0};
    planttest::Subscriber host(g_broker.port(), {}, "spBv1.0/Toravel/DDATA/#");
    plant::Publisher publisher(Options(&nodeData));
    plc::SessionStatus open;
    open.state = plc::LinkState::Open;
    open.cause = plc::StatusCause::Opened;
    open.connection = 1;
    open.skidNumber = 1;
    publisher.status(open);
    // Born: the first tick brings the device's birth.
    publisher.tick(ChangingTick(0, 1));
    publisher.event(records::Event{1, records::EventKind::Command, "born", {}});
    AwaitNodeData(nodeData, 2);

    double seconds = 0;
    int metrics = 0;
    for (auto _ : state) {
        const size_t before = host.count();
        QElapsedTimer clock;
        clock.start();
        for (int i = 1; i <= ticks; ++i) publisher.tick(ChangingTick(i, 1000 + i));
        const bool all = host.waitFor(
            [&](const std::vector<planttest::Received>& r) {
                return r.size() >= before + static_cast<size_t>(ticks);
            },
            60000);
        seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (!all) {
            state.SkipWithError("not every DDATA arrived");
            return;
        }
        metrics = host.all().back().payload.metrics_size();
    }
    state.counters["skid_ticks_per_s"] = ticks / seconds;
    state.counters["metrics_per_tick"] = metrics;
    state.counters["metrics_per_s"] = ticks * metrics / seconds;
}
BENCHMARK(BM_SkidsPerSecond)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::string error;
    if (!g_broker.start(&error)) {
        std::fprintf(stderr, "mosquitto: %s\n", error.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_broker.stop();
    return 0;
}
