// What the PLC control page passes to the library: the restart kinds and the media
// letters of its two radio groups, the status text of a command's result, and the
// hidden switch that makes the simulation window available from the next start.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "plc/LinkTypes.h"

namespace settings {

// "Restart:" items, COLD selected at start; the item's index is the restart kind.
QStringList RestartItems();
inline constexpr int kRestartStartItem = 0;
int32_t RestartKind(int itemIndex);

// "Resorses:" items, FLAGS selected at start.
QStringList ClearItems();
inline constexpr int kClearStartItem = 2;
// The letter code cleared for an item (O, R, F, T, H, A).
int32_t ClearMedia(int itemIndex);
// Whether clearing this medium changes the process settings R200..R221.
bool ClearChangesSettings(int32_t media);

// What the operator is asked before a command that changes what the PLC does; each
// names what follows.
QString StopQuestion();
QString RestartQuestion(int itemIndex);
QString ClearQuestion(int itemIndex);

// The library's own text for a command's result, without prefix.
QString CommandStatusText(LinkResult code);

// Writes "Sim" = "1" under "Software\Microsoft\ZUV", section "Skid".
void WriteSimSwitch();

}  // namespace settings
