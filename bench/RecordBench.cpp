// Cost of the station's record: poll ticks of the main window with and without recording,
// interleaved at random, against the built-in skid and against toravel-plc over Modbus TCP; reading
// and thinning 7 days of trend data; the record's size after a simulated day; and how long
// the window thread is held up while the trends draw a week of a flaky link, switch range,
// export a year, and while the journal searches ten years.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QLineSeries>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QValueAxis>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench/Interleaved.h"
#include "bench/StationBench.h"
#include "monitor/Hoofd.h"
#include "monitor/ProcessPicture.h"
#include "plc/ChannelSetup.h"
#include "plc/PlcSession.h"
#include "plc/TickPlan.h"
#include "plc/modbus/ModbusLink.h"
#include "records/DataFolder.h"
#include "records/JournalModel.h"
#include "records/JournalWindow.h"
#include "records/Queries.h"
#include "records/Recorder.h"
#include "records/Store.h"
#include "records/TrendChannels.h"
#include "records/TrendsWindow.h"
#include "softplc/server/ServerProcess.h"

namespace {

softplc::server::ServerProcess g_server;

enum Driver { kBuiltIn = 0, kModbus = 1 };

// Median and quartiles of a set of tick times.
struct Spread {
    double q1 = 0, median = 0, q3 = 0;
};

Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    auto at = [&](double q) {
        return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
    };
    return {at(0.25), at(0.5), at(0.75)};
}

