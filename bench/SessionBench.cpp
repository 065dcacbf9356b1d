// The window thread beside a PLC that answers late or not at all. The station's windows
// (main, settings, simulation) run against a scripted server that answers every request
// after 800 ms, and against toravel-plc frozen with SIGSTOP (the kernel still completes
// the TCP connection; nothing is answered). Measured: the longest time the window thread's
// event loop went without serving a 5 ms timer while the station polls, writes settings,
// loses the link and retries; and how long closing the station takes with a PLC call
// under way. Targets: gaps under 50 ms, closing under 500 ms.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

#include "bench/StationBench.h"
#include "monitor/Hoofd.h"
#include "plc/ChannelSetup.h"
#include "plc/PlcSession.h"
#include "plc/modbus/ModbusLink.h"
#include "settings/Instellingen.h"
#include "simulation/Sim.h"
#include "softplc/server/ServerProcess.h"
#include "tests/plc/modbus/RogueServer.h"
#include "tests/support/LoopWatch.h"

namespace {

constexpr int kSlowReplyMs = 800;

softplc::server::ServerProcess g_frozen;

// Runs the event loop for ms milliseconds, or until done says so, looking every 5 ms.
template <typename Done>
bool RunUntil(int ms, Done done) {
    QTimer look;
    look.start(5);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (done()) return true;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return done();
}

// The station's three windows that talk to the PLC, on one session.
struct Station {
    explicit Station(const LinkSetup& setup) {
        plc::SessionOptions options;
        options.reconnectDelayMs = 200;
        session = std::make_unique<plc::PlcSession>(options);
        main = std::make_unique<THoofdForm>(*session);
        settings = std::make_unique<TInstelForm>(*session);
        sim = std::make_unique<TSimForm>(*session);
        session->setSetup(setup);
    }
    ~Station() {
        sim.reset();
        settings.reset();
        main.reset();
    }
    // Closes the station as the operator does; the window thread's time for it, in ms.
    double close() {
        QElapsedTimer clock;
        clock.start();
        main->FormClose();
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    std::unique_ptr<plc::PlcSession> session;
    std::unique_ptr<THoofdForm> main;
    std::unique_ptr<TInstelForm> settings;
    std::unique_ptr<TSimForm> sim;
};

// Polling, reading and writing the settings, and closing, against the slow server.
void BM_SlowPlc(benchmark::State& state) {
    double gap = 0, closing = 0, tickSeconds = 0;
    for (auto _ : state) {
        roguetest::RogueServer slow([](const roguetest::Bytes&, const roguetest::Bytes& sound) {
            return roguetest::Answer{sound, kSlowReplyMs};
        });
        Station station(plc::TcpSetup("127.0.0.1", slow.port(), 2000));
        testenv::LoopWatch watch;
        watch.start();
        station.main->Online1Click();
        if (!RunUntil(10000, [&] { return station.session->isOnline(); })) {
            state.SkipWithError("no connection to the slow server");
            return;
        }
        // Ticks come while the settings are read and written, each request between two
        // of a tick's reads.
        int ticks = 0;
        QObject::connect(station.session.get(), &plc::PlcSession::tickReady,
                         [&ticks](const plc::TickPtr& t) { ticks += t->picture ? 1 : 0; });
        QElapsedTimer polling;
        polling.start();
        station.settings->show();
        station.settings->PageControl1->setCurrentWidget(station.settings->TabSheet1);
        RunUntil(15000, [&] { return station.settings->BtnWrite->isEnabled(); });
        station.settings->BtnWriteClick();
        RunUntil(15000, [&] { return station.settings->BtnWrite->isEnabled(); });
        RunUntil(20000, [&] { return ticks >= 2; });
        tickSeconds = ticks ? static_cast<double>(polling.elapsed()) / 1000.0 / ticks : 0;
        // Closing while the next tick's reads are under way.
        closing = std::max(closing, station.close());
        watch.stop();
        gap = std::max(gap, static_cast<double>(watch.longestGapMs()));
    }
    state.counters["longest_gap_ms"] = gap;
    state.counters["close_ms"] = closing;
    state.counters["s_per_tick"] = tickSeconds;
}
BENCHMARK(BM_SlowPlc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A PLC that freezes while polled: the loss is found, shown, and retried; then closing
// while an attempt waits for its response timeout.
void BM_FrozenPlc(benchmark::State& state) {
    double gap = 0, closing = 0, lostAfter = 0;
    for (auto _ : state) {
        ::kill(g_frozen.pid(), SIGCONT);
        Station station(plc::TcpSetup("127.0.0.1", g_frozen.port(), 1000));
        station.main->Online1Click();
        if (!RunUntil(5000, [&] { return station.session->isOnline(); })) {
            state.SkipWithError("no connection to toravel-plc");
            return;
        }
        RunUntil(1500, [] { return false; });  // a few healthy ticks
        testenv::LoopWatch watch;
        watch.start();
        QElapsedTimer clock;
        clock.start();
        ::kill(g_frozen.pid(), SIGSTOP);
        RunUntil(10000, [&] { return !station.session->isOnline(); });
        lostAfter = static_cast<double>(clock.elapsed());
        RunUntil(15000, [&] { return station.session->status().attempt >= 3; });
        // Closing while the next attempt waits for its timeout.
        RunUntil(5000,
                 [&] { return station.session->status().cause == plc::StatusCause::Reconnecting; });
        closing = std::max(closing, station.close());
        watch.stop();
        gap = std::max(gap, static_cast<double>(watch.longestGapMs()));
    }
    ::kill(g_frozen.pid(), SIGCONT);
    state.counters["longest_gap_ms"] = gap;
    state.counters["close_ms"] = closing;
    state.counters["lost_after_ms"] = lostAfter;
}
BENCHMARK(BM_FrozenPlc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunStationBenchmarks(argc, argv, g_frozen);
}
