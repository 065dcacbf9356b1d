// How long a reconnect attempt blocks the main window while the PLC is frozen. The PLC
// is toravel-plc stopped with SIGSTOP: the kernel still completes the TCP connection,
// but no request is ever answered, so every attempt costs one response timeout. The
// attempt runs on the library's worker; what the window spends is the time of its own
// calls (starting the attempt, asking whether it is done) and the longest gap of its
// event loop while the station's AutoReconnect retries. Target: under 100 ms.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "monitor/AutoReconnect.h"
#include "plc/ChannelSetup.h"
#include "plc/Connect.h"
#include "plc/Link.h"
#include "plc/modbus/ModbusLink.h"
#include "softplc/server/ServerProcess.h"

namespace {

constexpr uint32_t kTimeoutMs = 300;

softplc::server::ServerProcess g_server;

LinkSetup FrozenSetup() {
    return plc::TcpSetup("127.0.0.1", g_server.port(), kTimeoutMs);
}

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// One attempt per iteration, polled every millisecond as the window's timer would.
void BM_ReconnectAttempt_CallerTime(benchmark::State& state) {
    const LinkSetup setup = FrozenSetup();
    double longest = 0, total = 0;
    int64_t calls = 0;
    for (auto _ : state) {
        using clock = std::chrono::steady_clock;
        LinkHandle attempt = 0, handle = 0;
        LinkSetup opened = setup;
        int32_t value = 0;
        auto t0 = clock::now();
        if (LinkConnectBegin(&setup, 'R', 10, &attempt) != LINK_OK) {
            state.SkipWithError("attempt refused");
            break;
        }
        double call = Ms(clock::now() - t0);
        longest = std::max(longest, call);
        total += call;
        ++calls;
        LinkResult result = LINK_PENDING;
        while (result == LINK_PENDING) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            t0 = clock::now();
            result = LinkConnectEnd(attempt, &handle, &opened, &value);
            call = Ms(clock::now() - t0);
            longest = std::max(longest, call);
            total += call;
            ++calls;
        }
        if (result == LINK_OK) {
            state.SkipWithError("the frozen PLC answered");
            break;
        }
    }
    state.counters["longest_call_ms"] = longest;
    state.counters["mean_call_ms"] = calls ? total / static_cast<double>(calls) : 0;
}
BENCHMARK(BM_ReconnectAttempt_CallerTime)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// The station's retrying itself: the longest the event loop went without serving a
// 5 ms timer while AutoReconnect made three attempts.
void BM_AutoReconnect_EventLoopGap(benchmark::State& state) {
    double longest = 0;
    for (auto _ : state) {
        ChannelSetup = FrozenSetup();
        AutoReconnect reconnect;
        reconnect.setRetryDelay(50);
        QElapsedTimer clock;
        qint64 gap = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] { gap = std::max(gap, clock.restart()); });
        QTimer done;
        done.setInterval(20);
        QObject::connect(&done, &QTimer::timeout, [&] {
            if (reconnect.attempts() >= 3 && !reconnect.active()) QCoreApplication::quit();
            if (reconnect.attempts() >= 4) QCoreApplication::quit();
        });
        clock.start();
        tick.start();
        done.start();
        reconnect.start();
        QCoreApplication::exec();
        reconnect.stop();
        longest = std::max(longest, static_cast<double>(gap));
    }
    state.counters["longest_gap_ms"] = longest;
}
BENCHMARK(BM_AutoReconnect_EventLoopGap)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    plc::RegisterModbusDrivers();
    char name[] = "/tmp/toravel-bench-XXXXXX";
    const std::string dir = ::mkdtemp(name);
    std::string error;
    if (!g_server.start({"--state", dir + "/plc.state"}, &error)) {
        std::fprintf(stderr, "cannot start toravel-plc: %s\n", error.c_str());
        return 1;
    }
    ::kill(g_server.pid(), SIGSTOP);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    LinkExit();
    ::kill(g_server.pid(), SIGCONT);
    g_server.stop(SIGTERM);
    std::filesystem::remove_all(dir);
    return 0;
}
