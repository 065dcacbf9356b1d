// The station's side of the channel setup and of connection texts: loading and editing the
// setup file (on the window thread: a file and a dialog, no PLC traffic), and the texts
// panel 0 shows for the link's state. The channel itself belongs to the PLC session.
#pragma once

#include <QString>

#include "plc/LinkTypes.h"
#include "plc/SessionTypes.h"

class QWidget;

inline constexpr const char* kSetupFile = "Toravel.ini";
inline constexpr const char* kSetupName = "GoOnline";

// Reads the setup file into setup; returns the library's result (a missing file is
// LINK_ERR_SETUP_NOT_FOUND and leaves the built-in skid) and, for a file that cannot be
// used, what is wrong with it.
LinkResult LoadChannelSetup(LinkSetup& setup, QString* problem = nullptr);
// Connection settings while off-line: reads the file again, shows the connection dialog
// and stores a confirmed setup. statusText says how the file read or write went. True when
// the operator confirmed a setup.
bool EditChannelSetup(QWidget* parent, LinkSetup& setup, QString& statusText);
// Connection settings while on-line: the warning and the question whether to disconnect.
// True when the operator chose to disconnect.
bool AskDisconnectForSetup(QWidget* parent);

// "Connection : OK" followed by the open channel's port and baud rate.
QString ConnectedStatusText(const plc::SessionStatus& status);
// "Connection lost: " followed by the library's text for why the channel closed itself.
QString LostStatusText(LinkResult reason);
// "Reconnecting to the PLC (attempt 2)", "Reconnect attempt 2 failed: ...".
QString ReconnectStatusText(const plc::SessionStatus& status);
// Where the setup file lives, for messages about it.
QString SetupFileLocation();

// The prefix followed directly by the library's text for the code.
QString ResultText(LinkResult code, const QString& prefix);
