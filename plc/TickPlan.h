// Which blocks a poll tick reads, in the order it reads them. The addresses come from the
// skid's map; the order is the skid's own: values first, status and alarms last.
#pragma once

#include <vector>

#include "skid/SkidMap.h"

namespace plc {

// The process picture's blocks: R100..R121, F670..F691, F610..F614, F620..F627, in
// simulation mode R620..R622, then F630..F637 and F100..F121.
std::vector<skid::Block> PictureBlocks(bool simulationMode);

// The simulation window's blocks: R620..R623, R600..R605, F610..F617, F630..F637.
std::vector<skid::Block> SimulationWindowBlocks();

bool SameBlock(const skid::Block& a, const skid::Block& b);

}  // namespace plc
