// The Modbus driver: one open channel to a PLC over Modbus TCP or Modbus RTU.
#pragma once

#include <memory>

#include "plc/PlcLink.h"

namespace plc {

// Opens a Modbus TCP or RTU link for the setup (Driver picks which). The response
// timeout is in force before connecting, so an unreachable PLC costs one timeout.
LinkResult OpenModbusLink(const LinkSetup& setup, std::unique_ptr<PlcLink>& link);

// Registers the Modbus TCP and RTU drivers with the library.
void RegisterModbusDrivers();

}  // namespace plc
