#include "plc/SessionWorker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "plc/ChannelSetup.h"
#include "plc/Link.h"
#include "plc/TickPlan.h"

namespace plc {

namespace {

using Clock = std::chrono::steady_clock;

int64_t NowUtcMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string Name(LinkResult (*get)(const LinkSetup*, char*, int32_t), const LinkSetup& setup) {
    char buffer[32] = {};
    get(&setup, buffer, sizeof buffer);
    return buffer;
}

struct Queued {
    uint64_t id = 0;
    Request request;
};

// Whether the channel behind handle is still open; one found closed is forgotten by the
// library, which keeps only why it closed.
bool StillOpen(LinkHandle handle) {
    LinkSetup probe{};
    return LinkOpenState(handle, &probe) == LINK_OK && probe.IsOpen != 0;
}

// Why a channel closed: the library's reason, else the failed call's result.
LinkResult WhyClosed(LinkHandle handle, LinkResult callResult) {
    const LinkResult reason = LinkCloseReason(handle);
    if (reason != LINK_OK) return reason;
    return callResult != LINK_OK ? callResult : LINK_ERR_LINK_LOST;
}

}  // namespace

struct SessionWorker::Core {
    Core(SessionOptions o, SessionSink s) : options(o), sink(std::move(s)) {}

    const SessionOptions options;
    const SessionSink sink;

    // Shared with the window thread, under the mutex.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable ended;
    std::deque<Queued> queue;
    std::atomic<bool> stopping{false};
    bool finished = false;
    // Shut-down stopped waiting for this thread: the station is going, and another session
    // may own the library by the time it finishes.
    bool abandoned = false;
    bool simulationWindow = false;
    LinkSetup nextSetup{};
    std::atomic<uint64_t> epoch{0};

    // The session thread's own.
    LinkSetup setup{};
    LinkHandle handle = 0;
    LinkState state = LinkState::Closed;
    uint64_t connection = 0;
    uint64_t connections = 0;
    bool firstTick = false;
    std::optional<bool> simulationMode;
    int pictureEvery = 1;
    uint64_t ticksSinceOpen = 0;
    uint64_t tickNumber = 0;
    int attempt = 0;
    Clock::time_point nextTick{};
    Clock::time_point nextAttempt{};

    void run();
    void serve(const Queued& queued);
    // Serves what came in while a tick reads; false when the tick has to end (Off-line,
    // shut-down, or the channel closed).
    bool serveBetweenReads(uint64_t tickConnection);
    void tick(bool forced);
    void openChannel(Outcome& outcome);
    void closeChannel(Outcome& outcome);
    void reconnect();
    void shutdownChannel();

