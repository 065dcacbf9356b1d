// The fixed text of the resource list window: the skid's status and alarm flags, the
// run-time registers with their simulation twins, and the settings registers.
#pragma once

#include <QStringList>

namespace info {

// The 81 lines in the order they are listed.
QStringList ResourceListLines();

}  // namespace info
