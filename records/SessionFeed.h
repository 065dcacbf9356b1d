// Feeds the station's record from the PLC session: every tick whole, every change of the
// link that the session found, and every request it carried out, with its real result and
// at the time it was carried out. No window tells the record anything.
#pragma once

namespace plc {
class PlcSession;
struct Request;
struct Outcome;
}  // namespace plc

namespace records {

class Recorder;

// Connects the recorder to the session for the life of both.
void FeedFromSession(Recorder& recorder, plc::PlcSession& session);

// What one request carried out means for the record (also for tests).
void RecordRequest(Recorder& recorder, const plc::Request& request, const plc::Outcome& outcome);

}  // namespace records
