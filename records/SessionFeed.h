// Feeds the station's record from the PLC session: every tick whole, every change of the
// link that the session found, and every request it carried out, with its real result and
// at the time it was carried out. No window tells the record anything.
#pragma once

#include <QString>

namespace plc {
class PlcSession;
struct Request;
struct Outcome;
struct SessionStatus;
}  // namespace plc

namespace records {

class Recorder;

// Connects the recorder to the session for the life of both.
void FeedFromSession(Recorder& recorder, plc::PlcSession& session);

// The PLC a connection goes to, as the record names it: "Modbus TCP 10.0.0.7:502",
// "Modbus RTU /dev/ttyUSB0 8E1 19200 Bd", or the built-in skid of this station's process
// (each station runs its own).
QString PlcName(const plc::SessionStatus& status);

// What one request carried out means for the record (also for tests).
void RecordRequest(Recorder& recorder, const plc::Request& request, const plc::Outcome& outcome);

}  // namespace records
