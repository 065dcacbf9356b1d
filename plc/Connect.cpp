/*
 * Loads and edits the channel setup file on the window thread and builds the connection status
 * texts, each one a prefix followed by the library's message for a result code.
 */
#include "plc/Connect.h"

#include <QMessageBox>

#include "plc/ChannelSetup.h"
#include "plc/Link.h"

LinkResult LoadChannelSetup(LinkSetup& setup, QString* problem) {
    std::string why;
    const LinkResult result = plc::ReadSetupFile(kSetupFile, kSetupName, &setup, &why);
    // problem is always overwritten, with an empty text when ReadSetupFile reported no problem.
    if (problem) *problem = QString::fromStdString(why);
    return result;
}

QString SetupFileLocation() {
    return QString::fromStdString(plc::SetupFilePath(kSetupFile));
}

QString ResultText(LinkResult code, const QString& prefix) {
    // The library's message is decoded as Latin-1.
    return prefix + QString::fromLatin1(LinkMessage(code));
}

QString ConnectedStatusText(const plc::SessionStatus& status) {
    return ResultText(LINK_OK, "Connection : ") + QString("   ") +
           QString::fromStdString(status.portName) + ", " +
           QString::fromStdString(status.baudRateName) + " bps";
}

QString LostStatusText(LinkResult reason) {
    return ResultText(reason, "Connection lost: ");
}

QString ReconnectStatusText(const plc::SessionStatus& status) {
    if (status.cause == plc::StatusCause::ReconnectFailed)
        return ResultText(status.result,
                          QString("Reconnect attempt %1 failed: ").arg(status.attempt));
    return QString("Reconnecting to the PLC (attempt %1)").arg(status.attempt);
}

bool AskDisconnectForSetup(QWidget* parent) {
    // The warning always comes first; only a Yes to the question that follows counts as a choice
    // to disconnect.
    QMessageBox::warning(parent, "Warning", "Disconnect before changing communication options!",
                         QMessageBox::Ok);
    return QMessageBox::question(parent, "Confirm", "Disconnect?",
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool EditChannelSetup(QWidget* parent, LinkSetup& setup, QString& statusText) {
    LinkResult result = LinkReadSetup(kSetupFile, kSetupName, &setup);
    // The dialog returns 1 when the operator confirmed the setup.
    const bool confirmed = LinkSetupDialog(parent, &setup) == 1;
    if (confirmed) result = LinkWriteSetup(kSetupFile, kSetupName, &setup);
    // Without confirmation, the status text reports the read's result; after confirmation, it
    // reports the write's.
    statusText = ResultText(result, "Read - write setup to ini.");
    return confirmed;
}
