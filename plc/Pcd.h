// The PLC communication library. Every exchange with the skid's PLC goes through these
// functions; they hand the work to the driver chosen by the channel setup (built-in
// simulated skid, Modbus TCP or Modbus RTU). All calls block the calling thread until the
// PLC has answered or the response timeout has passed. Nothing throws.
#pragma once

#include "plc/PcdTypes.h"

class QWidget;

// Channel setup file (kept in the user's configuration folder).
PcdResult PcdRdChanSetupFromIni(const char* iniFile, const char* setupName, PcdChanSetup* setup);
PcdResult PcdWrChanSetupToIni(const char* iniFile, const char* setupName,
                              const PcdChanSetup* setup);

// Modal connection dialog; returns 1 when the operator confirmed, 0 otherwise.
int32_t PcdConnectionDialog(QWidget* parent, PcdChanSetup* setup);

PcdResult PcdConnectChannel(PcdHandle* handle, PcdChanSetup* setup, uint32_t flags,
                            QWidget* parent);
PcdResult PcdDisconnectChannel(PcdHandle handle, uint32_t flags, QWidget* parent);
// Fills the open channel's data into setup; IsOpen stays 0 while the channel is closed.
PcdResult PcdGetOpenData(PcdHandle handle, PcdChanSetup* setup);

PcdResult PcdGetPortName(const PcdChanSetup* setup, char* buffer, int32_t size);
PcdResult PcdGetBaudrateName(const PcdChanSetup* setup, char* buffer, int32_t size);
// Text for a result code; the pointer stays valid for the life of the process.
const char* PcdMessage(PcdResult code);

// Registers: 32-bit values. Flags: one character each, '1' set, '0' cleared; a read
// writes count characters and a terminating NUL, so the buffer needs count + 1 bytes.
PcdResult PcdRdRTC(PcdHandle handle, int32_t media, int32_t address, int32_t count,
                   int32_t* buffer);
PcdResult PcdWrRTC(PcdHandle handle, int32_t media, int32_t address, int32_t count,
                   const int32_t* values);
PcdResult PcdRdIOF(PcdHandle handle, int32_t media, int32_t address, int32_t count, char* buffer);
PcdResult PcdWrOF(PcdHandle handle, int32_t media, int32_t address, int32_t count,
                  const char* values);

PcdResult PcdRun(PcdHandle handle, uint32_t flags);
PcdResult PcdStop(PcdHandle handle, uint32_t flags);
// mode 0 = cold restart, 1 = warm restart.
PcdResult PcdRestart(PcdHandle handle, uint32_t flags, int32_t mode);
PcdResult PcdClear(PcdHandle handle, int32_t media);

PcdResult PcdRdClock(PcdHandle handle, PcdClock* clock);
PcdResult PcdWrClock(PcdHandle handle, const PcdClock* clock);
// Modal dialog showing the PLC's clock beside the PC's, to set the PLC clock.
PcdResult PcdSetClockDialog(PcdHandle handle, QWidget* parent);

PcdResult PcdComUnloadDrv(int32_t flags);
PcdResult PcdExitInterface();
