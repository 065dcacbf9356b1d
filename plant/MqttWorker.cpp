/*
 * Runs the edge node's MQTT client on one detached thread that owns a libmosquitto handle and an
 * EdgeNode. Station threads call post, which puts an item in a mutex-guarded inbox and may wake
 * the thread through an eventfd. The thread swaps the inbox out, feeds each item to the node and
 * publishes what the node returns, driving the socket itself with poll and the library's read,
 * write and misc steps, inside which the callbacks run on the same thread. stop sets the flag the
 * loop ends on, then clears the reports.
 */
#include "plant/MqttWorker.h"

#include <mosquitto.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDateTime>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

namespace plant {

namespace {

using Clock = std::chrono::steady_clock;

// How late the thread takes up a tick at most: a poll tick's reads and picture go first,
// its publishing comes after, when the station's threads are idle again.
constexpr int kTickPickupMs = 50;
// Ticks waiting that wake the thread at once all the same (ticks faster than the pick-up).
constexpr size_t kTickBacklog = 16;

int64_t NowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

void InitLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

std::string ErrorText(int rc) {
    if (rc == MOSQ_ERR_ERRNO) return std::string(std::strerror(errno));
    return mosquitto_strerror(rc);
}

}  // namespace

// Both the worker and its thread hold this through shared_ptr, so a thread that stop lets go still
// finds it.
struct MqttWorker::Shared {
    BrokerOptions broker;
    WorkerReports reports;
    EdgeNode node;

    std::mutex mutex;
    std::condition_variable ended;
    std::deque<Item> inbox;
    bool stopAsked = false;
    bool finished = false;
    // The thread polls this eventfd beside the socket; a write to it cuts the poll short.
    int wakeFd = -1;
    // The bdSeq of the last connection attempt, -1 before the first.
    std::atomic<int> attemptedBdSeq{-1};

    // Only the worker's thread touches what follows.
    mosquitto* mosq = nullptr;
    // Idle: no connection, waiting for nextAttempt; Connecting: connect sent, no CONNACK yet; Up:
    // CONNACK accepted and births published.
    enum class State { Idle, Connecting, Up } state = State::Idle;
    Clock::time_point nextAttempt{};
    Clock::time_point attemptStarted{};
    int failures = 0;
    // Messages published and not yet acknowledged; above maxUnwritten the node is held, and at
    // half of it released.
    size_t unwritten = 0;
    // The message id of goodbye's NDEATH, so its acknowledgement can end goodbye's wait.
    int goodbyeMid = -1;
    bool goodbyeWritten = false;
    // The last state reported, so say skips a state that has not changed.
    std::string lastState;
    std::mt19937 random{std::random_device{}()};

    // Held while a report is made, so that stop() can take the reports away from a thread
    // it lets go.
    std::mutex reportMutex;

    Shared(BrokerOptions b, EdgeNodeOptions n, WorkerReports r)
        : broker(std::move(b)), reports(std::move(r)), node(std::move(n)) {}
    ~Shared() {
        if (wakeFd >= 0) ::close(wakeFd);
    }

    void run();
    bool setUp();
    void attempt();
    void lost(const std::string& reason);
    void publish(const std::vector<Message>& messages);
    void publishOne(const Message& m);
    void handle(Item& item);
    void journal();
    void say(const std::string& state, bool connected);
    void waitForIo(int timeoutMs);
    void goodbye();

    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnDisconnect(mosquitto*, void* self, int rc);
    static void OnPublish(mosquitto*, void* self, int mid);
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);
};

void MqttWorker::Shared::say(const std::string& state, bool connected) {
    if (state == lastState) return;
    lastState = state;
    std::lock_guard lock(reportMutex);
    if (reports.status) reports.status(state, connected);
}

// takeNotes empties the node's notes, so each is reported once.
void MqttWorker::Shared::journal() {
    const std::vector<records::Event> notes = node.takeNotes();
    if (notes.empty()) return;
    std::lock_guard lock(reportMutex);
    for (const records::Event& e : notes)
        if (reports.journal) reports.journal(e);
}

