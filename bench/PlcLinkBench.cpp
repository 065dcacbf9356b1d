// Speed of the PLC link: one poll tick through the station's library against toravel-plc,
// the same reads straight through libmodbus (the floor), the server's request rate with
// several clients, and a poll tick while another client dribbles bytes at the server.
#include <benchmark/benchmark.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "plc/ChannelSetup.h"
#include "plc/Link.h"
#include "plc/modbus/ModbusLink.h"
#include "softplc/server/ServerProcess.h"

namespace {

softplc::server::ServerProcess g_server;

LinkSetup TcpSetup() {
    LinkSetup s;
    std::memset(&s, 0, sizeof s);
    s.Driver = LINK_DRIVER_MODBUS_TCP;
    plc::SetTextField(s.Host, sizeof s.Host, "127.0.0.1");
    s.TcpPort = static_cast<uint32_t>(g_server.port());
    s.TimeoutMs = 1000;
    return s;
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

// Keeps the time per iteration of every benchmark (the median when repeated) to print
// the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> microseconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                microseconds[name] = run.GetAdjustedRealTime();
                medians_[name] = true;
            } else if (run.run_type == Run::RT_Iteration && !medians_[name]) {
                microseconds[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

  private:
    std::map<std::string, bool> medians_;
};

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
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_server.stop(SIGTERM);
    std::filesystem::remove_all(dir);

    auto& us = reporter.microseconds;
    const auto ratio = [&](const char* a, const char* b) {
        if (us.count(a) && us.count(b) && us[b] > 0)
            std::printf("%-58s %.2f\n", (std::string(a) + " / " + b).c_str(), us[a] / us[b]);
    };
    std::printf("\nRatios of time per poll tick:\n");
    ratio("BM_PollTick_Library/real_time", "BM_PollTick_RawLibmodbus/real_time");
    ratio("BM_PollTick_WhileAnotherDribbles/real_time", "BM_PollTick_Library/real_time");
    return 0;
}
