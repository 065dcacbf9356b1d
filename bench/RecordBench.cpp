// Cost of the station's record: a poll tick of the main window with and without recording,
// against the built-in skid and against toravel-plc over Modbus TCP; reading and thinning
// 7 days of trend data; and the record's size after a simulated day.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <csignal>

#include <QApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "monitor/Hoofd.h"
#include "monitor/ProcessPicture.h"
#include "plc/ChannelSetup.h"
#include "plc/Connect.h"
#include "plc/modbus/ModbusLink.h"
#include "records/DataFolder.h"
#include "records/Hooks.h"
#include "records/Queries.h"
#include "records/Recorder.h"
#include "records/Store.h"
#include "records/TrendsWindow.h"
#include "softplc/server/ServerProcess.h"

namespace {

softplc::server::ServerProcess g_server;

enum Driver { kBuiltIn = 0, kModbus = 1 };

// state.range(0): driver, state.range(1): recording on.
void BM_PollTick(benchmark::State& state) {
    ResetConnectModule();
    auto form = std::make_unique<THoofdForm>();
    form->Timer1->stop();
    if (state.range(0) == kModbus) {
        ChannelSetup = plc::TcpSetup("127.0.0.1", g_server.port(), 1000);
    } else {
        std::memset(&ChannelSetup, 0, sizeof ChannelSetup);
        ChannelSetup.Driver = LINK_DRIVER_SIMULATED;
    }
    form->Online1Click();
    if (!IsOnline()) {
        state.SkipWithError("connect failed");
        return;
    }
    QTemporaryDir dir;
    std::unique_ptr<records::Recorder> recorder;
    if (state.range(1)) {
        records::RecorderOptions options;
        options.folder = dir.path();
        recorder = std::make_unique<records::Recorder>(options);
        records::Install(recorder.get());
        records::SkidNumber(6);
        // recording:2 is the control: the writer commits a tick's rows between ticks as with
        // recording, but the tick itself does not hand anything to the recorder.
        if (state.range(1) == 2) records::Install(nullptr);
    }
    form->Timer1Timer();  // the first tick also reads the simulation mode
    // Ticks come a second apart, so the writer has written one tick before the next comes:
    // only the tick itself is timed. Both variants pause between ticks alike (the writer
    // works in that pause), so caches and the scheduler treat them the same.
    for (auto _ : state) {
        form->Timer1Timer();
        state.PauseTiming();
        if (recorder && state.range(1) == 2) {
            int32_t values[22] = {};
            char status[23] = "1000000000000000000000";
            recorder->blockRead(skid::blocks::Values, LINK_OK, values);
            recorder->blockRead(skid::blocks::Status, LINK_OK, status);
        }
        if (recorder) recorder->sync();
        // Between two ticks the station repaints what the tick changed, as it does on
        // screen, whether it records or not: the next tick finds the caches as it would.
        form->Panel1->grab();
        ::usleep(500);
        state.ResumeTiming();
    }
    if (recorder && !recorder->statusText().isEmpty())
        state.SkipWithError(recorder->statusText().toStdString().c_str());
    form->Offline1Click();
    records::Install(nullptr);
}

// The recorder's own share of a tick: the two blocks it looks at, handed to the writer.
void BM_RecorderHooks(benchmark::State& state) {
    QTemporaryDir dir;
    records::RecorderOptions options;
    options.folder = dir.path();
    records::Recorder recorder(options);
    recorder.skidNumber(6);
    int32_t values[22] = {};
    char status[23] = "1000000000000000000000";
    char other[23] = "0000000000000000000000";
    for (auto _ : state) {
        ++values[0];
        recorder.blockRead(skid::blocks::Values, LINK_OK, values);
        recorder.blockRead(skid::blocks::Equipment, LINK_OK, other);
        recorder.blockRead(skid::blocks::ControlSwitches, LINK_OK, other);
        recorder.blockRead(skid::blocks::LevelSwitches, LINK_OK, other);
        recorder.blockRead(skid::blocks::Card3, LINK_OK, other);
        recorder.blockRead(skid::blocks::Status, LINK_OK, status);
        state.PauseTiming();
        recorder.sync();
        state.ResumeTiming();
    }
}

// A record with 48 hours at one row a second and 7 days of logged rows at one a minute,
// with a gap of an hour in each day.
QString FilledRecord(const QString& folder, int64_t now) {
    const QString path = records::RecordPath(folder, 6);
    if (QFileInfo::exists(path)) return path;
    records::Store store;
    store.open(path);
    records::Batch batch;
    auto values = [](int64_t t) {
        records::Values v{};
        for (int i = 0; i < records::kValueCount; ++i)
            v[static_cast<size_t>(i)] = static_cast<int32_t>((t / 1000 + 37 * i) % 1000);
        return v;
    };
    for (int64_t t = now - 7 * 86'400'000LL; t < now; t += 60'000)
        batch.logged.push_back(
            {t, (t / 3'600'000) % 24 == 3 ? std::nullopt : std::optional(values(t))});
    for (int64_t t = now - 48 * 3'600'000LL; t < now; t += 1000) {
        const bool gap = (t / 3'600'000) % 24 == 3;
        batch.samples.push_back({t, gap ? std::nullopt : std::optional(values(t))});
        if (t % 60'000 == 0)
            batch.minutes.push_back(
                {t, gap,
                 gap ? std::nullopt
                     : std::optional(std::make_pair(values(t), values(t + 59'000)))});
    }
    store.write(batch, now);
    return path;
}

void BM_Trend7Days(benchmark::State& state) {
    static QTemporaryDir dir;
    const int64_t now = 1'800'000'000'000;
    const QString path = FilledRecord(dir.path(), now);
    QSqlDatabase db = records::OpenReader(path, "bench-reader");
    size_t points = 0;
    for (auto _ : state) {
        const auto series =
            records::TrendSeries(db, now - 7 * 86'400'000LL, now, {0, 3, 6, 9}, 1000);
        points = 0;
        for (const auto& line : series) points += line.size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
    // The record's size: two days at full rate plus 7 days of logged rows at one a minute.
    const double bytes =
        static_cast<double>(QFileInfo(path).size() + QFileInfo(path + "-wal").size());
    state.counters["MB_per_full_rate_day"] = bytes / 2 / 1e6;
    db.close();
}

// The trends window drawing 7 days of four values: query, thinning, series and painting.
void BM_TrendWindow7Days(benchmark::State& state) {
    static QTemporaryDir dir;
    const int64_t now = 1'800'000'000'000;
    FilledRecord(dir.path(), now);
    records::RecorderOptions options;
    options.folder = dir.path();
    records::Recorder recorder(options);
    records::TrendsWindow window(&recorder);
    window.resize(980, 600);
    window.setRangeChoice(5);
    window.setChannels({0, 3, 6, 9});
    for (auto _ : state) {
        window.showRange(now - 7 * 86'400'000LL, now);
        QPixmap picture = window.grab();
        benchmark::DoNotOptimize(picture);
    }
}

}  // namespace

BENCHMARK(BM_TrendWindow7Days)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PollTick)
    ->ArgsProduct({{kBuiltIn, kModbus}, {0, 1, 2}})
    ->ArgNames({"modbus", "recording"})
    ->Iterations(4000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_RecorderHooks)->Iterations(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Trend7Days)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    plc::RegisterModbusDrivers();
    char name[] = "/tmp/toravel-record-bench-XXXXXX";
    const std::string dir = ::mkdtemp(name);
    std::string error;
    if (!g_server.start({"--state", dir + "/plc.state"}, &error)) {
        std::fprintf(stderr, "cannot start toravel-plc: %s\n", error.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_server.stop(SIGTERM);
    std::filesystem::remove_all(dir);
    return 0;
}