bool MqttWorker::Shared::setUp() {
    InitLibraryOnce();
    mosq = mosquitto_new(broker.clientId.c_str(), true, this);
    if (!mosq) {
        say("not started (the MQTT client could not be made)", false);
        return false;
    }
    mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(mosq, &Shared::OnConnect);
    mosquitto_disconnect_callback_set(mosq, &Shared::OnDisconnect);
    mosquitto_publish_callback_set(mosq, &Shared::OnPublish);
    mosquitto_message_callback_set(mosq, &Shared::OnMessage);
    if (!broker.user.empty()) {
        const int rc = mosquitto_username_pw_set(
            mosq, broker.user.c_str(), broker.password.empty() ? nullptr : broker.password.c_str());
        if (rc != MOSQ_ERR_SUCCESS) {
            say("not started (user name: " + ErrorText(rc) + ")", false);
            return false;
        }
    }
    if (broker.tls) {
        auto opt = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
        // Without a CA file the system's certificate store vouches for the broker.
        const int rc = broker.caFile.empty()
                           ? mosquitto_int_option(mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1)
                           : MOSQ_ERR_SUCCESS;
        // Certificate and key are passed only when given; rc is checked first, so the error
        // reported is the first that happened.
        const int rc2 = mosquitto_tls_set(mosq, opt(broker.caFile), nullptr, opt(broker.certFile),
                                          opt(broker.keyFile), nullptr);
        if (rc != MOSQ_ERR_SUCCESS || rc2 != MOSQ_ERR_SUCCESS) {
            say("not started (TLS: " + ErrorText(rc != MOSQ_ERR_SUCCESS ? rc : rc2) + ")", false);
            return false;
        }
    }
    return true;
}

void MqttWorker::Shared::attempt() {
    // The bdSeq is reported before connecting so the station can store it; the will set next
    // carries the same number.
    attemptedBdSeq = node.bdSeq();
    {
        std::lock_guard lock(reportMutex);
        if (reports.attempting) reports.attempting(node.bdSeq());
    }
    const Message will = node.will();
    // The will is not retained; it must be set before the connect, since the broker receives it in
    // the CONNECT packet.
    mosquitto_will_set(mosq, will.topic.c_str(), static_cast<int>(will.payload.size()),
                       will.payload.data(), will.qos, false);
    state = State::Connecting;
    attemptStarted = Clock::now();
    unwritten = 0;
    const int rc =
        mosquitto_connect_async(mosq, broker.host.c_str(), broker.port, broker.keepAliveS);
    // A connect that fails at once goes through the same back-off as a refused one.
    if (rc != MOSQ_ERR_SUCCESS) lost(ErrorText(rc));
}

// The connection attempt failed or the connection broke: the next try after the back-off,
// with the next bdSeq.
void MqttWorker::Shared::lost(const std::string& reason) {
    // Returns while Idle, so a loss seen twice, by a failed step and by the disconnect callback,
    // counts as one failure and schedules one retry.
    if (state == State::Idle) return;
    state = State::Idle;
    // The node forgets its births and moves to the next bdSeq before any later attempt reads it.
    node.disconnected();
    mosquitto_disconnect(mosq);
    // The delay doubles with each failure since the last accepted connection: with the defaults
    // failures 0 to 3 give 1000, 2000, 4000, 8000 ms, and from failure 6 on the 60000 cap holds.
    const int shift = std::min(failures, 16);
    ++failures;
    const int64_t full =
        std::min<int64_t>(static_cast<int64_t>(broker.minBackoffMs) << shift, broker.maxBackoffMs);
    // A little spread, so that many stations that lost one broker do not all come back in
    // the same instant.
    std::uniform_int_distribution<int64_t> spread(full * 8 / 10, full);
    const int64_t delay = std::max<int64_t>(spread(random), 1);
    nextAttempt = Clock::now() + std::chrono::milliseconds(delay);
    // Rounded up for the message: 6401 ms reads 7 s.
    const int64_t seconds = (delay + 999) / 1000;
    say("reconnecting (" + reason + "; next try in " + std::to_string(seconds) + " s)", false);
}

void MqttWorker::Shared::publishOne(const Message& m) {
    int mid = 0;
    const int rc =
        mosquitto_publish(mosq, &mid, m.topic.c_str(), static_cast<int>(m.payload.size()),
                          m.payload.data(), m.qos, m.retain);
    if (rc != MOSQ_ERR_SUCCESS) return;  // the connection is going; its loss is reported
    ++unwritten;
    if (m.type == MessageType::NDeath) goodbyeMid = mid;
    std::lock_guard lock(reportMutex);
    if (reports.published) reports.published(m);
}

void MqttWorker::Shared::publish(const std::vector<Message>& messages) {
    if (state != State::Up) return;
    for (const Message& m : messages) publishOne(m);
    // With too many messages outstanding the node keeps its next reports queued until OnPublish
    // releases it.
    if (unwritten > broker.maxUnwritten) node.hold();
}

