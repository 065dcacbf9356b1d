#include "plc/Connect.h"

#include <QMessageBox>
#include <cstring>

#include "plc/Link.h"

LinkSetup ChannelSetup{};
LinkHandle ChannelHandle = 0;
LinkResult LastResult = 0;
int32_t RegBuffer[kRegBufferSize] = {};

void LoadChannelSetup() {
    LinkReadSetup(kSetupFile, kSetupName, &ChannelSetup);
}

bool IsOnline() {
    const LinkResult result = LinkOpenState(ChannelHandle, &ChannelSetup);
    return result == LINK_OK && ChannelSetup.IsOpen != 0;
}

QString ResultText(LinkResult code, const QString& prefix) {
    return prefix + QString::fromLatin1(LinkMessage(code));
}

void OpenChannel(QWidget* parent, QString& statusText) {
    LastResult = LinkConnect(&ChannelHandle, &ChannelSetup, 0, parent);
    statusText = ResultText(LastResult, "Connection : ");
    if (LastResult != LINK_OK) {
        statusText = "Disconnected";
        return;
    }
    char port[32] = {};
    char baud[32] = {};
    LinkPortName(&ChannelSetup, port, sizeof port);
    LinkBaudRateName(&ChannelSetup, baud, sizeof baud);
    statusText +=
        QString("   ") + QString::fromLatin1(port) + ", " + QString::fromLatin1(baud) + " bps";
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

void EditChannelSetup(QWidget* parent, QString& statusText) {
    if (IsOnline()) {
        QMessageBox::warning(parent, "Warning", "Disconnect before changing communication options!",
                             QMessageBox::Ok);
        if (QMessageBox::question(parent, "Confirm", "Disconnect?",
                                  QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
            Disconnect(parent, statusText);
        }
        return;
    }
    LastResult = LinkReadSetup(kSetupFile, kSetupName, &ChannelSetup);
    if (LinkSetupDialog(parent, &ChannelSetup) == 1)
        LastResult = LinkWriteSetup(kSetupFile, kSetupName, &ChannelSetup);
    statusText = ResultText(LastResult, "Read - write setup to ini.");
}

void ResetConnectModule() {
    std::memset(&ChannelSetup, 0, sizeof ChannelSetup);
    ChannelHandle = 0;
    LastResult = 0;
    std::memset(RegBuffer, 0, sizeof RegBuffer);
}
