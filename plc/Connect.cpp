#include "plc/Connect.h"

#include <QMessageBox>
#include <cstring>

#include "plc/Pcd.h"

PcdChanSetup ChannelSetup{};
PcdHandle ChannelHandle = 0;
PcdResult LastResult = 0;
int32_t RegBuffer[kRegBufferSize] = {};

void LoadChannelSetup() {
    PcdRdChanSetupFromIni(kSetupFile, kSetupName, &ChannelSetup);
}

bool IsOnline() {
    const PcdResult result = PcdGetOpenData(ChannelHandle, &ChannelSetup);
    return result == PCD_OK && ChannelSetup.IsOpen != 0;
}

QString ResultText(PcdResult code, const QString& prefix) {
    return prefix + QString::fromLatin1(PcdMessage(code));
}

void OpenChannel(QWidget* parent, QString& statusText) {
    LastResult = PcdConnectChannel(&ChannelHandle, &ChannelSetup, 0, parent);
    statusText = ResultText(LastResult, "Connection : ");
    if (LastResult != PCD_OK) {
        statusText = "Disconnected";
        return;
    }
    char port[32] = {};
    char baud[32] = {};
    PcdGetPortName(&ChannelSetup, port, sizeof port);
    PcdGetBaudrateName(&ChannelSetup, baud, sizeof baud);
    statusText +=
        QString("   ") + QString::fromLatin1(port) + ", " + QString::fromLatin1(baud) + " bps";
}

namespace {

void Disconnect(QWidget* parent, QString& statusText) {
    LastResult = PcdDisconnectChannel(ChannelHandle, 0, parent);
    statusText = ResultText(LastResult, "Disconnect : ");
    if (LastResult == PCD_OK) statusText = "Disconnected";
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
    LastResult = PcdRdChanSetupFromIni(kSetupFile, kSetupName, &ChannelSetup);
    if (PcdConnectionDialog(parent, &ChannelSetup) == 1)
        LastResult = PcdWrChanSetupToIni(kSetupFile, kSetupName, &ChannelSetup);
    statusText = ResultText(LastResult, "Read - write setup to ini.");
}

void ResetConnectModule() {
    std::memset(&ChannelSetup, 0, sizeof ChannelSetup);
    ChannelHandle = 0;
    LastResult = 0;
    std::memset(RegBuffer, 0, sizeof RegBuffer);
}