void MqttWorker::Shared::handle(Item& item) {
    if (auto* tick = std::get_if<plc::TickPtr>(&item)) {
        if (*tick) publish(node.tick(**tick));
    } else if (auto* status = std::get_if<plc::SessionStatus>(&item)) {
        publish(node.status(*status, NowMs()));
    } else if (auto* done = std::get_if<std::pair<plc::Request, plc::Outcome>>(&item)) {
        publish(node.outcome(done->first, done->second));
    } else if (auto* event = std::get_if<records::Event>(&item)) {
        publish(node.event(*event));
    }
}

void MqttWorker::Shared::OnConnect(mosquitto*, void* self, int rc) {
    auto* s = static_cast<Shared*>(self);
    // A non-zero CONNACK code is a refusal, handled as a loss with the broker's reason.
    if (rc != 0) {
        s->lost(mosquitto_connack_string(rc));
        return;
    }
    // Up is set first because publish sends nothing otherwise; the reset failures make the next
    // loss wait minBackoffMs again.
    s->state = State::Up;
    s->failures = 0;
    const Identity& id = s->node.identity();
    // The command topics are subscribed at QoS 1 before the births go out.
    mosquitto_subscribe(s->mosq, nullptr, Topic(id, MessageType::NCmd).c_str(), 1);
    mosquitto_subscribe(s->mosq, nullptr, Topic(id, MessageType::DCmd).c_str(), 1);
    s->publish(s->node.connected(NowMs()));
    s->say("connected (" + s->broker.host + ":" + std::to_string(s->broker.port) + ")", true);
}

void MqttWorker::Shared::OnDisconnect(mosquitto*, void* self, int rc) {
    auto* s = static_cast<Shared*>(self);
    s->lost(rc == 0 ? std::string("disconnected") : ErrorText(rc));
}

void MqttWorker::Shared::OnPublish(mosquitto*, void* self, int mid) {
    auto* s = static_cast<Shared*>(self);
    // Guarded so an acknowledgement arriving after attempt reset the count cannot wrap it below
    // zero.
    if (s->unwritten > 0) --s->unwritten;
    if (mid == s->goodbyeMid) s->goodbyeWritten = true;
    // Once the count is down to half of maxUnwritten (250 with the default 500) the node sends
    // what it held.
    if (s->state == State::Up && s->unwritten <= s->broker.maxUnwritten / 2)
        s->publish(s->node.release());
}

void MqttWorker::Shared::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* s = static_cast<Shared*>(self);
    if (!message || !message->topic) return;
    // Called from inside the client library: nothing may be thrown through it.
    try {
        const std::string payload(static_cast<const char*>(message->payload),
                                  static_cast<size_t>(std::max(message->payloadlen, 0)));
        s->publish(s->node.command(message->topic, payload, NowMs()));
    } catch (...) {
        s->say("a command could not be handled (out of memory)", true);
    }
}

void MqttWorker::Shared::waitForIo(int timeoutMs) {
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {-1, 0, 0}};
    const int sock = mosquitto_socket(mosq);
    nfds_t count = 1;
    if (sock >= 0) {
        fds[1].fd = sock;
        // POLLOUT is asked for only while the library has bytes to write, so poll does not return
        // at once on a writable socket.
        fds[1].events = static_cast<short>(POLLIN | (mosquitto_want_write(mosq) ? POLLOUT : 0));
        count = 2;
    }
    const int ready = ::poll(fds, count, timeoutMs);
    // Reading the eventfd resets its counter, so the next poll waits again.
    if (ready > 0 && (fds[0].revents & POLLIN)) {
        uint64_t value = 0;
        [[maybe_unused]] const ssize_t n = ::read(wakeFd, &value, sizeof value);
    }
    if (count == 2 && ready > 0) {
        if (fds[1].revents & (POLLIN | POLLERR | POLLHUP)) {
            const int rc = mosquitto_loop_read(mosq, 1);
            if (rc != MOSQ_ERR_SUCCESS) lost(ErrorText(rc));
        }
        // Skipped when the read step already lost the connection.
        if (state != State::Idle && (fds[1].revents & POLLOUT)) {
            const int rc = mosquitto_loop_write(mosq, 1);
            if (rc != MOSQ_ERR_SUCCESS) lost(ErrorText(rc));
        }
    }
    if (state != State::Idle) {
        // The misc step keeps the keep-alive going; MOSQ_ERR_NO_CONN alone is not a loss, but a
        // client left without a socket is.
        const int rc = mosquitto_loop_misc(mosq);
        if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN) lost(ErrorText(rc));
        if (mosquitto_socket(mosq) < 0) lost("the connection closed");
    }
}

