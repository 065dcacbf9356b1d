// What panel 0 says during an online poll tick: the connection status, unless the PLC
// is stopped or a block could not be read.
#pragma once

#include <QString>
#include <vector>

#include "plc/LinkTypes.h"
#include "skid/SkidMap.h"

struct BlockFailure {
    skid::Block block;
    LinkResult code;
};

// "R100..R121", or "F600" for a single resource.
QString BlockName(const skid::Block& block);

// The first failing block is named with the library's text for its result; more
// failures are counted. A stopped PLC is said first.
QString TickStatusText(const QString& connectionStatus, bool plcStopped,
                       const std::vector<BlockFailure>& failures);
