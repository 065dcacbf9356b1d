// Drives the PLC session in window tests: a session that ticks only when told, and waits
// that return once the session's thread has answered and the window thread has taken every
// report in (no fixed sleeps).
#pragma once

#include <memory>

#include "plc/PlcSession.h"

namespace testenv {

// A session that ticks only on Tick(), retries a lost channel after 50 ms and lets a
// closing station wait at most the usual moment.
plc::SessionOptions ManualOptions();
std::unique_ptr<plc::PlcSession> ManualSession();

// Returns once every request asked of the session so far has been carried out and every
// report before it has reached its listeners. False on a 10 s timeout.
bool Settle(plc::PlcSession& session);
// One poll tick, taken in by every window and the record.
void Tick(plc::PlcSession& session);
// On-line and Off-line straight on the session, waited for.
bool Open(plc::PlcSession& session);
void Close(plc::PlcSession& session);

}  // namespace testenv
