// The driver interface behind the Pcd* functions. A driver opens links; a link is one
// open channel to one PLC. The library validates arguments (media, counts, buffers)
// before it calls a link, so links only see well-formed requests.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "plc/PcdTypes.h"

namespace plc {

class PlcLink {
  public:
    virtual ~PlcLink() = default;

    // False once the link has closed itself (timeout, broken connection, bad reply).
    virtual bool isOpen() const = 0;

    virtual PcdResult readRegisters(int address, int count, int32_t* out) = 0;
    virtual PcdResult writeRegisters(int address, int count, const int32_t* values) = 0;
    virtual PcdResult readFlags(int address, int count, char* out) = 0;  // '0'/'1' each
    virtual PcdResult writeFlags(int address, int count, const char* values) = 0;

    virtual PcdResult run() = 0;
    virtual PcdResult stop() = 0;
    virtual PcdResult restart(bool warm) = 0;
    virtual PcdResult clear(char media) = 0;  // 'O', 'R', 'F', 'T', 'H' or 'A'
    virtual PcdResult readClock(PcdClock& clock) = 0;
    virtual PcdResult writeClock(const PcdClock& clock) = 0;

    // Closes the channel; after this isOpen() is false.
    virtual PcdResult close() = 0;
};

// Opens a link for the given setup; on failure returns a code and leaves link empty.
using DriverFactory =
    std::function<PcdResult(const PcdChanSetup& setup, std::unique_ptr<PlcLink>& link)>;

// Drivers register themselves per kind; the simulated skid is always there.
void RegisterDriver(PcdDriverKind kind, DriverFactory factory);

// Tests put a scripted driver in front of every kind; nullptr removes it.
void SetDriverOverride(DriverFactory factory);

// Called by PcdConnectChannel.
PcdResult OpenLink(const PcdChanSetup& setup, std::unique_ptr<PlcLink>& link);

}  // namespace plc