// Carries out a request and waits, in the window thread's event loop, until its outcome
// and every report before it have been taken in.
void Await(plc::PlcReply* reply) {
    bool done = false;
    QObject::connect(reply, &plc::PlcReply::finished, [&done] { done = true; });
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A poll tick with and without recording, against one driver (state.range(0)): the session
// reads on its thread, the main window shows the tick and, when recorded, the recorder
// takes it; a tick is timed from the request to the moment both are done. One station on
// one connection; each tick is chosen at random to be recorded or not, so both kinds meet
// the same PLC, the same caches and the same load of the machine, and a slow spell of the
// machine falls on both alike. After every tick, recorded or not, the writer commits a
// tick's rows and the picture is repainted as on screen, so the next tick finds the machine
// in the same state whichever kind it is. Counters: the medians and quartiles of both kinds
// in microseconds, their trimmed means (the middle 80 %), the recording's extra cost in per
// cent of the tick without it (from the trimmed means), and a 95 % interval of that figure
// (bootstrap over the ticks).
void BM_PollTickRecorded(benchmark::State& state) {
    plc::SessionOptions manual;
    manual.autoTick = false;
    plc::PlcSession session(manual);
    auto form = std::make_unique<THoofdForm>(session);
    LinkSetup setup{};
    if (state.range(0) == kModbus) setup = plc::TcpSetup("127.0.0.1", g_server.port(), 1000);
    session.setSetup(setup);
    form->Online1Click();
    Await(session.sync());
    if (!session.isOnline()) {
        state.SkipWithError("connect failed");
        return;
    }
    QTemporaryDir dir;
    records::RecorderOptions options;
    options.folder = dir.path();
    records::Recorder recorder(options);
    recorder.skidNumber(6);
    bool recorded = true;
    QObject::connect(&session, &plc::PlcSession::tickReady, &recorder,
                     [&](const plc::TickPtr& tick) {
                         if (recorded) recorder.tick(*tick);
                     });
    Await(session.tickNow());  // the first tick also reads the simulation mode
    recorder.sync();

    const int ticks = static_cast<int>(state.range(1));
    std::vector<double> with, without;
    std::mt19937 random(20261212);
    const plc::Tick rows = [] {
        plc::Tick t;
        t.state = plc::LinkState::Open;
        t.picture = true;
        t.pictureBlocks = {{skid::blocks::Values, LINK_OK, std::vector<int32_t>(22), {}},
                           {skid::blocks::Status, LINK_OK, {}, "1000000000000000000000"}};
        return t;
    }();
    for (auto _ : state) {
        for (int i = 0; i < ticks; ++i) {
            recorded = (random() & 1) != 0;
            const auto start = std::chrono::steady_clock::now();
            Await(session.tickNow());
            const auto end = std::chrono::steady_clock::now();
            // The writer gets a tick's rows all the same.
            if (!recorded) recorder.tick(rows);
            recorder.sync();
            form->Panel1->grab();
            ::usleep(500);
            (recorded ? with : without)
                .push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    if (!recorder.statusText().isEmpty()) {
        state.SkipWithError(recorder.statusText().toStdString().c_str());
        return;
    }
    const Spread a = SpreadOf(without), b = SpreadOf(with);
    state.counters["without_us"] = a.median;
    state.counters["without_q1"] = a.q1;
    state.counters["without_q3"] = a.q3;
    state.counters["with_us"] = b.median;
    state.counters["with_q1"] = b.q1;
    state.counters["with_q3"] = b.q3;
    state.counters["without_mean"] = bench::TrimmedMean(without);
    state.counters["with_mean"] = bench::TrimmedMean(with);
    state.counters["extra_pct"] = bench::ExtraPercent(without, with);
    const auto [low, high] = bench::ExtraPercentInterval(without, with);
    state.counters["extra_pct_low"] = low;
    state.counters["extra_pct_high"] = high;
    form->Offline1Click();
    Await(session.sync());
}

// The recorder's own share of a tick: a whole tick as the session hands it over, its two
// blocks of interest handed to the writer.
void BM_RecorderTick(benchmark::State& state) {
    QTemporaryDir dir;
    records::RecorderOptions options;
    options.folder = dir.path();
    records::Recorder recorder(options);
    recorder.skidNumber(6);
    plc::Tick tick;
    tick.state = plc::LinkState::Open;
    tick.picture = true;
    for (const skid::Block& block : plc::PictureBlocks(false)) {
        plc::BlockRead read{block, LINK_OK, {}, {}};
        if (block.media == 'R')
            read.registers.assign(static_cast<size_t>(block.count), 0);
        else
            read.flags.assign(static_cast<size_t>(block.count), '0');
        tick.pictureBlocks.push_back(read);
    }
    tick.pictureBlocks.back().flags[0] = '1';
    for (auto _ : state) {
        ++tick.pictureBlocks.front().registers[0];
        recorder.tick(tick);
        state.PauseTiming();
        recorder.sync();
        state.ResumeTiming();
    }
}

// The record of a skid in folder, written once with the rows fill adds.
QString MadeRecord(const QString& folder, int skid, int64_t now,
                   void (*fill)(records::Batch&, int64_t)) {
    const QString path = records::RecordPath(folder, skid);
    if (QFileInfo::exists(path)) return path;
    records::Store store;
    store.open(path);
    records::Batch batch;
    fill(batch, now);
    store.write(batch, now);
    return path;
}

// A record with 48 hours at one row a second and 7 days of logged rows at one a minute,
// with a gap of an hour in each day.
void FillTwoDaysAndAWeek(records::Batch& batch, int64_t now) {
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
}

void BM_Trend7Days(benchmark::State& state) {
    static QTemporaryDir dir;
    const int64_t now = 1'800'000'000'000;
    const QString path = MadeRecord(dir.path(), 6, now, FillTwoDaysAndAWeek);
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

// A trends window on the record in `folder`, at its size on screen, shown or not.
struct TrendBench {
    TrendBench(const QString& folder, bool shown) : recorder(InFolder(folder)), window(&recorder) {
        window.resize(980, 600);
        if (shown) window.show();
    }
    static records::RecorderOptions InFolder(const QString& folder) {
        records::RecorderOptions options;
        options.folder = folder;
        return options;
    }
    records::Recorder recorder;
    records::TrendsWindow window;
};

// The trends window drawing 7 days of four values: query, thinning, series and painting.
void BM_TrendWindow7Days(benchmark::State& state) {
    static QTemporaryDir dir;
    const int64_t now = 1'800'000'000'000;
    MadeRecord(dir.path(), 6, now, FillTwoDaysAndAWeek);
    TrendBench bench(dir.path(), false);
    records::TrendsWindow& window = bench.window;
    window.setRangeChoice(5);
    window.setChannels({0, 3, 6, 9});
    for (auto _ : state) {
        window.showRange(now - 7 * 86'400'000LL, now);
        window.sync();  // read on the window's reading thread
        QPixmap picture = window.grab();
        benchmark::DoNotOptimize(picture);
    }
}

// A year of a busy skid's journal: 300 events a day (alarms raised and cleared, resets,
// commands), 109 500 in all.
void FillYearOfEvents(records::Batch& batch, int64_t now) {
    const int64_t start = now - 365 * 86'400'000LL;
    for (int i = 0; i < 365 * 300; ++i) {
        const int64_t t = start + i * (86'400'000LL / 300);
        const int flag = 106 + i % 16;
        switch (i % 5) {
            case 0:
                batch.events.push_back({t, records::EventKind::AlarmRaised,
                                        i % 80 == 0 ? "Emergency stop" : "Liquid leak",
                                        QString("F%1 raised").arg(flag)});
                break;
            case 1:
                batch.events.push_back({t, records::EventKind::AlarmCleared, "No liquid leak",
                                        QString("F%1 cleared").arg(flag)});
                break;
            case 2:
                batch.events.push_back({t, records::EventKind::AlarmReset, "Alarm reset",
                                        "F615 pulsed by the alarm light"});
                break;
            default:
                batch.events.push_back({t, records::EventKind::Command, "Run", "OK"});
        }
    }
}

// What the journal does when the operator changes its filter: count the matching events
// and load the first page. state.range(0): 0 every event, 1 the alarms, 2 a search for
// "emergency", 3 one day in the middle of the year.
void BM_JournalYearFilter(benchmark::State& state) {
    static QTemporaryDir dir;
    const int64_t now = 1'800'000'000'000;
    records::JournalModel model;
    model.setRecord(MadeRecord(dir.path(), 7, now, FillYearOfEvents));
    records::JournalFilter filter;
    if (state.range(0) == 1) filter.kinds = {records::EventKind::AlarmRaised};
    if (state.range(0) == 2) filter.search = "emergency";
    if (state.range(0) == 3) {
        filter.fromMs = now - 180 * 86'400'000LL;
        filter.toMs = now - 179 * 86'400'000LL;
    }
    for (auto _ : state) {
        model.setFilter(filter);
        model.sync();  // the query runs on the model's reading thread
    }
    state.counters["matching"] = model.matching();
}

// Scrolling down the journal of a year: a page of 500 events half a year back.
void BM_JournalYearDeepPage(benchmark::State& state) {
    static QTemporaryDir dir;
    const int64_t now = 1'800'000'000'000;
    QSqlDatabase db =
        records::OpenReader(MadeRecord(dir.path(), 7, now, FillYearOfEvents), "bench-journal");
    size_t rows = 0;
    for (auto _ : state) {
        rows = records::JournalPage(db, records::JournalFilter{}, 55'000, 500).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
    db.close();
}

// ---- The window thread held up --------------------------------------------------------
//
// An operation of a window is started and the window's event loop runs until it is done;
// the longest time between two turns of the loop (the start itself included) is how long
// the operator could not move, type or see anything change. The goal is 50 ms at most.

struct Gap {
    double longestMs = 0;  // the window thread held up
    double doneMs = 0;     // from the start until done
};

Gap WindowGap(const std::function<void()>& start, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    int64_t last = clock.nsecsElapsed();
    start();
    Gap gap;
    for (;;) {
        const int64_t now = clock.nsecsElapsed();
        gap.longestMs = std::max(gap.longestMs, static_cast<double>(now - last) / 1e6);
        last = now;
        if (done()) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    gap.doneMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    return gap;
}

// A week of a flaky link: every 5 minutes one tick's read failed (a gap row), 48 hours at
// one row a second, the minute rows flagged, 7 days of logged rows at one a minute.
void FillFlakyWeek(records::Batch& batch, int64_t now) {
    auto values = [](int64_t t) {
        records::Values v{};
        for (int i = 0; i < records::kValueCount; ++i)
            v[static_cast<size_t>(i)] = static_cast<int32_t>(200 + (t / 1000 + 37 * i) % 300);
        return v;
    };
    for (int64_t t = now - 7 * 86'400'000LL; t < now; t += 60'000)
        batch.logged.push_back(
            {t, (t / 60'000) % 5 == 0 ? std::nullopt : std::optional(values(t))});
    for (int64_t t = now - 48 * 3'600'000LL; t < now; t += 1000) {
        const bool gap = (t / 1000) % 300 == 0;
        batch.samples.push_back({t, gap ? std::nullopt : std::optional(values(t))});
        if (t % 60'000 == 0)
            batch.minutes.push_back(
                {t, (t / 60'000) % 5 == 0, std::make_pair(values(t), values(t + 59'000))});
    }
}

// The week drawn as the window drew it before: one chart series per piece between gaps.
double DrawPerPieceSeries(QChartView& view,
                          const std::vector<std::vector<records::TrendPoint>>& lines, int64_t from,
                          int64_t to) {
    QElapsedTimer clock;
    clock.start();
    QChart* chart = view.chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    auto* x = new QDateTimeAxis(chart);
    auto* y = new QValueAxis(chart);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (const auto& line : lines)
        for (const auto& piece : records::TrendPieces(line, 10)) {
            auto* series = new QLineSeries(chart);
            series->replace(QList<QPointF>(piece.begin(), piece.end()));
            chart->addSeries(series);
            series->attachAxis(x);
            series->attachAxis(y);
        }
    y->setRange(0, 60);
    x->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
    QPixmap picture = view.grab();
    benchmark::DoNotOptimize(picture);
    QCoreApplication::processEvents();  // the scene's own follow-up work
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    // Gone before the window is measured again: its scene's work does not fall into that.
    chart->removeAllSeries();
    QCoreApplication::processEvents();
    return ms;
}

// The trends window drawing a week of a flaky link, four pens, from the range chosen to
// the picture on screen; beside it, interleaved, the same lines drawn as one series per
// piece (as the window drew them before).
void BM_TrendFlakyWeek(benchmark::State& state) {
    static QTemporaryDir dir;
    const int64_t now = QDateTime::currentMSecsSinceEpoch() / 60'000 * 60'000;
    MadeRecord(dir.path(), 6, now, FillFlakyWeek);
    TrendBench bench(dir.path(), true);
    records::TrendsWindow& window = bench.window;
    window.setRangeChoice(5);
    window.setChannels({0, 3, 6, 9});
    window.sync();
    QChartView before(new QChart);
    before.resize(680, 520);
    std::vector<double> drawn, gaps, perPiece;
    size_t pieces = 0;
    for (auto _ : state) {
        bool done = false;
        auto once = QObject::connect(&window, &records::TrendsWindow::drawn, [&] { done = true; });
        const Gap gap =
            WindowGap([&] { window.showRange(now - 7 * 86'400'000LL, now); }, [&] { return done; });
        QObject::disconnect(once);
        QPixmap picture = window.grab();  // what the operator sees, painted
        benchmark::DoNotOptimize(picture);
        drawn.push_back(gap.doneMs);
        gaps.push_back(gap.longestMs);
        perPiece.push_back(DrawPerPieceSeries(before, window.lines(), now - 7 * 86'400'000LL, now));
        pieces = 0;
        for (const auto& line : window.lines()) pieces += records::TrendPieces(line, 10).size();
    }
    state.counters["drawn_ms"] = bench::Median(drawn);
    state.counters["window_gap_ms"] = bench::Median(gaps);
    state.counters["per_piece_series_ms"] = bench::Median(perPiece);
    state.counters["pieces"] = static_cast<double>(pieces);
}

// Switching the same week back to 10 minutes: how long the window is held up.
void BM_TrendRangeSwitch(benchmark::State& state) {
    static QTemporaryDir dir;
    const int64_t now = QDateTime::currentMSecsSinceEpoch() / 60'000 * 60'000;
    MadeRecord(dir.path(), 6, now, FillFlakyWeek);
    TrendBench bench(dir.path(), true);
    records::TrendsWindow& window = bench.window;
    window.setChannels({0, 3, 6, 9});
    std::vector<double> gaps, drawn;
    for (auto _ : state) {
        state.PauseTiming();
        window.setRangeChoice(4);  // 7 days
        window.sync();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        bool done = false;
        auto once = QObject::connect(&window, &records::TrendsWindow::drawn, [&] { done = true; });
        const Gap gap = WindowGap([&] { window.setRangeChoice(0); }, [&] { return done; });
        QObject::disconnect(once);
        gaps.push_back(gap.longestMs);
        drawn.push_back(gap.doneMs);
    }
    state.counters["window_gap_ms"] = bench::Median(gaps);
    state.counters["drawn_ms"] = bench::Median(drawn);
}

// A year of logged rows at one a minute (525 600), for the export.
void FillYearLogged(records::Batch& batch, int64_t now) {
    for (int64_t t = now - 365 * 86'400'000LL; t < now; t += 60'000) {
        records::Values v{};
        for (int i = 0; i < records::kValueCount; ++i)
            v[static_cast<size_t>(i)] = static_cast<int32_t>((t / 60'000 + i) % 500);
        batch.logged.push_back({t, v});
    }
}

// Exporting a year of the trend as CSV: the window held up, and the time to the file.
void BM_TrendYearCsvExport(benchmark::State& state) {
    static QTemporaryDir dir;
    const int64_t now = QDateTime::currentMSecsSinceEpoch() / 60'000 * 60'000;
    MadeRecord(dir.path(), 6, now, FillYearLogged);
    TrendBench bench(dir.path(), true);
    records::TrendsWindow& window = bench.window;
    window.setRangeChoice(5);
    window.setChannels({0, 3, 6, 9});
    window.showRange(now - 365 * 86'400'000LL, now);
    window.sync();
    std::vector<double> gaps, written;
    for (auto _ : state) {
        bool done = false;
        auto once = QObject::connect(&window, &records::TrendsWindow::exportFinished,
                                     [&](bool, const QString&) { done = true; });
        const Gap gap = WindowGap(
            [&] { window.startExport(dir.filePath("year.csv"), false); },  // the button's way
            [&] { return done; });
        QObject::disconnect(once);
        gaps.push_back(gap.longestMs);
        written.push_back(gap.doneMs);
    }
    state.counters["window_gap_ms"] = bench::Median(gaps);
    state.counters["written_ms"] = bench::Median(written);
    state.counters["MB"] = static_cast<double>(QFileInfo(dir.filePath("year.csv")).size()) / 1e6;
}

// Ten years of a busy skid's journal (300 events a day, 1 095 000 events): one keystroke
// in the search box, the window held up and the time until the matching events show.
void FillTenYearsOfEvents(records::Batch& batch, int64_t now) {
    for (int year = 0; year < 10; ++year) {
        records::Batch one;
        FillYearOfEvents(one, now - year * 365 * 86'400'000LL);
        batch.append(std::move(one));
    }
}

void BM_JournalSearchKeystroke(benchmark::State& state) {
    static QTemporaryDir dir;
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    MadeRecord(dir.path(), 7, now, FillTenYearsOfEvents);
    records::RecorderOptions options;
    options.folder = dir.path();
    records::Recorder recorder(options);
    records::JournalWindow journal(&recorder);
    journal.resize(860, 520);
    journal.show();
    journal.model()->sync();
    auto* search = journal.findChild<QLineEdit*>();
    const QString words[] = {"e", "em", "eme", "emer", "emerg"};
    std::vector<double> gaps, shown;
    int i = 0;
    for (auto _ : state) {
        const QString text = words[i++ % 5];
        search->clear();
        journal.model()->sync();
        QCoreApplication::processEvents();
        bool done = false;
        auto once = QObject::connect(journal.model(), &records::JournalModel::firstPageShown,
                                     [&] { done = true; });
        const Gap gap = WindowGap([&] { search->setText(text); }, [&] { return done; });
        QObject::disconnect(once);
        gaps.push_back(gap.longestMs);
        shown.push_back(gap.doneMs);
    }
    state.counters["window_gap_ms"] = bench::Median(gaps);
    state.counters["shown_ms"] = bench::Median(shown);
    state.counters["events"] = journal.model()->matching();
}

}  // namespace

BENCHMARK(BM_TrendFlakyWeek)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrendRangeSwitch)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrendYearCsvExport)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JournalSearchKeystroke)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrendWindow7Days)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PollTickRecorded)
    ->ArgsProduct({{kBuiltIn, kModbus}, {8000}})
    ->ArgNames({"modbus", "ticks"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_RecorderTick)->Iterations(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Trend7Days)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JournalYearFilter)
    ->DenseRange(0, 3)
    ->ArgName("filter")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_JournalYearDeepPage)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return bench::RunStationBenchmarks(argc, argv, g_server);
}
