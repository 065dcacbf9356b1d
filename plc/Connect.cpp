#include "plc/Connect.h"

#include <QMessageBox>
#include <cstring>

#include "plc/ChannelSetup.h"
#include "plc/Link.h"

LinkSetup ChannelSetup{};
LinkHandle ChannelHandle = 0;
LinkResult LastResult = 0;
int32_t RegBuffer[kRegBufferSize] = {};

LinkResult LoadChannelSetup() {
    return LinkReadSetup(kSetupFile, kSetupName, &ChannelSetup);
}

QString SetupFileLocation() {
    return QString::fromStdString(plc::SetupFilePath(kSetupFile));
}

bool IsOnline() {
    const LinkResult result = LinkOpenState(ChannelHandle, &ChannelSetup);
    return result == LINK_OK && ChannelSetup.IsOpen != 0;
}

QString ResultText(LinkResult code, const QString& prefix) {
    return prefix + QString::fromLatin1(LinkMessage(code));
}

QString ConnectedStatusText() {
    char port[32] = {};
    char baud[32] = {};
    LinkPortName(&ChannelSetup, port, sizeof port);
    LinkBaudRateName(&ChannelSetup, baud, sizeof baud);
    return ResultText(LINK_OK, "Connection : ") + QString("   ") + QString::fromLatin1(port) +
           ", " + QString::fromLatin1(baud) + " bps";
}

QString LostStatusText(LinkResult reason) {
    return ResultText(reason, "Connection lost: ");
}

void OpenChannel(QWidget* parent, QString& statusText) {
    LastResult = LinkConnect(&ChannelHandle, &ChannelSetup, 0, parent);
    // A failed connect says why: the operator can tell a wrong address from a PLC that
    // is switched off.
    statusText = ResultText(LastResult, "Connection : ");
    if (LastResult != LINK_OK) return;
    statusText = ConnectedStatusText();
}

namespace {

void Disconnect(QWidget* parent, QString& statusText) {
    LastResult = LinkDisconnect(ChannelHandle, 0, parent);
    statusText = ResultText(LastResult, "Disconnect : ");
    if (LastResult == LINK_OK) statusText = "Disconnected";
}

}  // namespace

void CloseChannel(QWidget* parent, QString& statusText) {
    if (IsOnline()) {
        Disconnect(parent, statusText);
    } else {
        statusText = "Disconnected";
    }
}

bool EditChannelSetup(QWidget* parent, QString& statusText) {
    if (IsOnline()) {
        QMessageBox::warning(parent, "Warning", "Disconnect before changing communication options!",
                             QMessageBox::Ok);
        if (QMessageBox::question(parent, "Confirm", "Disconnect?",
                                  QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
            Disconnect(parent, statusText);
        }
        return false;
    }
    LastResult = LinkReadSetup(kSetupFile, kSetupName, &ChannelSetup);
    const bool confirmed = LinkSetupDialog(parent, &ChannelSetup) == 1;
    if (confirmed) LastResult = LinkWriteSetup(kSetupFile, kSetupName, &ChannelSetup);
    statusText = ResultText(LastResult, "Read - write setup to ini.");
    return confirmed;
}

void ResetConnectModule() {
    std::memset(&ChannelSetup, 0, sizeof ChannelSetup);
    ChannelHandle = 0;
    LastResult = 0;
    std::memset(RegBuffer, 0, sizeof RegBuffer);
}
