// toravel-plc under load: a polling client's rate alone and beside a client that writes
// the settings as fast as it can (every write waits for the disk, the poller must not),
// whether every acknowledged setting survives a kill -9, and how long a stop signal
// takes while clients keep the server busy; a poller's latency alone and beside 16
// clients that pipeline requests without pause (each client takes its turn); and writes
// of R300, which is no setting, alone and beside the settings writer (they must not wait
// for the disk).
//
// With TORAVEL_PLC_EARLIER=PATH every benchmark also runs against the toravel-plc at
// PATH (an earlier build), so with --benchmark_enable_random_interleaving the two
// servers meet the same moods of the machine, and the summary gives both.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <modbus.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// Starts the server at executable with a state file of the given name, or says why not.
bool StartServer(ServerProcess& server, const std::string& executable, const std::string& state,
                 benchmark::State& bench) {
    server.setExecutable(executable);
    const std::string path = StateDir() + "/" + state;
    std::filesystem::remove(path);
    std::string error;
    if (server.start({"--state", path}, &error)) return true;
    bench.SkipWithError(error.c_str());
    return false;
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

// Round trip times of one client, and their median, 99th percentile and worst.
class Latencies {
  public:
    void add(Clock::duration d) {
        us_.push_back(std::chrono::duration<double, std::micro>(d).count());
    }
    void report(benchmark::State& state) {
        if (us_.empty()) return;
        std::sort(us_.begin(), us_.end());
        state.counters["median_us"] = us_[us_.size() / 2];
        state.counters["p99_us"] = us_[us_.size() * 99 / 100];
        state.counters["worst_us"] = us_.back();
    }

  private:
    std::vector<double> us_;
};

// A client that writes R200..R221 as fast as it is answered, R200 counting up.
class SettingsWriter {
  public:
    explicit SettingsWriter(int port) {
        thread_ = std::thread([this, port] {
            modbus_t* ctx = Connect(port);
            uint16_t words[44] = {};
            // Settings within their ranges as the skid takes them; R200 counts.
            for (int32_t value = 1; ctx && !stop_; ++value) {
                words[0] = static_cast<uint16_t>(value >> 16);
                words[1] = static_cast<uint16_t>(value & 0xFFFF);
                if (modbus_write_registers(ctx, 400, 44, words) != 44) break;
                acknowledged_ = value;
                ++writes_;
            }
            Close(ctx);
        });
    }
    ~SettingsWriter() { stopAndJoin(); }
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    void stopAndJoin() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int32_t acknowledged() const { return acknowledged_; }
    int64_t writes() const { return writes_; }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<int32_t> acknowledged_{0};
    std::atomic<int64_t> writes_{0};
    std::thread thread_;
};

// Clients that each send bursts of 256 reads of R100..R121 (3 KB) without waiting for
// the replies, and read the replies as they come.
class Pipeliners {
  public:
    Pipeliners(int port, int count) {
        for (int n = 0; n < count; ++n) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
                if (fd >= 0) ::close(fd);
                continue;
            }
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            fds_.push_back(fd);
        }
        for (const int fd : fds_) {
            threads_.emplace_back([this, fd] {
                constexpr int kBurst = 256;
                std::vector<uint8_t> burst(12 * kBurst);
                for (int i = 0; i < kBurst; ++i) {
                    const uint8_t r[12] = {0, static_cast<uint8_t>(i), 0, 0, 0, 6, 1, 3, 0, 200, 0,
                                           44};
                    std::copy(r, r + 12, burst.begin() + 12 * i);
                }
                std::vector<uint8_t> sink(65536);
                // Never blocked in a send: a client that stops reading while it waits to
                // send would stall itself once the server holds back its replies.
                size_t at = 0;  // how much of the burst went out
                while (!stop_) {
                    pollfd p{fd, POLLIN | POLLOUT, 0};
                    if (::poll(&p, 1, 100) <= 0) continue;
                    if (p.revents & POLLIN) {
                        ssize_t n = 0;
                        while ((n = ::recv(fd, sink.data(), sink.size(), MSG_DONTWAIT)) > 0)
                            replyBytes_ += n;
                        if (n == 0) break;
                    }
                    if (p.revents & POLLOUT) {
                        const ssize_t n = ::send(fd, burst.data() + at, burst.size() - at,
                                                 MSG_NOSIGNAL | MSG_DONTWAIT);
                        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
                        if (n > 0) at = (at + static_cast<size_t>(n)) % burst.size();
                    }
                    if (p.revents & (POLLERR | POLLHUP)) break;
                }
            });
        }
    }
    ~Pipeliners() {
        stop_ = true;
        for (const int fd : fds_) ::shutdown(fd, SHUT_RDWR);
        for (std::thread& t : threads_) t.join();
        for (const int fd : fds_) ::close(fd);
    }
    Pipeliners(const Pipeliners&) = delete;
    Pipeliners& operator=(const Pipeliners&) = delete;

    size_t connected() const { return fds_.size(); }
    // Replies received so far (each 97 bytes).
    double replies() const { return static_cast<double>(replyBytes_) / 97; }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> replyBytes_{0};
    std::vector<int> fds_;
    std::vector<std::thread> threads_;
};

