/*
 * Holds one constant table describing the PLC registers ('R') and flags ('F') the station knows.
 * Each row gives a media letter, an address, a read or read-write direction, a description, a unit
 * text and one more number. Resources() hands out the whole table for listing, and FindResource
 * picks one row by media letter and address. The table is fixed at compile time and never changes,
 * so neither function keeps state between calls.
 */
#include "plc/ResourceMap.h"

namespace plc {

namespace {

// Short aliases keep each table row on one line; every row's direction is one of these two values.
constexpr Direction R = Direction::Read;
constexpr Direction RW = Direction::ReadWrite;

// Rows are grouped by media, registers first, each group in rising address order, and no media and
// address pair appears twice, so a lookup has at most one match. Description text is not a key:
// registers 116 and 202 share the same text but differ in direction and unit. Flag rows leave the
// unit text empty. Register 214 packs a time as hours times 100 plus minutes, so a value of 130
// means 01:30.
constexpr Resource kResources[] = {
    {'R', 10, R, "skid number (low 16 bits)", "", 1},
    {'R', 100, R, "water temperature in the reaction tank", "°C", 10},
    {'R', 101, R, "H2O2 temperature in the storage tank", "°C", 10},
    {'R', 102, R, "FA temperature in the storage tank", "°C", 10},
    {'R', 103, R, "pressure of the water supply", "Bar", 10},
    {'R', 104, R, "pressure of H2O2 in the storage tank", "Bar", 100},
    {'R', 105, R, "pressure of FA in the storage tank", "Bar", 100},
    {'R', 106, R, "redox, untreated", "mV", 1},
    {'R', 107, R, "redox, treated", "mV", 1},
    {'R', 108, R, "sewage flow", "m3/h", 1},
    {'R', 109, R, "sewage flow, relative", "%", 10},
    {'R', 110, R, "level of H2O2 in the storage tank", "% level", 10},
    {'R', 111, R, "level of FA in the storage tank", "% level", 10},
    {'R', 112, R, "flow counter FA", "mL", 1},
    {'R', 113, R, "flow counter H2O2", "mL", 1},
    {'R', 114, R, "setpoint of the H2O2 dosing pump", "%", 10},
    {'R', 115, R, "setpoint of the FA dosing pump", "%", 10},
    {'R', 116, R, "setpoint of the H2O2 transfer pump", "%", 10},
    {'R', 117, R, "setpoint of the FA transfer pump", "%", 10},
    {'R', 200, RW, "constant FA", "0.1%", 1},
    {'R', 201, RW, "constant H2O2", "0.1%", 1},
    {'R', 202, RW, "setpoint of the H2O2 transfer pump", "0.1%", 1},
    {'R', 203, RW, "setpoint of the FA transfer pump", "0.1%", 1},
    {'R', 204, RW, "reaction tank water temperature too high", "0.1°C", 1},
    {'R', 205, RW, "setpoint of the reaction tank water temperature", "0.1°C", 1},
    {'R', 206, RW, "reaction tank water temperature too low", "0.1°C", 1},
    {'R', 207, RW, "low-pressure limit of the water supply", "0.1Bar", 1},
    {'R', 208, RW, "temperature hysteresis of the heater", "0.1°C", 1},
    {'R', 209, RW, "maximum range of the FA storage tank level sensor", "0.1m", 1},
    {'R', 210, RW, "maximum range of the H2O2 storage tank level sensor", "0.1m", 1},
    {'R', 211, RW, "time for full dosing capacity at start-up", "sec", 1},
    {'R', 212, RW, "time span for full dosing capacity", "sec", 1},
    {'R', 213, RW, "time for full dosing capacity within each time span", "sec", 1},
    {'R', 214, RW, "sample time for logging data (hours x 100 + minutes)", "HH:MM", 1},
    {'R', 215, RW, "time the rinse water valve stays open", "sec", 1},
    {'R', 216, RW, "switching delay of the heater", "sec", 1},
    {'R', 217, RW, "switching delay of the cooler", "sec", 1},
    {'R', 218, RW, "height of the FA storage tank", "0.1m", 1},
    {'R', 219, RW, "height of the H2O2 storage tank", "0.1m", 1},
    {'R', 220, RW, "temperature hysteresis of the cooler", "0.1°C", 1},
    {'R', 221, RW, "maximum range of the sewage flow sensor", "m3/h", 1},
    {'R', 600, RW, "simulated water temperature in the reaction tank", "°C", 10},
    {'R', 601, RW, "simulated H2O2 temperature", "°C", 10},
    {'R', 602, RW, "simulated FA temperature", "°C", 10},
    {'R', 603, RW, "simulated water supply pressure", "Bar", 10},
    {'R', 604, RW, "simulated H2O2 storage tank pressure", "Bar", 100},
    {'R', 605, RW, "simulated FA storage tank pressure", "Bar", 100},
    {'R', 620, RW, "simulated level of the water tank", "%", 1},
    {'R', 621, RW, "simulated level of the H2O2 buffer tank", "%", 1},
    {'R', 622, RW, "simulated level of the FA buffer tank", "%", 1},
    {'R', 623, RW, "simulated level of the reaction tank", "%", 1},
    {'F', 100, R, "skid status: OFF", "", 1},
    {'F', 101, R, "skid status: process is running", "", 1},
    {'F', 102, R, "skid status: dosing pumps run manually", "", 1},
    {'F', 103, R, "skid status: rinse water", "", 1},
    {'F', 104, R, "skid status: dosing pumps OFF", "", 1},
    {'F', 105, R, "red signal light (alarm)", "", 1},
    {'F', 106, R, "alarm: liquid leak", "", 1},
    {'F', 107, R, "alarm: low water level in the reaction tank", "", 1},
    {'F', 108, R, "alarm: low water level in the water tank", "", 1},
    {'F', 109, R, "alarm: low FA level in the buffer tank", "", 1},
    {'F', 110, R, "alarm: low H2O2 level in the buffer tank", "", 1},
    {'F', 111, R, "alarm: low water pressure in the water supply", "", 1},
    {'F', 112, R, "alarm: emergency stop", "", 1},
    {'F', 113, R, "alarm: collective failure of the circuit breakers", "", 1},
    {'F', 114, R, "alarm: reaction tank water temperature too high", "", 1},
    {'F', 115, R, "alarm: reaction tank water temperature too low", "", 1},
    {'F', 116, R, "alarm: H2O2 temperature in the storage tank rises too fast", "", 1},
    {'F', 117, R, "alarm: FA temperature in the storage tank rises too fast", "", 1},
    {'F', 118, R, "power fail, UPS backup active", "", 1},
    {'F', 119, R, "low battery of the PLC", "", 1},
    {'F', 120, R, "no sewage flow", "", 1},
    {'F', 121, R, "alarm: level in the reaction tank too high", "", 1},
    {'F', 600, RW, "simulation mode", "", 1},
    {'F', 610, RW, "control switch start/stop process (O80)", "", 1},
    {'F', 611, RW, "control switch transfer pumps on/off (O81)", "", 1},
    {'F', 612, RW, "control switch dosing pumps manual (O82)", "", 1},
    {'F', 613, RW, "control switch dosing pumps automatic (O83)", "", 1},
    {'F', 614, RW, "switch rinse water (O84)", "", 1},
    {'F', 615, RW, "reset alarm (O85)", "", 1},
    {'F', 616, RW, "reset counter (O86)", "", 1},
    {'F', 617, RW, "emergency stop (O87)", "", 1},
    {'F', 620, R, "level switch, reaction tank high ('0' = tripped)", "", 1},
    {'F', 621, R, "level switch, reaction tank low ('0' = tripped)", "", 1},
    {'F', 622, R, "level switch, water tank high ('0' = tripped)", "", 1},
    {'F', 623, R, "level switch, water tank low ('0' = tripped)", "", 1},
    {'F', 624, R, "level switch, H2O2 buffer tank high ('0' = tripped)", "", 1},
    {'F', 625, R, "level switch, H2O2 buffer tank low ('0' = tripped)", "", 1},
    {'F', 626, R, "level switch, FA buffer tank high ('0' = tripped)", "", 1},
    {'F', 627, R, "level switch, FA buffer tank low ('0' = tripped)", "", 1},
    {'F', 630, RW, "conductivity (card 3, O112)", "", 1},
    {'F', 631, RW, "H2O2 counter (O113)", "", 1},
    {'F', 632, RW, "FA counter (O114)", "", 1},
    {'F', 633, RW, "thermal (O115)", "", 1},
    {'F', 634, RW, "power fail (O116)", "", 1},
    {'F', 635, RW, "water pressure (O117)", "", 1},
    {'F', 636, RW, "doors (O118)", "", 1},
    {'F', 637, R, "level switch, reaction tank high-high ('0' = tripped)", "", 1},
    {'F', 670, R, "heater on", "", 1},
    {'F', 671, R, "water pump running", "", 1},
    {'F', 672, R, "H2O2 transfer pump running", "", 1},
    {'F', 673, R, "FA transfer pump running", "", 1},
    {'F', 674, R, "dosing pumps running (H2O2 and FA)", "", 1},
    {'F', 684, R, "agitator running", "", 1},
    {'F', 685, R, "cooler on", "", 1},
    {'F', 687, R, "rinse water valve open", "", 1},
    {'F', 688, R, "valve 2 open", "", 1},
    {'F', 689, R, "valve 1 open", "", 1},
};

}  // namespace

// The array converts to a span of its full, fixed length over static storage, so the span stays
// valid for the whole run and callers may keep it.
std::span<const Resource> Resources() {
    return kResources;
}

// Scans every row in order and returns the first whose media letter and address both match. The
// pointer refers into the constant table, so it never needs freeing and stays valid for the whole
// run. Media letters are compared exactly, so 'r' finds nothing.
const Resource* FindResource(char media, int32_t address) {
    for (const Resource& r : kResources) {
        if (r.media == media && r.address == address) return &r;
    }
    // An unknown pair, such as register 99 or flag 690, gives nullptr, so callers must check the
    // result before using it.
    return nullptr;
}

}  // namespace plc
