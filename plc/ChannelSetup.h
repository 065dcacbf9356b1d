// Reading, checking and describing a channel setup record. Zero fields mean "default",
// so an all-zero record is the built-in simulated skid with a one-second timeout.
#pragma once

#include <string>

#include "modbus/BaudRates.h"
#include "plc/LinkTypes.h"

namespace plc {

constexpr uint32_t kDefaultTimeoutMs = 1000;
constexpr uint32_t kDefaultTcpPort = 502;
constexpr uint32_t kDefaultUnitId = 1;
constexpr uint32_t kDefaultBaudrate = modbus::kDefaultBaudRate;

uint32_t EffectiveTimeoutMs(const LinkSetup& setup);
uint32_t EffectiveTcpPort(const LinkSetup& setup);
uint32_t EffectiveUnitId(const LinkSetup& setup);
uint32_t EffectiveBaudrate(const LinkSetup& setup);
char EffectiveParity(const LinkSetup& setup);
int EffectiveDataBits(const LinkSetup& setup);
int EffectiveStopBits(const LinkSetup& setup);
// Whether the station reconnects by itself: as set, or by default for Modbus only.
bool AutoReconnectOn(const LinkSetup& setup);
std::string HostOf(const LinkSetup& setup);
std::string DeviceOf(const LinkSetup& setup);

// A setup for Modbus TCP to host:port with the given response timeout (0: the default);
// everything else at its default.
LinkSetup TcpSetup(const std::string& host, int port, uint32_t timeoutMs = 0);

// Copies text into a fixed field, always NUL-terminated; false if it had to be cut.
bool SetTextField(char* field, size_t size, const std::string& text);

// Empty when the setup can be used; otherwise a sentence saying what is wrong.
std::string CheckSetup(const LinkSetup& setup);

// "Built-in skid", "TCP 10.0.0.7:502", "/dev/ttyUSB0 8E1".
std::string PortName(const LinkSetup& setup);
// "19200" for a serial line; "-" where no baud rate applies.
std::string BaudrateName(const LinkSetup& setup);

// Where the library keeps its setup file: the user's configuration folder.
std::string SetupFilePath(const char* iniFile);

// LinkReadSetup with the reason why a file that is there cannot be used ("[GoOnline] names
// no Driver"); LINK_ERR_SETUP_NOT_FOUND only when there is no file at all.
LinkResult ReadSetupFile(const char* iniFile, const char* setupName, LinkSetup* setup,
                         std::string* problem);

}  // namespace plc
