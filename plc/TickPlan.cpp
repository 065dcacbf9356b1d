/*
 * Builds the ordered block lists a tick reads. The picture list adds the simulated levels block
 * only in simulation mode, ahead of Card3 and Status. SameBlock compares media, first and count.
 */
#include "plc/TickPlan.h"

namespace plc {

std::vector<skid::Block> PictureBlocks(bool simulationMode) {
    using namespace skid::blocks;
    std::vector<skid::Block> blocks = {Values, Equipment, ControlSwitches, LevelSwitches};
    if (simulationMode) blocks.push_back(SimulatedLevels);
    blocks.push_back(Card3);
    blocks.push_back(Status);
    return blocks;
}

std::vector<skid::Block> SimulationWindowBlocks() {
    using namespace skid::blocks;
    return {SimLevels, SimValues, Card1, SimCard3};
}

bool SameBlock(const skid::Block& a, const skid::Block& b) {
    return a.media == b.media && a.first == b.first && a.count == b.count;
}

}  // namespace plc
