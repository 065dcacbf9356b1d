/*
 * Builds manually ticked sessions and blocks a test on each request's finished signal while the
 * event loop keeps serving reports.
 */
#include "tests/support/SessionDriver.h"

#include <QTest>

namespace testenv {

plc::SessionOptions ManualOptions() {
    plc::SessionOptions options;
    options.autoTick = false;
    options.reconnectDelayMs = 50;
    return options;
}

std::unique_ptr<plc::PlcSession> ManualSession() {
    return std::make_unique<plc::PlcSession>(ManualOptions());
}

namespace {
// The flag is shared so the connected lambda can still set it after this call returns; qWaitFor
// keeps processing events for up to 10 s and returns false on timeout.
bool WaitFor(plc::PlcReply* reply) {
    auto done = std::make_shared<bool>(false);
    QObject::connect(reply, &plc::PlcReply::finished, [done] { *done = true; });
    return QTest::qWaitFor([done] { return *done; }, 10000);
}
}  // namespace

bool Settle(plc::PlcSession& session) {
    return WaitFor(session.sync());
}

void Tick(plc::PlcSession& session) {
    WaitFor(session.tickNow());
}

// Reports the session's on-line state rather than whether the wait finished.
bool Open(plc::PlcSession& session) {
    WaitFor(session.open());
    return session.isOnline();
}

void Close(plc::PlcSession& session) {
    WaitFor(session.close());
}

}  // namespace testenv
