// The PLC session's own thread: it owns the channel (setup, handle, state, reconnect
// attempts) and is the only place that calls the PLC library. It ticks by its own clock,
// carries out requests in the order they came (between the reads of a tick, so a slow PLC
// delays a write by one read, not by a whole tick), and reports through a sink that is
// called on its thread. No Qt: the window side wraps it (PlcSession).
#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "plc/LinkTypes.h"
#include "plc/SessionRequest.h"
#include "plc/SessionTypes.h"

namespace plc {

struct SessionOptions {
    // The session ticks by itself once a second; tests tick by hand (RequestKind::Tick).
    bool autoTick = true;
    int tickMs = 1000;
    // Time between two reconnect attempts.
    int reconnectDelayMs = 2000;
    // How long closing the station waits for a PLC call under way before it leaves the
    // call to finish on its own.
    int shutdownWaitMs = 300;
};

// What the session reports, each with the epoch it belongs to: an Off-line command starts a
// new epoch, and reports of an earlier one are stale.
struct SessionSink {
    std::function<void(uint64_t epoch, TickPtr tick)> tick;
    std::function<void(uint64_t epoch, const SessionStatus& status)> status;
    std::function<void(uint64_t id, const Request& request, const Outcome& outcome)> done;
};

class SessionWorker {
  public:
    SessionWorker(SessionOptions options, SessionSink sink);
    // Shuts down if that has not happened yet.
    ~SessionWorker();
    SessionWorker(const SessionWorker&) = delete;
    SessionWorker& operator=(const SessionWorker&) = delete;

    // The setup the next connection uses (On-line and the session's own reconnects).
    void setSetup(const LinkSetup& setup);
    // The simulation window's blocks are read with every tick while it exists.
    void setSimulationWindow(bool present);

    // Queues a request; its outcome comes back through the sink's done, with the same id.
    void submit(uint64_t id, Request request);
    // Off-line: a new epoch begins, the close jumps the queue, and a connection attempt or
    // tick under way is dropped as soon as its call returns. Returns the new epoch.
    uint64_t cancelConnection(uint64_t id, Request close);

    // Closes the channel and ends the thread. Waits at most the options' shutdown time for a
    // PLC call under way; true when the thread has ended within it.
    bool shutdown();

  private:
    struct Core;
    std::shared_ptr<Core> core_;
    std::unique_ptr<std::thread> runner_;
};

}  // namespace plc
