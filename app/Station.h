// Creates the station's windows in their fixed order and wires the main window's
// commands to them.
#pragma once

#include <memory>

class THoofdForm;
class TInstelForm;
class TInfoForm;
class TInfoResForm;
class TSimForm;
namespace records {
class Recorder;
struct RecordWindows;
}  // namespace records

struct Station {
    // Declared first so it outlives the windows that feed it.
    std::unique_ptr<records::Recorder> Recorder;
    std::unique_ptr<THoofdForm> HoofdForm;
    std::unique_ptr<TInstelForm> InstelForm;
    std::unique_ptr<TInfoForm> InfoForm;
    std::unique_ptr<TInfoResForm> InfoResForm;
    std::unique_ptr<TSimForm> SimForm;
    std::unique_ptr<records::RecordWindows> RecordWindows;

    Station();
    ~Station();
};

// Application-wide set-up before any window: title, fonts, event texts.
void InitApplication();
