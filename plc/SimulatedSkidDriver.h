// The built-in simulated skid: a soft PLC in this process, running the skid's program.
// One skid lives for the whole process, so it keeps running between connections.
#pragma once

#include "plc/PlcLink.h"
#include "softplc/SoftPlc.h"

namespace plc {

// The process's simulated skid, advanced to the wall clock on each library call.
softplc::SoftPlc& BuiltInSkid();

LinkResult OpenSimulatedSkid(const LinkSetup& setup, std::unique_ptr<PlcLink>& link);

// Maps a soft PLC status to the library's result code.
LinkResult ResultFromDevice(softplc::DeviceStatus status);

}  // namespace plc
