// Creates the station's windows in their fixed order and wires the main window's
// commands to them.
#pragma once

#include <memory>

#include "plc/SessionWorker.h"

class THoofdForm;
class TInstelForm;
class TInfoForm;
class TInfoResForm;
class TSimForm;
namespace plc {
class PlcSession;
}  // namespace plc
namespace plant {
class PlantNetwork;
}  // namespace plant
namespace records {
class Recorder;
struct RecordWindows;
}  // namespace records

struct Station {
    // The one PLC session: declared first, so it outlives every window handed it.
    std::unique_ptr<plc::PlcSession> Session;
    // Next, so it outlives the windows and takes the session's last reports.
    std::unique_ptr<records::Recorder> Recorder;
    std::unique_ptr<THoofdForm> HoofdForm;
    std::unique_ptr<TInstelForm> InstelForm;
    std::unique_ptr<TInfoForm> InfoForm;
    std::unique_ptr<TInfoResForm> InfoResForm;
    std::unique_ptr<TSimForm> SimForm;
    std::unique_ptr<records::RecordWindows> RecordWindows;
    // The skid on the plant network (its menu item and panel; publishing when enabled).
    std::unique_ptr<plant::PlantNetwork> PlantNetwork;

    // The session ticks by itself unless the options say otherwise (tests).
    explicit Station(const plc::SessionOptions& options);
    Station();
    ~Station();
};

// Application-wide set-up before any window: title, fonts, event texts.
void InitApplication();