void MqttWorker::Shared::goodbye() {
    if (state != State::Up) return;
    goodbyeMid = -1;
    goodbyeWritten = false;
    publish(node.goodbye(NowMs()));
    const auto deadline = Clock::now() + std::chrono::milliseconds(broker.goodbyeWaitMs);
    // The wait ends when the NDEATH is acknowledged, the connection drops or goodbyeWaitMs passes,
    // polling at least 1 ms each time.
    while (state == State::Up && !goodbyeWritten && Clock::now() < deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        waitForIo(static_cast<int>(std::max<int64_t>(left.count(), 1)));
    }
    // A clean DISCONNECT makes the broker discard the will, which is why NDEATH was published
    // first; the write step pushes the packet out.
    mosquitto_disconnect(mosq);
    mosquitto_loop_write(mosq, 1);
}

void MqttWorker::Shared::run() {
    if (!setUp()) return;
    say("connecting (" + broker.host + ":" + std::to_string(broker.port) + ")", false);
    nextAttempt = Clock::now();
    std::deque<Item> items;
    for (;;) {
        {
            std::lock_guard lock(mutex);
            // Swapping takes every queued item at once, so the lock is held only for the swap and
            // handling runs unlocked.
            items.swap(inbox);
            // The loop ends only with the inbox empty, so items posted before stop are still
            // handled.
            if (stopAsked && items.empty()) break;
        }
        for (Item& item : items) handle(item);
        items.clear();
        journal();
        const auto now = Clock::now();
        if (state == State::Idle && now >= nextAttempt) attempt();
        if (state == State::Connecting &&
            now - attemptStarted > std::chrono::milliseconds(broker.connectTimeoutMs))
            lost("no answer from the broker");
        // While Idle the wait is cut to the time left before the next attempt, between 0 and
        // kTickPickupMs.
        int timeoutMs = kTickPickupMs;
        if (state == State::Idle) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(nextAttempt - Clock::now());
            timeoutMs = static_cast<int>(std::clamp<int64_t>(left.count(), 0, kTickPickupMs));
        }
        waitForIo(timeoutMs);
    }
    goodbye();
    journal();
}

MqttWorker::MqttWorker(BrokerOptions broker, EdgeNodeOptions node, WorkerReports reports)
    : shared_(std::make_shared<Shared>(std::move(broker), std::move(node), std::move(reports))) {
    // Non-blocking, so a wake-up write never stalls a station thread.
    shared_->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The thread keeps its own copy of shared_, so Shared outlives the worker object while the
    // thread runs.
    std::thread([shared = shared_] {
        // The plant network yields to the station's own threads: a tick's reads and its
        // picture come first, its publishing after.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
        try {
            shared->run();
        } catch (const std::exception& e) {
            shared->say(std::string("stopped (") + e.what() + ")", false);
        } catch (...) {
            shared->say("stopped (internal error)", false);
        }
        if (shared->mosq) mosquitto_destroy(shared->mosq);
        shared->mosq = nullptr;
        // finished is set under the mutex, so stop's wait cannot miss the notification.
        std::lock_guard lock(shared->mutex);
        shared->finished = true;
        shared->ended.notify_all();
    }).detach();
}

MqttWorker::~MqttWorker() {
    stop(false);
    // A thread still inside a library call keeps what it needs through its own reference;
    // only the wake-up descriptor is closed once it is done.
}

void MqttWorker::post(Item item) {
    // A tick is taken up at the thread's next look (kTickPickupMs at most), after the
    // tick's own work on the station's threads is done; the rest wakes it at once.
    const bool wake = !std::holds_alternative<plc::TickPtr>(item);
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->stopAsked) return;
        shared_->inbox.push_back(std::move(item));
        // A tick wakes the thread only once kTickBacklog items have piled up.
        if (!wake && shared_->inbox.size() < kTickBacklog) return;
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(shared_->wakeFd, &one, sizeof one);
}

int MqttWorker::attemptedBdSeq() const {
    return shared_->attemptedBdSeq.load();
}

void MqttWorker::stop(bool wait) {
    std::unique_lock lock(shared_->mutex);
    if (!shared_->stopAsked) {
        shared_->stopAsked = true;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(shared_->wakeFd, &one, sizeof one);
    }
    // Bounded at goodbyeWaitMs plus 300 ms; after that the thread is left running on its own.
    if (wait)
        shared_->ended.wait_for(lock,
                                std::chrono::milliseconds(shared_->broker.goodbyeWaitMs + 300),
                                [this] { return shared_->finished; });
    lock.unlock();
    // From here on nothing is reported, whether the thread has ended or was let go.
    std::lock_guard reporting(shared_->reportMutex);
    // Taking reportMutex waits for a report in progress; the emptied reports make every later
    // report silent.
    shared_->reports = WorkerReports{};
}

}  // namespace plant
