// The PLC communication library. Every exchange with the skid's PLC goes through these
// functions; they hand the work to the driver chosen by the channel setup (built-in
// simulated skid, Modbus TCP or Modbus RTU). All calls block the calling thread until the
// PLC has answered or the response timeout has passed, so the station makes them on the
// PLC session's thread only. Nothing throws.
#pragma once

#include "plc/LinkTypes.h"

class QWidget;

// Channel setup file (kept in the user's configuration folder).
LinkResult LinkReadSetup(const char* iniFile, const char* setupName, LinkSetup* setup);
LinkResult LinkWriteSetup(const char* iniFile, const char* setupName, const LinkSetup* setup);

// Modal connection dialog; returns 1 when the operator confirmed, 0 otherwise.
int32_t LinkSetupDialog(QWidget* parent, LinkSetup* setup);

LinkResult LinkConnect(LinkHandle* handle, LinkSetup* setup, uint32_t flags, QWidget* parent);
LinkResult LinkDisconnect(LinkHandle handle, uint32_t flags, QWidget* parent);
// Fills the open channel's data into setup; IsOpen stays 0 while the channel is closed.
LinkResult LinkOpenState(LinkHandle handle, LinkSetup* setup);

// The failure that made an open channel close itself (timeout, broken connection, bad
// reply); LINK_OK while it is open or after a disconnect.
LinkResult LinkCloseReason(LinkHandle handle);

LinkResult LinkPortName(const LinkSetup* setup, char* buffer, int32_t size);
LinkResult LinkBaudRateName(const LinkSetup* setup, char* buffer, int32_t size);
// Text for a result code; the pointer stays valid for the life of the process.
const char* LinkMessage(LinkResult code);

// Registers: 32-bit values. Flags: one character each, '1' set, '0' cleared; a read
// writes count characters and a terminating NUL, so the buffer needs count + 1 bytes.
LinkResult LinkReadRegisters(LinkHandle handle, int32_t media, int32_t address, int32_t count,
                             int32_t* buffer);
LinkResult LinkWriteRegisters(LinkHandle handle, int32_t media, int32_t address, int32_t count,
                              const int32_t* values);
LinkResult LinkReadFlags(LinkHandle handle, int32_t media, int32_t address, int32_t count,
                         char* buffer);
LinkResult LinkWriteFlag(LinkHandle handle, int32_t media, int32_t address, int32_t count,
                         const char* values);

LinkResult LinkRun(LinkHandle handle, uint32_t flags);
LinkResult LinkStop(LinkHandle handle, uint32_t flags);
// mode 0 = cold restart, 1 = warm restart.
LinkResult LinkRestart(LinkHandle handle, uint32_t flags, int32_t mode);
LinkResult LinkClear(LinkHandle handle, int32_t media);
// *running := 1 while the PLC program runs, 0 while it is stopped.
LinkResult LinkRunState(LinkHandle handle, int32_t* running);

LinkResult LinkReadClock(LinkHandle handle, LinkClock* clock);
LinkResult LinkWriteClock(LinkHandle handle, const LinkClock* clock);

LinkResult LinkUnloadDriver(int32_t flags);
LinkResult LinkExit();
