/*
 * Bridges window code and the session's worker. Each request method builds a Request, gives it a
 * rising id, keeps a self-deleting PlcReply under that id and hands the request to the
 * SessionWorker. The worker answers through three callbacks, which reach this object only as
 * queued calls posted through the shared Mailbox, so onStatus, onTick and onDone run on the
 * session's own thread. close() takes a new epoch from the worker, and status or tick posts tagged
 * with an older epoch are dropped. shutdown() cuts the mailbox first, then stops the worker and
 * discards unfinished replies.
 */
#include "plc/PlcSession.h"

#include <mutex>

namespace plc {

PlcReply::PlcReply(QObject* parent) : QObject(parent) {}

// The outcome is stored before finished is emitted so that slots can read it, and deleteLater
// keeps the reply alive until control returns to the event loop.
void PlcReply::finish(const Outcome& outcome) {
    outcome_ = outcome;
    emit finished();
    deleteLater();
}

// The session's thread reaches the window thread only through here: under the mutex it
// posts to the session object while that still exists.
struct PlcSession::Mailbox {
    std::mutex mutex;
    PlcSession* session = nullptr;

    // The lock is held across both the check and the post. Once shutdown has cleared session under
    // the same mutex, no new call is queued.
    template <typename F>
    void post(F f) {
        std::lock_guard lock(mutex);
        if (!session) return;
        PlcSession* to = session;
        // With to as the context object and a queued connection, the functor runs later on to's
        // thread, and Qt discards it if to is deleted first.
        QMetaObject::invokeMethod(
            to, [to, f = std::move(f)] { f(*to); }, Qt::QueuedConnection);
    }
};

PlcSession::PlcSession(SessionOptions options, QObject* parent)
    : QObject(parent), mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->session = this;
    // The callbacks capture the shared mailbox, not this. A callback arriving after the session is
    // gone still finds a live mailbox, whose session is null.
    std::shared_ptr<Mailbox> box = mailbox_;
    SessionSink sink;
    // Each callback copies its arguments into the queued functor, because the functor runs after
    // the callback has returned.
    sink.status = [box](uint64_t epoch, const SessionStatus& s) {
        box->post([epoch, s](PlcSession& session) { session.onStatus(epoch, s); });
    };
    sink.tick = [box](uint64_t epoch, TickPtr t) {
        box->post([epoch, t](PlcSession& session) { session.onTick(epoch, t); });
    };
    sink.done = [box](uint64_t id, const Request& r, const Outcome& o) {
        box->post([id, r, o](PlcSession& session) { session.onDone(id, r, o); });
    };
    worker_ = std::make_unique<SessionWorker>(options, std::move(sink));
}

PlcSession::~PlcSession() {
    shutdown();
}

// Replies still waiting are deleted without emitting finished. The status is reset without
// emitting statusChanged.
void PlcSession::shutdown() {
    {
        std::lock_guard lock(mailbox_->mutex);
        mailbox_->session = nullptr;
    }
    if (worker_) worker_->shutdown();
    for (auto& [id, reply] : replies_) reply->deleteLater();
    replies_.clear();
    status_ = SessionStatus{};
    status_.cause = StatusCause::ShutDown;
}

void PlcSession::setSetup(const LinkSetup& setup) {
    setup_ = setup;
    worker_->setSetup(setup);
}

// A counter rather than a flag, so overlapping windows work: two windows made give 2, and when one
// goes the count is 1 and the worker still hears true. Only at 0 does it hear false.
void PlcSession::setSimulationWindow(bool present) {
    simulationWindows_ += present ? 1 : -1;
    worker_->setSimulationWindow(simulationWindows_ > 0);
}

PlcReply* PlcSession::submit(Request request) {
    const uint64_t id = nextId_++;
    auto* reply = new PlcReply(this);
    replies_[id] = reply;
    worker_->submit(id, std::move(request));
    return reply;
}

PlcReply* PlcSession::open() {
    // Shows Connecting at once when not yet online. When already online the status is left as it
    // is, and the Open request is queued anyway.
    if (!isOnline()) {
        status_ = SessionStatus{};
        status_.state = LinkState::Connecting;
        status_.cause = StatusCause::Connecting;
        emit statusChanged(status_);
    }
    Request r;
    r.kind = RequestKind::Open;
    return submit(std::move(r));
}

