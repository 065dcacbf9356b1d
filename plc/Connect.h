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

void LoadChannelSetup();
// Asks the library every time: the link may have closed itself since the last call.
bool IsOnline();
void OpenChannel(QWidget* parent, QString& statusText);
void CloseChannel(QWidget* parent, QString& statusText);
void EditChannelSetup(QWidget* parent, QString& statusText);
// The prefix followed directly by the library's text for the code.
QString ResultText(LinkResult code, const QString& prefix);

// Puts the module back into its start-up state (tests start each case from here).
void ResetConnectModule();
