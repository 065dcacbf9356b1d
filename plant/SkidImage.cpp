/*
 * Keeps the skid's last published raw value for each catalogue point and folds what the PLC
 * session delivers into it. takeTick and takeOutcome hand each successful read or write to
 * takeBlock as a BlockRead. takeBlock maps each element's address to its catalogue index through a
 * table built on first use, and passes it to note. note calls set and records each index whose
 * value really changed once in the caller's vector. Callers then get that vector back sorted into
 * catalogue order.
 */
#include "plant/SkidImage.h"

#include <algorithm>

namespace plant {

namespace {

// Where the simulation switch F600 stands in the catalogue, found once when compiled.
constexpr int kSimulationIndex = skid::IndexOf(skid::Kind::Flag, skid::points::Simulation.address);
// The build fails if the switch is not in the catalogue, so note never receives -1 for it.
static_assert(kSimulationIndex >= 0);

// Where each address's point stands in the catalogue, looked up once: a tick takes in
// some 90 elements, and the catalogue's own look-up walks all its points for each.
constexpr int32_t kAddresses = 1000;
// Two tables indexed by address 0..999, holding -1 where no point of that kind sits; if two points
// share kind and address, the later one in kAllPoints wins.
struct IndexTable {
    std::array<int16_t, kAddresses> registers{};
    std::array<int16_t, kAddresses> flags{};
    IndexTable() {
        registers.fill(-1);
        flags.fill(-1);
        for (int i = 0; i < kDeviceMetricCount; ++i) {
            const skid::Point& p = *skid::kAllPoints[i];
            // Points outside the table's range are left out here and found later through
            // skid::IndexOf.
            if (p.address < 0 || p.address >= kAddresses) continue;
            (p.kind == skid::Kind::Register ? registers : flags)[static_cast<size_t>(p.address)] =
                static_cast<int16_t>(i);
        }
    }
    int at(skid::Kind kind, int32_t address) const {
        // Addresses beyond the table still resolve, only more slowly.
        if (address < 0 || address >= kAddresses) return skid::IndexOf(kind, address);
        return (kind == skid::Kind::Register ? registers : flags)[static_cast<size_t>(address)];
    }
};

int CatalogueIndex(skid::Kind kind, int32_t address) {
    // A function-local static, so it is built on the first call only, with C++'s thread-safe
    // initialisation.
    static const IndexTable table;
    return table.at(kind, address);
}

}  // namespace

bool SkidImage::anyKnown() const {
    return std::any_of(values_.begin(), values_.end(),
                       [](const Value& v) { return v.has_value(); });
}

void SkidImage::clear() {
    values_.fill(std::nullopt);
}

bool SkidImage::set(int index, int32_t raw) {
    if (index < 0 || index >= kDeviceMetricCount) return false;
    Value& v = values_[static_cast<size_t>(index)];
    // An unknown point never equals raw, so the first value read for a point, even 0, counts as a
    // change.
    if (v == raw) return false;
    v = raw;
    return true;
}

void SkidImage::note(int index, int32_t raw, std::vector<int>& changed) {
    if (!set(index, raw)) return;
    // The linear search keeps an index from appearing twice when several blocks in one tick cover
    // the same point.
    if (std::find(changed.begin(), changed.end(), index) == changed.end()) changed.push_back(index);
}

void SkidImage::takeBlock(const plc::BlockRead& read, std::vector<int>& changed) {
    if (!read.ok()) return;  // a failed read leaves the points as they were last known
    const skid::Block& block = read.block;
    // Any media other than kRegisters is read as flags.
    const bool registers = block.media == skid::kRegisters;
    const size_t count = registers ? read.registers.size() : read.flags.size();
    // std::max keeps a negative block.count from wrapping to a huge size_t; with such a count the
    // loop below does not run.
    if (count < static_cast<size_t>(std::max(block.count, 0))) return;  // a short answer
    const skid::Kind kind = registers ? skid::Kind::Register : skid::Kind::Flag;
    for (int32_t i = 0; i < block.count; ++i) {
        const int index = CatalogueIndex(kind, block.first + i);
        // Addresses inside the block that no catalogue point uses are skipped.
        if (index < 0) continue;
        const size_t at = static_cast<size_t>(i);
        // A flag is 1 only for the character '1'; any other character reads as 0.
        const int32_t raw = registers ? read.registers[at] : (read.flags[at] == '1' ? 1 : 0);
        note(index, raw, changed);
    }
}

void SkidImage::takeTick(const plc::Tick& tick, std::vector<int>& changed) {
    // A tick from a link that is not open changes nothing, so the points keep their last known
    // values.
    if (tick.state != plc::LinkState::Open) return;
    if (tick.simulationModeRead) takeBlock(*tick.simulationModeRead, changed);
    for (const plc::BlockRead& read : tick.pictureBlocks) takeBlock(read, changed);
    for (const plc::BlockRead& read : tick.simulationBlocks) takeBlock(read, changed);
    // This comes after the blocks, so the tick's own mode value overrides whatever a block read
    // for that point.
    if (tick.simulationMode) note(kSimulationIndex, *tick.simulationMode ? 1 : 0, changed);
    // Indices arrive in block order; sorting gives catalogue order, including any indices the
    // caller had already put in.
    std::sort(changed.begin(), changed.end());
}

void SkidImage::takeOutcome(const plc::Request& request, const plc::Outcome& outcome,
                            std::vector<int>& changed) {
    if (outcome.result != LINK_OK) return;
    plc::BlockRead read;
    read.block = request.block;
    read.result = LINK_OK;
    switch (request.kind) {
        case plc::RequestKind::ReadRegisters:
            read.registers = outcome.registers;
            break;
        // For a write, the values sent are what gets recorded, not anything in the outcome.
        case plc::RequestKind::WriteRegisters:
            read.registers = request.registers;
            break;
        case plc::RequestKind::ReadFlags:
            read.flags = outcome.flags;
            break;
        case plc::RequestKind::WriteFlag:
            read.flags = request.flags;
            break;
        case plc::RequestKind::ToggleFlag:
            read.flags = outcome.flags;
            break;
        // No block is involved here; only the simulation point changes, and only when the outcome
        // reports the mode.
        case plc::RequestKind::SetSimulation:
            if (outcome.simulationMode)
                note(kSimulationIndex, *outcome.simulationMode ? 1 : 0, changed);
            std::sort(changed.begin(), changed.end());
            return;
        // Any other request kind leaves the image untouched.
        default:
            return;
    }
    // takeBlock still checks the value count against block.count, so a write carrying fewer values
    // than its block is ignored.
    takeBlock(read, changed);
    std::sort(changed.begin(), changed.end());
}

}  // namespace plant