PlcReply* PlcSession::close() {
    const uint64_t id = nextId_++;
    Request r;
    r.kind = RequestKind::Close;
    auto* reply = new PlcReply(this);
    replies_[id] = reply;
    // The epoch the worker returns makes any later status or tick post from the old connection
    // fail the epoch check. Done posts are not filtered by epoch, so earlier replies still finish.
    epoch_ = worker_->cancelConnection(id, std::move(r));
    status_ = SessionStatus{};
    status_.state = LinkState::Closed;
    status_.cause = StatusCause::Closed;
    emit statusChanged(status_);
    return reply;
}

PlcReply* PlcSession::read(const skid::Block& block) {
    Request r;
    r.kind =
        block.media == LINK_MEDIA_REGISTER ? RequestKind::ReadRegisters : RequestKind::ReadFlags;
    r.block = block;
    return submit(std::move(r));
}

PlcReply* PlcSession::writeRegisters(const skid::Block& block, std::vector<int32_t> values) {
    Request r;
    r.kind = RequestKind::WriteRegisters;
    r.block = block;
    r.registers = std::move(values);
    return submit(std::move(r));
}

PlcReply* PlcSession::writeFlag(int32_t address, bool set, std::string origin) {
    Request r;
    r.kind = RequestKind::WriteFlag;
    r.block = {LINK_MEDIA_FLAG, address, 1};
    r.flags = set ? "1" : "0";
    r.origin = std::move(origin);
    return submit(std::move(r));
}

PlcReply* PlcSession::toggleFlag(int32_t address, std::string origin) {
    Request r;
    r.kind = RequestKind::ToggleFlag;
    r.block = {LINK_MEDIA_FLAG, address, 1};
    r.origin = std::move(origin);
    return submit(std::move(r));
}

PlcReply* PlcSession::setSimulation(bool on) {
    Request r;
    r.kind = RequestKind::SetSimulation;
    r.block = skid::blocks::SimulationMode;
    r.flags = on ? "1" : "0";
    return submit(std::move(r));
}

namespace {
// The argument carries the restart mode or the clear media and is passed on unchecked.
Request Command(RequestKind kind, int32_t argument = 0) {
    Request r;
    r.kind = kind;
    r.argument = argument;
    return r;
}
}  // namespace

PlcReply* PlcSession::run() {
    return submit(Command(RequestKind::Run));
}
PlcReply* PlcSession::stop() {
    return submit(Command(RequestKind::Stop));
}
PlcReply* PlcSession::restart(int32_t mode) {
    return submit(Command(RequestKind::Restart, mode));
}
PlcReply* PlcSession::clear(int32_t media) {
    return submit(Command(RequestKind::Clear, media));
}
PlcReply* PlcSession::readClock() {
    return submit(Command(RequestKind::ReadClock));
}
PlcReply* PlcSession::writeClock(const LinkClock& clock) {
    Request r = Command(RequestKind::WriteClock);
    r.clock = clock;
    return submit(std::move(r));
}
PlcReply* PlcSession::tickNow() {
    return submit(Command(RequestKind::Tick));
}
PlcReply* PlcSession::sync() {
    return submit(Command(RequestKind::Sync));
}

void PlcSession::onStatus(uint64_t epoch, const SessionStatus& status) {
    if (epoch != epoch_) return;  // from before an Off-line
    status_ = status;
    emit statusChanged(status_);
}

void PlcSession::onTick(uint64_t epoch, const TickPtr& tick) {
    if (epoch != epoch_) return;
    emit tickReady(tick);
}

// The entry is erased before finish, which schedules the reply's deletion, so the map never holds
// a deleted reply. An id missing from the map still emits requestFinished but finishes no reply.
void PlcSession::onDone(uint64_t id, const Request& request, const Outcome& outcome) {
    const auto it = replies_.find(id);
    PlcReply* reply = it == replies_.end() ? nullptr : it->second;
    if (it != replies_.end()) replies_.erase(it);
    emit requestFinished(request, outcome);
    if (reply) reply->finish(outcome);
}

}  // namespace plc
