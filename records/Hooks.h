// The station's calls into its recorder, one line at each place where the poll reads or
// the operator commands the PLC. They do nothing until a recorder is installed (tests of
// the windows run without one) and never throw.
#pragma once

#include <QString>
#include <cstdint>

#include "plc/LinkTypes.h"
#include "skid/SkidMap.h"

namespace records {

class Recorder;

// The recorder the hooks feed; nullptr switches them off. The caller keeps ownership.
void Install(Recorder* recorder);
Recorder* Installed();

void BlockRead(const skid::Block& block, LinkResult result, const void* data);
void OfflineTick();
void OnlineCommand(LinkResult result);
void SkidNumber(int skid);
void OfflineCommand(LinkResult result);
void PlcCommand(const QString& command, LinkResult result);
void SettingsRead(LinkResult result, const int32_t* block);
void SettingsWrite(const int32_t* block, LinkResult result);
// Passes the write's result on, so the hook can wrap the write itself.
LinkResult SimulationCommand(bool on, LinkResult result);
void AlarmReset(const QString& how, LinkResult result);
void StationClosed();

}  // namespace records
