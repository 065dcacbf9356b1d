// The station's one PLC channel: its setup, handle, last result and the shared register
// read buffer, and the operations that load and edit the setup, open and close the
// channel and tell whether it is open.
#pragma once

#include <QString>
#include <cstdint>

#include "plc/LinkTypes.h"

class QWidget;

inline constexpr const char* kSetupFile = "Toravel.ini";
inline constexpr const char* kSetupName = "GoOnline";
inline constexpr int kRegBufferSize = 50;

extern LinkSetup ChannelSetup;
extern LinkHandle ChannelHandle;
extern LinkResult LastResult;
// Every register block read lands here; each user copies its values out at once.
extern int32_t RegBuffer[kRegBufferSize];

// Reads the setup file into ChannelSetup; returns the library's result (a missing file is
// LINK_ERR_SETUP_NOT_FOUND and leaves the built-in skid).
LinkResult LoadChannelSetup();
// Asks the library every time: the link may have closed itself since the last call.
bool IsOnline();
void OpenChannel(QWidget* parent, QString& statusText);
void CloseChannel(QWidget* parent, QString& statusText);
// True when the operator confirmed a setup in the dialog.
bool EditChannelSetup(QWidget* parent, QString& statusText);
// "Connection : OK" followed by the open channel's port and baud rate.
QString ConnectedStatusText();
// "Connection lost: " followed by the library's text for why the channel closed itself.
QString LostStatusText(LinkResult reason);
// Where the setup file lives, for messages about it.
QString SetupFileLocation();

// The prefix followed directly by the library's text for the code.
QString ResultText(LinkResult code, const QString& prefix);

// Puts the module back into its start-up state (tests start each case from here).
void ResetConnectModule();
