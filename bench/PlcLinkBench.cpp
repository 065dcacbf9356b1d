// Speed of the PLC link: one poll tick through the station's library against toravel-plc,
// the same reads straight through libmodbus (the floor), the server's request rate with
// several clients, and a poll tick while another client dribbles bytes at the server.
#include <benchmark/benchmark.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "plc/ChannelSetup.h"
#include "plc/Link.h"
#include "plc/modbus/ModbusLink.h"
#include "softplc/server/ServerProcess.h"

namespace {

softplc::server::ServerProcess g_server;

LinkSetup TcpSetup() {
    return plc::TcpSetup("127.0.0.1", g_server.port(), 1000);
}

// The seven block reads of a poll tick in simulation mode.
bool LibraryTick(LinkHandle h) {
    int32_t regs[50];
    char flags[32];
    return LinkReadRegisters(h, 'R', 100, 22, regs) == LINK_OK &&
           LinkReadFlags(h, 'F', 670, 22, flags) == LINK_OK &&
           LinkReadFlags(h, 'F', 610, 5, flags) == LINK_OK &&
           LinkReadFlags(h, 'F', 620, 8, flags) == LINK_OK &&
           LinkReadRegisters(h, 'R', 620, 3, regs) == LINK_OK &&
           LinkReadFlags(h, 'F', 630, 8, flags) == LINK_OK &&
           LinkReadFlags(h, 'F', 100, 22, flags) == LINK_OK;
}

void PollTickLibrary(benchmark::State& state) {
    LinkSetup setup = TcpSetup();
    LinkHandle h = 0;
    if (LinkConnect(&h, &setup, 0, nullptr) != LINK_OK) {
        state.SkipWithError("connect failed");
        return;
    }
    for (auto _ : state) {
        if (!LibraryTick(h)) {
            state.SkipWithError("read failed");
            break;
        }
    }
    LinkDisconnect(h, 0, nullptr);
}

void BM_PollTick_Library(benchmark::State& state) {
    PollTickLibrary(state);
}

modbus_t* RawConnect() {
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", g_server.port());
    if (ctx && modbus_connect(ctx) != 0) {
        modbus_free(ctx);
        return nullptr;
    }
    return ctx;
}

void BM_PollTick_RawLibmodbus(benchmark::State& state) {
    modbus_t* ctx = RawConnect();
    if (!ctx) {
        state.SkipWithError("connect failed");
        return;
    }
    uint16_t words[60];
    uint8_t bits[32];
    for (auto _ : state) {
        const bool ok =
            modbus_read_registers(ctx, 200, 44, words) == 44 &&
            modbus_read_bits(ctx, 670, 22, bits) == 22 &&
            modbus_read_bits(ctx, 610, 5, bits) == 5 && modbus_read_bits(ctx, 620, 8, bits) == 8 &&
            modbus_read_registers(ctx, 1240, 6, words) == 6 &&
            modbus_read_bits(ctx, 630, 8, bits) == 8 && modbus_read_bits(ctx, 100, 22, bits) == 22;
        if (!ok) {
            state.SkipWithError("read failed");
            break;
        }
    }
    modbus_close(ctx);
    modbus_free(ctx);
}

// Each thread is one client reading R100..R121 as fast as the server answers.
void BM_ServerBlockReads(benchmark::State& state) {
    modbus_t* ctx = RawConnect();
    if (!ctx) {
        state.SkipWithError("connect failed");
        return;
    }
    uint16_t words[44];
    for (auto _ : state) {
        if (modbus_read_registers(ctx, 200, 44, words) != 44) {
            state.SkipWithError("read failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    modbus_close(ctx);
    modbus_free(ctx);
}

// Another client sends a request one byte every 50 ms for as long as the tick runs.
void BM_PollTick_WhileAnotherDribbles(benchmark::State& state) {
    std::atomic<bool> stop{false};
    std::thread dribbler([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(g_server.port()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            const uint8_t request[] = {0, 1, 0, 0, 0, 6, 1, 3, 0, 200, 0, 44};
            for (size_t i = 0; !stop; i = (i + 1) % sizeof request) {
                ::send(fd, &request[i], 1, MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        ::close(fd);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PollTickLibrary(state);
    stop = true;
    dribbler.join();
}

BENCHMARK(BM_PollTick_Library)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PollTick_RawLibmodbus)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ServerBlockReads)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(4)
    ->Threads(16);
BENCHMARK(BM_PollTick_WhileAnotherDribbles)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Keeps the time per iteration of every run of every benchmark, to print each one's median
// and spread, and the ratios of medians, at the end.
class SpreadReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, std::vector<double>> microseconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        // Each run is kept; only the aggregates (mean, median, spread) are shown.
        std::vector<Run> aggregates;
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate) aggregates.push_back(run);
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            microseconds[run.run_name.str()].push_back(run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(aggregates.empty() ? runs : aggregates);
    }
};

// The q-quantile of the values (0.5: the median), between neighbours.
double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const double at = q * static_cast<double>(v.size() - 1);
    const size_t i = static_cast<size_t>(at);
    if (i + 1 >= v.size()) return v.back();
    return v[i] + (v[i + 1] - v[i]) * (at - static_cast<double>(i));
}

}  // namespace

int main(int argc, char** argv) {
    plc::RegisterModbusDrivers();
    char name[] = "/tmp/toravel-bench-XXXXXX";
    const std::string dir = ::mkdtemp(name);
    std::string error;
    if (!g_server.start({"--state", dir + "/plc.state", "--max-clients", "64"}, &error)) {
        std::fprintf(stderr, "cannot start toravel-plc: %s\n", error.c_str());
        return 1;
    }
    // The ticks run interleaved in random order, many times over, so that a machine that
    // speeds up or slows down touches each benchmark alike; flags given win over these.
    std::vector<char*> args{argv[0]};
    std::string defaults[] = {"--benchmark_enable_random_interleaving=true",
                              "--benchmark_repetitions=30", "--benchmark_min_time=0.1"};
    for (std::string& d : defaults) args.push_back(d.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    SpreadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_server.stop(SIGTERM);
    std::filesystem::remove_all(dir);

    auto& us = reporter.microseconds;
    std::printf("\nMedian and interquartile range over the runs (microseconds per iteration):\n");
    for (const auto& [name, runs] : us) {
        std::printf("%-58s %9.1f  (%.1f .. %.1f, %zu runs)\n", name.c_str(), Quantile(runs, 0.5),
                    Quantile(runs, 0.25), Quantile(runs, 0.75), runs.size());
    }
    const auto ratio = [&](const char* a, const char* b) {
        if (!us.count(a) || !us.count(b)) return;
        const std::vector<double>&x = us[a], &y = us[b];
        // The spread: the quartiles of one against the opposite quartiles of the other.
        std::printf("%-58s %.2f  (%.2f .. %.2f)\n", (std::string(a) + " / " + b).c_str(),
                    Quantile(x, 0.5) / Quantile(y, 0.5), Quantile(x, 0.25) / Quantile(y, 0.75),
                    Quantile(x, 0.75) / Quantile(y, 0.25));
    };
    std::printf("\nRatios of medians of the time per poll tick (spread):\n");
    ratio("BM_PollTick_Library/real_time", "BM_PollTick_RawLibmodbus/real_time");
    ratio("BM_PollTick_WhileAnotherDribbles/real_time", "BM_PollTick_Library/real_time");
    return 0;
}