// Reads R100..R121 for the benchmark's iterations; with a writer, another client writes
// R200..R221 meanwhile, and the server is killed -9 at the end.
void PollRate(benchmark::State& state, const std::string& executable, bool withWriter) {
    ServerProcess server;
    if (!StartServer(server, executable, "plc.state", state)) return;
    const std::string path = StateDir() + "/plc.state";
    std::unique_ptr<SettingsWriter> writer;
    if (withWriter) writer = std::make_unique<SettingsWriter>(server.port());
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
    if (writer) {
        // The kill comes while the writer is still writing: whatever it was told is kept
        // must be in the file.
        const int32_t acked = writer->acknowledged();
        server.kill();
        writer->stopAndJoin();
        const int32_t kept = StateFileR200(path);
        state.counters["settings_writes_per_s"] = static_cast<double>(writer->writes()) / seconds;
        state.counters["acked_lost"] = kept >= acked ? 0 : 1;
    }
}

// One read of R100..R121 at a time, its round trip timed, alone or beside clients that
// pipeline requests without pause.
void PollLatency(benchmark::State& state, const std::string& executable, int pipeliners) {
    ServerProcess server;
    if (!StartServer(server, executable, "latency.state", state)) return;
    std::unique_ptr<Pipeliners> load;
    if (pipeliners > 0) {
        load = std::make_unique<Pipeliners>(server.port(), pipeliners);
        if (load->connected() != static_cast<size_t>(pipeliners)) {
            state.SkipWithError("the pipelining clients could not all connect");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // their queues fill
    }
    modbus_t* ctx = Connect(server.port());
    uint16_t words[44];
    Latencies latencies;
    const double repliesBefore = load ? load->replies() : 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        const Clock::time_point sent = Clock::now();
        if (!ctx || modbus_read_registers(ctx, 200, 44, words) != 44) {
            state.SkipWithError("read failed");
            break;
        }
        latencies.add(Clock::now() - sent);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    latencies.report(state);
    if (load)
        state.counters["pipelined_replies_per_s"] = (load->replies() - repliesBefore) / seconds;
    Close(ctx);
}

// Writes of R300's low word (holding register 601), no setting, one at a time, alone or
// beside the settings writer.
void R300Writes(benchmark::State& state, const std::string& executable, bool withWriter) {
    ServerProcess server;
    if (!StartServer(server, executable, "r300.state", state)) return;
    std::unique_ptr<SettingsWriter> writer;
    if (withWriter) writer = std::make_unique<SettingsWriter>(server.port());
    modbus_t* ctx = Connect(server.port());
    Latencies latencies;
    uint16_t value = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        const Clock::time_point sent = Clock::now();
        if (!ctx || modbus_write_register(ctx, 601, ++value) != 1) {
            state.SkipWithError("write failed");
            break;
        }
        latencies.add(Clock::now() - sent);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["writes_per_s"] = static_cast<double>(state.iterations()) / seconds;
    latencies.report(state);
    Close(ctx);
}

// Time from SIGTERM to the server's exit while clients pipeline requests without waiting.
void StopUnderLoad(benchmark::State& state, const std::string& executable) {
    double longestMs = 0;
    for (auto _ : state) {
        ServerProcess server;
        server.setExecutable(executable);
        std::string error;
        if (!server.start({"--state", StateDir() + "/stop.state"}, &error)) {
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

// Keeps every run's counters, for the summary at the end.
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

constexpr int kPipeliners = 16;

struct Variant {
    std::string label;  // "this" build's server, or the "earlier" one
    std::string executable;
};

void Register(const Variant& v) {
    const std::string x = v.executable;
    const auto name = [&](const char* benchmark) { return benchmark + ("/" + v.label); };
    benchmark::RegisterBenchmark(name("BM_PollRate_Alone").c_str(),
                                 [x](benchmark::State& s) { PollRate(s, x, false); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->MinTime(3);
    benchmark::RegisterBenchmark(name("BM_PollRate_BesideSettingsWriter").c_str(),
                                 [x](benchmark::State& s) { PollRate(s, x, true); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->MinTime(3);
    benchmark::RegisterBenchmark(name("BM_PollLatency_Quiet").c_str(),
                                 [x](benchmark::State& s) { PollLatency(s, x, 0); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->MinTime(2);
    benchmark::RegisterBenchmark(name("BM_PollLatency_Beside16Pipeliners").c_str(),
                                 [x](benchmark::State& s) { PollLatency(s, x, kPipeliners); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->MinTime(2);
    benchmark::RegisterBenchmark(name("BM_R300Writes_Alone").c_str(),
                                 [x](benchmark::State& s) { R300Writes(s, x, false); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->MinTime(2);
    benchmark::RegisterBenchmark(name("BM_R300Writes_BesideSettingsWriter").c_str(),
                                 [x](benchmark::State& s) { R300Writes(s, x, true); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->MinTime(2);
    benchmark::RegisterBenchmark(name("BM_StopUnderLoad").c_str(),
                                 [x](benchmark::State& s) { StopUnderLoad(s, x); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(10);
}

void Summarize(LoadReporter& reporter, const Variant& v) {
    const auto values = [&](const char* benchmark, const char* counter) {
        return reporter.values(benchmark + ("/" + v.label), counter);
    };
    std::printf("\n%s server (%s):\n", v.label.c_str(), v.executable.c_str());
    const std::vector<double> alone = values("BM_PollRate_Alone", "reads_per_s");
    const std::vector<double> beside = values("BM_PollRate_BesideSettingsWriter", "reads_per_s");
    if (!alone.empty() && !beside.empty()) {
        const double ratio = Median(beside) / Median(alone);
        std::printf(
            "  Poller beside a settings writer / alone, medians: %.0f / %.0f reads/s = %.2f "
            "(at least 0.5 wanted: %s)\n",
            Median(beside), Median(alone), ratio, ratio >= 0.5 ? "yes" : "NO");
    }
    const std::vector<double> lost = values("BM_PollRate_BesideSettingsWriter", "acked_lost");
    if (!lost.empty()) {
        double runsLosing = 0;
        for (double l : lost) runsLosing += l;
        std::printf(
            "  Runs in which an acknowledged setting was missing after kill -9: %.0f of %zu\n",
            runsLosing, lost.size());
    }
    const std::vector<double> quiet = values("BM_PollLatency_Quiet", "median_us");
    const std::vector<double> busy = values("BM_PollLatency_Beside16Pipeliners", "median_us");
    if (!quiet.empty() && !busy.empty()) {
        const std::vector<double> busyP99 = values("BM_PollLatency_Beside16Pipeliners", "p99_us");
        const std::vector<double> busyWorst =
            values("BM_PollLatency_Beside16Pipeliners", "worst_us");
        std::printf(
            "  Poller's round trip, median of the runs' medians: quiet %.0f us, beside %d "
            "pipelining clients %.0f us (under 500 us wanted: %s); beside them p99 %.0f us, "
            "worst %.0f us\n",
            Median(quiet), kPipeliners, Median(busy), Median(busy) < 500 ? "yes" : "NO",
            Median(busyP99), busyWorst.empty() ? 0.0 : busyWorst.back());
    }
    const std::vector<double> r300 = values("BM_R300Writes_Alone", "writes_per_s");
    const std::vector<double> r300Beside =
        values("BM_R300Writes_BesideSettingsWriter", "writes_per_s");
    if (!r300.empty() && !r300Beside.empty()) {
        std::printf(
            "  R300 writes, medians: alone %.0f /s (p99 %.0f us), beside a settings writer "
            "%.0f /s (p99 %.0f us)\n",
            Median(r300), Median(values("BM_R300Writes_Alone", "p99_us")), Median(r300Beside),
            Median(values("BM_R300Writes_BesideSettingsWriter", "p99_us")));
    }
    const std::vector<double> stops = values("BM_StopUnderLoad", "longest_ms");
    if (!stops.empty())
        std::printf("  Longest stop under load: %.1f ms (at most 100 ms wanted: %s)\n",
                    stops.back(), stops.back() <= 100 ? "yes" : "NO");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Variant> variants{{"this", ServerProcess::ExecutablePath()}};
    if (const char* earlier = std::getenv("TORAVEL_PLC_EARLIER"); earlier && *earlier)
        variants.push_back({"earlier", earlier});
    for (const Variant& v : variants) Register(v);
    benchmark::Initialize(&argc, argv);
    LoadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const Variant& v : variants) Summarize(reporter, v);
    return 0;
}
