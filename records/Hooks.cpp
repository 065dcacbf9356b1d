/*
 * Hooks the poll and the windows call to tell the record what happened. Each forwards to the
 * Recorder set with Install, if any, and swallows any exception it throws, so callers never fail
 * because of the record. Install(nullptr) turns every hook into a no-op.
 */
#include "records/Hooks.h"

#include "records/Recorder.h"

namespace records {

namespace {

Recorder* g_recorder = nullptr;

// A fault of the record never reaches the poll or a window.
template <typename Call>
void Forward(Call call) {
    // Before Install, every hook does nothing.
    if (!g_recorder) return;
    try {
        call(*g_recorder);
    } catch (...) {
    }
}

}  // namespace

void Install(Recorder* recorder) {
    g_recorder = recorder;
}

Recorder* Installed() {
    return g_recorder;
}

void BlockRead(const skid::Block& block, LinkResult result, const void* data) {
    Forward([&](Recorder& r) { r.blockRead(block, result, data); });
}

void OfflineTick() {
    Forward([](Recorder& r) { r.offlineTick(); });
}

void OnlineCommand(LinkResult result) {
    Forward([&](Recorder& r) { r.onlineCommand(result); });
}

void SkidNumber(int skid) {
    Forward([&](Recorder& r) { r.skidNumber(skid); });
}

void OfflineCommand(LinkResult result) {
    Forward([&](Recorder& r) { r.offlineCommand(result); });
}

void PlcCommand(const QString& command, LinkResult result) {
    Forward([&](Recorder& r) { r.plcCommand(command, result); });
}

void SettingsRead(LinkResult result, const int32_t* block) {
    Forward([&](Recorder& r) { r.settingsRead(result, block); });
}

void SettingsWrite(const int32_t* block, LinkResult result) {
    Forward([&](Recorder& r) { r.settingsWrite(block, result); });
}

LinkResult SimulationCommand(bool on, LinkResult result) {
    Forward([&](Recorder& r) { r.simulationCommand(on, result); });
    // The result comes back unchanged, so the caller can wrap its own command's result in this
    // call.
    return result;
}

void AlarmReset(const QString& how, LinkResult result) {
    Forward([&](Recorder& r) { r.alarmReset(how, result); });
}

void StationClosed() {
    Forward([](Recorder& r) { r.stationClosed(); });
}

}  // namespace records