    bool open() const { return state == LinkState::Open; }
    SessionStatus status(StatusCause cause, LinkResult result = LINK_OK) const;
    void publish(const SessionStatus& status) const {
        if (sink.status) sink.status(epoch.load(), status);
    }
    // The channel has just opened (by the operator or by a reconnect).
    void adopt();
    // Runs one library call on the open channel; a call that finds the channel closed
    // makes the loss known once, here.
    template <typename Call>
    LinkResult call(Call c);
    void lost(LinkResult result);
    BlockRead read(const skid::Block& block);
    LinkResult writeFlag(int32_t address, char value);
    void startReconnecting(bool first);
};

SessionStatus SessionWorker::Core::status(StatusCause cause, LinkResult result) const {
    SessionStatus s;
    s.state = state;
    s.cause = cause;
    s.connection = open() ? connection : 0;
    s.result = result;
    s.attempt = attempt;
    s.portName = Name(LinkPortName, setup);
    s.baudRateName = Name(LinkBaudRateName, setup);
    s.poll5Seconds = setup.Poll5Seconds != 0;
    return s;
}

template <typename Call>
LinkResult SessionWorker::Core::call(Call c) {
    if (!open()) return LINK_ERR_NOT_OPEN;
    const LinkResult result = c(handle);
    if (!StillOpen(handle)) lost(result);
    return result;
}

void SessionWorker::Core::lost(LinkResult result) {
    const LinkResult reason = WhyClosed(handle, result);
    LinkDisconnect(handle, 0, nullptr);
    handle = 0;
    state = LinkState::Lost;
    if (AutoReconnectOn(setup)) startReconnecting(true);
    publish(status(StatusCause::Lost, reason));
}

BlockRead SessionWorker::Core::read(const skid::Block& block) {
    BlockRead r;
    r.block = block;
    if (block.media == LINK_MEDIA_REGISTER) {
        std::vector<int32_t> values(static_cast<size_t>(block.count));
        r.result = call([&](LinkHandle h) {
            return LinkReadRegisters(h, block.media, block.first, block.count, values.data());
        });
        if (r.ok()) r.registers = std::move(values);
    } else {
        std::string chars(static_cast<size_t>(block.count) + 1, '\0');
        r.result = call([&](LinkHandle h) {
            return LinkReadFlags(h, block.media, block.first, block.count, chars.data());
        });
        if (r.ok()) r.flags = chars.substr(0, static_cast<size_t>(block.count));
    }
    return r;
}

LinkResult SessionWorker::Core::writeFlag(int32_t address, char value) {
    const char text[2] = {value, '\0'};
    return call([&](LinkHandle h) { return LinkWriteFlag(h, LINK_MEDIA_FLAG, address, 1, text); });
}

void SessionWorker::Core::adopt() {
    state = LinkState::Open;
    connection = ++connections;
    firstTick = true;
    simulationMode.reset();
    ticksSinceOpen = 0;
    pictureEvery = setup.Poll5Seconds != 0 ? 5 : 1;
}

void SessionWorker::Core::openChannel(Outcome& outcome) {
    {
        std::lock_guard lock(mutex);
        if (!open()) setup = nextSetup;
    }
    if (!open()) {
        const uint64_t epochAtStart = epoch.load();
        state = LinkState::Connecting;
        const LinkResult result = LinkConnect(&handle, &setup, 0, nullptr);
        outcome.result = result;
        if (epoch.load() != epochAtStart) {
            // Off-line came while the PLC was being reached: this connection is not used.
            if (result == LINK_OK) LinkDisconnect(handle, 0, nullptr);
            handle = 0;
            state = LinkState::Closed;
            return;
        }
        if (result != LINK_OK) {
            handle = 0;
            state = LinkState::Closed;
            if (AutoReconnectOn(setup)) startReconnecting(true);
            outcome.status = status(StatusCause::OpenFailed, result);
            publish(outcome.status);
            return;
        }
        adopt();
    }
    // The skid number, also when the channel was open already (the menus may not have
    // shown it).
    const BlockRead skid = read(skid::blocks::SkidNumber);
    outcome.connection = open() ? connection : 0;
    if (!open()) {
        // The PLC went away during the first read: the loss has been made known.
        outcome.status = status(StatusCause::Lost, skid.result);
        return;
    }
    outcome.status = status(StatusCause::Opened, skid.result);
    if (skid.ok()) outcome.status.skidNumber = skid.registers.front();
    publish(outcome.status);
}

void SessionWorker::Core::startReconnecting(bool first) {
    state = LinkState::Reconnecting;
    if (first) attempt = 0;
    nextAttempt = Clock::now() + std::chrono::milliseconds(options.reconnectDelayMs);
}

void SessionWorker::Core::closeChannel(Outcome& outcome) {
    outcome.result = LINK_OK;
    if (handle != 0) outcome.result = LinkDisconnect(handle, 0, nullptr);
    handle = 0;
    state = LinkState::Closed;
    attempt = 0;
}

void SessionWorker::Core::reconnect() {
    const uint64_t epochAtStart = epoch.load();
    ++attempt;
    publish(status(StatusCause::Reconnecting));
    LinkResult result = LinkConnect(&handle, &setup, 0, nullptr);
    std::optional<int32_t> skid;
    if (result == LINK_OK) {
        // The first read is the sign of life: a PLC that accepts the connection but does
        // not answer is not taken as back. One that answers with an exception is there.
        int32_t value = 0;
        const LinkResult read = LinkReadRegisters(handle, skid::blocks::SkidNumber.media,
                                                  skid::blocks::SkidNumber.first, 1, &value);
        if (!StillOpen(handle)) {
            result = WhyClosed(handle, read);
            LinkDisconnect(handle, 0, nullptr);
            handle = 0;
        } else if (read == LINK_OK) {
            skid = value;
        }
    } else {
        handle = 0;
    }
    if (epoch.load() != epochAtStart || stopping) {
        if (result == LINK_OK) LinkDisconnect(handle, 0, nullptr);
        handle = 0;
        return;
    }
    if (result != LINK_OK) {
        startReconnecting(false);
        publish(status(StatusCause::ReconnectFailed, result));
        return;
    }
    adopt();
    SessionStatus s = status(StatusCause::Reconnected);
    s.skidNumber = skid;
    publish(s);
}

void SessionWorker::Core::tick(bool forced) {
    const uint64_t epochAtStart = epoch.load();
    bool withSimulationWindow = false;
    {
        std::lock_guard lock(mutex);
        withSimulationWindow = simulationWindow;
    }
    auto out = std::make_shared<Tick>();
    Tick& t = *out;
    t.number = ++tickNumber;
    t.utcMs = NowUtcMs();
    if (!open()) {
        // Off-line ticks read nothing; the picture shows its off-line look.
        t.state = state;
        t.picture = true;
        if (sink.tick) sink.tick(epochAtStart, out);
        return;
    }
    t.picture = forced || ticksSinceOpen % static_cast<uint64_t>(pictureEvery) == 0;
    ++ticksSinceOpen;
    if (!t.picture && !withSimulationWindow) return;
    const uint64_t tickConnection = connection;
    t.connection = connection;
    t.firstOfConnection = firstTick;
    if (firstTick) {
        firstTick = false;
        t.simulationModeRead = read(skid::blocks::SimulationMode);
        // A mode that cannot be read is taken as off: the bars follow the level switches.
        simulationMode = t.simulationModeRead->ok() && t.simulationModeRead->flags[0] == '1';
        if (open()) t.settingsRead = read(skid::blocks::Settings);
    }
    t.simulationMode = simulationMode;
    auto readAll = [&](const std::vector<skid::Block>& blocks, std::vector<BlockRead>& into) {
        for (const skid::Block& block : blocks) {
            if (!serveBetweenReads(tickConnection)) return false;
            into.push_back(read(block));
            // F630..F637 of the simulation window follow only a good read of F610..F617.
            if (!into.back().ok() && SameBlock(block, skid::blocks::Card1)) break;
        }
        return open();
    };
    bool going = true;
    if (t.picture) going = readAll(PictureBlocks(simulationMode.value_or(false)), t.pictureBlocks);
    if (going && withSimulationWindow)
        going = readAll(SimulationWindowBlocks(), t.simulationBlocks);
    if (going && t.picture && serveBetweenReads(tickConnection)) {
        int32_t running = 1;
        const LinkResult result = call([&](LinkHandle h) { return LinkRunState(h, &running); });
        if (result == LINK_OK) t.running = running != 0;
    }
    if (epoch.load() != epochAtStart || stopping) return;
    if (connection != tickConnection) return;  // closed and opened again under the tick
    t.state = state;
    if (!open()) {
        t.linkLost = true;
        for (const auto* blocks : {&t.pictureBlocks, &t.simulationBlocks})
            for (const BlockRead& r : *blocks)
                if (!r.ok()) t.lostReason = r.result;
    }
    if (sink.tick) sink.tick(epochAtStart, out);
}

bool SessionWorker::Core::serveBetweenReads(uint64_t tickConnection) {
    std::unique_lock lock(mutex);
    while (!stopping && !queue.empty() && queue.front().request.kind != RequestKind::Tick) {
        Queued next = std::move(queue.front());
        queue.pop_front();
        lock.unlock();
        serve(next);
        lock.lock();
    }
    return !stopping && open() && connection == tickConnection;
}

void SessionWorker::Core::serve(const Queued& queued) {
    const Request& request = queued.request;
    Outcome outcome;
    outcome.utcMs = NowUtcMs();
    outcome.connection = open() ? connection : 0;
    switch (request.kind) {
        case RequestKind::Open:
            openChannel(outcome);
            break;
        case RequestKind::Close:
            closeChannel(outcome);
            break;
        case RequestKind::ReadRegisters:
        case RequestKind::ReadFlags: {
            BlockRead r = read(request.block);
            outcome.result = r.result;
            outcome.registers = std::move(r.registers);
            outcome.flags = std::move(r.flags);
            break;
        }
        case RequestKind::WriteRegisters:
            outcome.result = call([&](LinkHandle h) {
                if (request.registers.size() != static_cast<size_t>(request.block.count))
                    return static_cast<LinkResult>(LINK_ERR_BAD_ARGUMENT);
                return LinkWriteRegisters(h, request.block.media, request.block.first,
                                          request.block.count, request.registers.data());
            });
            break;
        case RequestKind::WriteFlag:
            outcome.result = request.flags.size() == 1
                                 ? writeFlag(request.block.first, request.flags[0])
                                 : LINK_ERR_BAD_ARGUMENT;
            outcome.flags = request.flags;
            break;
        case RequestKind::ToggleFlag: {
            // Read the one flag; only a good read is followed by the write of its opposite.
            const BlockRead r = read({LINK_MEDIA_FLAG, request.block.first, 1});
            outcome.result = r.result;
            if (!r.ok()) break;
            const char opposite = r.flags[0] == '1' ? '0' : '1';
            outcome.flags = std::string(1, opposite);
            outcome.result = writeFlag(request.block.first, opposite);
            break;
        }
        case RequestKind::SetSimulation: {
            const bool on = request.flags == "1";
            outcome.result = writeFlag(skid::blocks::SimulationMode.first, on ? '1' : '0');
            // The mode shown is the one the PLC holds, read back, not the one asked for.
            const BlockRead back = read(skid::blocks::SimulationMode);
            simulationMode = back.ok() && back.flags[0] == '1';
            if (back.ok()) outcome.simulationMode = simulationMode;
            outcome.flags = back.flags;
            break;
        }
        case RequestKind::Run:
            outcome.result = call([](LinkHandle h) { return LinkRun(h, 0); });
            break;
        case RequestKind::Stop:
            outcome.result = call([](LinkHandle h) { return LinkStop(h, 0); });
            break;
        case RequestKind::Restart:
            outcome.result =
                call([&](LinkHandle h) { return LinkRestart(h, 0, request.argument); });
            break;
        case RequestKind::Clear:
            outcome.result = call([&](LinkHandle h) { return LinkClear(h, request.argument); });
            break;
        case RequestKind::ReadClock:
            outcome.result = call([&](LinkHandle h) { return LinkReadClock(h, &outcome.clock); });
            break;
        case RequestKind::WriteClock:
            outcome.clock = request.clock;
            outcome.result = call([&](LinkHandle h) { return LinkWriteClock(h, &request.clock); });
            break;
        case RequestKind::Tick:
            tick(true);
            break;
        case RequestKind::Sync:
            break;
    }
    if (sink.done) sink.done(queued.id, request, outcome);
}

void SessionWorker::Core::run() {
    std::unique_lock lock(mutex);
    const auto tickEvery = std::chrono::milliseconds(options.tickMs);
    nextTick = Clock::now() + tickEvery;
    while (!stopping) {
        if (!queue.empty()) {
            Queued next = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            serve(next);
            lock.lock();
            continue;
        }
        const auto now = Clock::now();
        if (options.autoTick && now >= nextTick) {
            lock.unlock();
            tick(false);
            lock.lock();
            // A tick that took longer than the interval is not made up for: ticks are
            // skipped, never queued.
            nextTick += tickEvery;
            if (nextTick <= Clock::now()) nextTick = Clock::now() + tickEvery;
            continue;
        }
        if (state == LinkState::Reconnecting && now >= nextAttempt) {
            lock.unlock();
            reconnect();
            lock.lock();
            continue;
        }
        auto until = Clock::time_point::max();
        if (options.autoTick) until = nextTick;
        if (state == LinkState::Reconnecting) until = std::min(until, nextAttempt);
        if (until == Clock::time_point::max())
            wake.wait(lock);
        else
            wake.wait_until(lock, until);
    }
    lock.unlock();
    shutdownChannel();
    lock.lock();
    finished = true;
    ended.notify_all();
}

void SessionWorker::Core::shutdownChannel() {
    if (handle != 0) LinkDisconnect(handle, 0, nullptr);
    handle = 0;
    state = LinkState::Closed;
    {
        std::lock_guard lock(mutex);
        if (abandoned) return;  // the library is no longer this session's to shut down
    }
    LinkUnloadDriver(1);
    LinkExit();
}

// ---- The window thread's side ----------------------------------------------------------

SessionWorker::SessionWorker(SessionOptions options, SessionSink sink)
    : core_(std::make_shared<Core>(options, std::move(sink))) {
    // The thread holds the core too, so a thread let go at shut-down never outlives it.
    std::shared_ptr<Core> core = core_;
    runner_ = std::make_unique<std::thread>([core] { core->run(); });
}

SessionWorker::~SessionWorker() {
    shutdown();
}

void SessionWorker::setSetup(const LinkSetup& setup) {
    std::lock_guard lock(core_->mutex);
    core_->nextSetup = setup;
}

void SessionWorker::setSimulationWindow(bool present) {
    std::lock_guard lock(core_->mutex);
    core_->simulationWindow = present;
}

void SessionWorker::submit(uint64_t id, Request request) {
    std::lock_guard lock(core_->mutex);
    core_->queue.push_back({id, std::move(request)});
    core_->wake.notify_all();
}

uint64_t SessionWorker::cancelConnection(uint64_t id, Request close) {
    std::lock_guard lock(core_->mutex);
    const uint64_t epoch = ++core_->epoch;
    core_->queue.push_front({id, std::move(close)});
    core_->wake.notify_all();
    return epoch;
}

bool SessionWorker::shutdown() {
    if (!runner_) return true;
    bool ended = false;
    {
        std::unique_lock lock(core_->mutex);
        core_->stopping = true;
        ++core_->epoch;
        core_->wake.notify_all();
        ended =
            core_->ended.wait_for(lock, std::chrono::milliseconds(core_->options.shutdownWaitMs),
                                  [this] { return core_->finished; });
        if (!ended) core_->abandoned = true;
    }
    if (ended) {
        runner_->join();
    } else {
        // A PLC call is still waiting for its response timeout. The thread holds the core
        // and finishes on its own; the process does not wait for it.
        runner_->detach();
    }
    runner_.reset();
    return ended;
}

}  // namespace plc
