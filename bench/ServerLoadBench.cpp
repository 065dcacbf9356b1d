// toravel-plc under load: a polling client's rate alone and beside a client that writes
// the settings as fast as it can (every write waits for the disk, the poller must not),
// whether every acknowledged setting survives a kill -9, and how long a stop signal
// takes while clients keep the server busy.
#include <benchmark/benchmark.h>
#include <modbus.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "softplc/server/ServerProcess.h"

namespace {

using softplc::server::ServerProcess;
using Clock = std::chrono::steady_clock;

// The state file lives on the build's own disk, not on a memory file system, so that its
// fsync costs what it costs on the station's machine.
std::string StateDir() {
    const std::string dir = std::filesystem::current_path() / "toravel-load-bench";
    std::filesystem::create_directories(dir);
    return dir;
}

modbus_t* Connect(int port) {
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
    if (ctx && modbus_connect(ctx) != 0) {
        modbus_free(ctx);
        return nullptr;
    }
    return ctx;
}

void Close(modbus_t* ctx) {
    if (!ctx) return;
    modbus_close(ctx);
    modbus_free(ctx);
}

int32_t StateFileR200(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line.rfind("R200=", 0) == 0 ? std::stoi(line.substr(5)) : -1;
}

// Reads R100..R121 for the benchmark's iterations; with a writer, another client writes
// R200..R221 meanwhile, R200 counting up, and the server is killed -9 at the end.
void PollRate(benchmark::State& state, bool withWriter) {
    const std::string dir = StateDir();
    const std::string path = dir + "/plc.state";
    std::filesystem::remove(path);
    ServerProcess server;
    std::string error;
    if (!server.start({"--state", path}, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::atomic<bool> stop{false};
    std::atomic<int32_t> acknowledged{0};
    std::atomic<int64_t> writes{0};
    std::thread writer;
    if (withWriter) {
        writer = std::thread([&] {
            modbus_t* ctx = Connect(server.port());
            uint16_t words[44] = {};
            // Settings within their ranges as the skid takes them; R200 counts.
            for (int32_t value = 1; ctx && !stop; ++value) {
                words[0] = static_cast<uint16_t>(value >> 16);
                words[1] = static_cast<uint16_t>(value & 0xFFFF);
                if (modbus_write_registers(ctx, 400, 44, words) != 44) break;
                acknowledged = value;
                ++writes;
            }
            Close(ctx);
        });
    }
    modbus_t* ctx = Connect(server.port());
    uint16_t words[44];
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        if (!ctx || modbus_read_registers(ctx, 200, 44, words) != 44) {
            state.SkipWithError("read failed");
            break;
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["reads_per_s"] = static_cast<double>(state.iterations()) / seconds;
    Close(ctx);
    if (withWriter) {
        // The kill comes while the writer is still writing: whatever it was told is kept
        // must be in the file.
        const int32_t acked = acknowledged;
        server.kill();
        stop = true;
        writer.join();
        const int32_t kept = StateFileR200(path);
        state.counters["settings_writes_per_s"] = static_cast<double>(writes) / seconds;
        state.counters["acked_lost"] = kept >= acked ? 0 : 1;
    }
}

void BM_PollRate_Alone(benchmark::State& state) {
    PollRate(state, false);
}

void BM_PollRate_BesideSettingsWriter(benchmark::State& state) {
    PollRate(state, true);
}

// Time from SIGTERM to the server's exit while clients pipeline requests without waiting.
void BM_StopUnderLoad(benchmark::State& state) {
    const std::string path = StateDir() + "/stop.state";
    double longestMs = 0;
    for (auto _ : state) {
        ServerProcess server;
        std::string error;
        if (!server.start({"--state", path}, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        std::atomic<bool> stop{false};
        std::vector<std::thread> clients;
        for (int n = 0; n < 4; ++n) {
            clients.emplace_back([&] {
                modbus_t* ctx = Connect(server.port());
                if (!ctx) return;
                const int fd = modbus_get_socket(ctx);
                uint8_t burst[12 * 64];
                for (int i = 0; i < 64; ++i) {
                    const uint8_t r[12] = {0, static_cast<uint8_t>(i), 0, 0, 0, 6, 1, 3, 0, 200, 0,
                                           44};
                    std::copy(r, r + 12, burst + 12 * i);
                }
                uint8_t sink[65536];
                while (!stop && ::send(fd, burst, sizeof burst, MSG_NOSIGNAL) > 0) {
                    while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
                    }
                }
                Close(ctx);
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const Clock::time_point sent = Clock::now();
        ::kill(server.pid(), SIGTERM);
        int status = 0;
        ::waitpid(server.pid(), &status, 0);
        const Clock::time_point ended = Clock::now();
        stop = true;
        for (std::thread& t : clients) t.join();
        const double took = std::chrono::duration<double>(ended - sent).count();
        longestMs = std::max(longestMs, took * 1000);
        state.SetIterationTime(took);
        if (!WIFEXITED(status)) state.SkipWithError("the server did not exit by itself");
    }
    state.counters["longest_ms"] = longestMs;
}

BENCHMARK(BM_PollRate_Alone)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_PollRate_BesideSettingsWriter)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(3);
BENCHMARK(BM_StopUnderLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Keeps every run's counters, to print the poller's rate beside the writer against its rate
// alone, the settings lost, and the longest stop.
class LoadReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, std::vector<std::map<std::string, double>>> runs;
    void ReportRuns(const std::vector<Run>& reported) override {
        for (const Run& run : reported) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            std::map<std::string, double> values;
            for (const auto& [name, counter] : run.counters) values[name] = counter.value;
            values["time"] = run.GetAdjustedRealTime();
            runs[run.run_name.function_name].push_back(values);
        }
        ConsoleReporter::ReportRuns(reported);
    }
    std::vector<double> values(const std::string& benchmark, const std::string& counter) {
        std::vector<double> v;
        for (const auto& run : runs[benchmark]) {
            if (run.count(counter)) v.push_back(run.at(counter));
        }
        std::sort(v.begin(), v.end());
        return v;
    }
};

double Median(const std::vector<double>& sorted) {
    if (sorted.empty()) return 0;
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    LoadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const std::vector<double> alone = reporter.values("BM_PollRate_Alone", "reads_per_s");
    const std::vector<double> beside =
        reporter.values("BM_PollRate_BesideSettingsWriter", "reads_per_s");
    const std::vector<double> lost =
        reporter.values("BM_PollRate_BesideSettingsWriter", "acked_lost");
    const std::vector<double> stops = reporter.values("BM_StopUnderLoad", "longest_ms");
    if (!alone.empty() && !beside.empty()) {
        const double ratio = Median(beside) / Median(alone);
        std::printf(
            "\nPoller beside a settings writer / alone, medians: %.0f / %.0f reads/s = %.2f "
            "(at least 0.5 wanted: %s)\n",
            Median(beside), Median(alone), ratio, ratio >= 0.5 ? "yes" : "NO");
    }
    if (!lost.empty()) {
        double runsLosing = 0;
        for (double l : lost) runsLosing += l;
        std::printf(
            "Runs in which an acknowledged setting was missing after kill -9: %.0f of %zu\n",
            runsLosing, lost.size());
    }
    if (!stops.empty())
        std::printf("Longest stop under load: %.1f ms (at most 100 ms wanted: %s)\n", stops.back(),
                    stops.back() <= 100 ? "yes" : "NO");
    return 0;
}
