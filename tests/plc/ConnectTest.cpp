// The connection module: the setup file and the connection dialog, and the texts panel 0
// shows for the link's state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>

#include "plc/ChannelSetup.h"
#include "plc/Connect.h"
#include "plc/Link.h"
#include "tests/support/TestEnvironment.h"

namespace {

class ConnectTest : public ::testing::Test {
  protected:
    // Each test starts with no setup file, so reads report it as not found.
    void SetUp() override { testenv::ClearConfig(); }
    QString status;
    // Zero-initialised, which the setup tests treat as the built-in simulated skid.
    LinkSetup setup{};
};

// The exact wording is checked, spacing included, since panel 0 shows these strings as they are.
TEST_F(ConnectTest, StatusTextsSayWhatTheLinkDoes) {
    plc::SessionStatus s;
    s.portName = "TCP 10.0.0.7:502";
    s.baudRateName = "-";
    EXPECT_EQ(ConnectedStatusText(s), "Connection : OK   TCP 10.0.0.7:502, - bps");
    EXPECT_EQ(LostStatusText(LINK_ERR_TIMEOUT),
              "Connection lost: No response from PLC (timeout), channel closed");
    s.attempt = 2;
    s.cause = plc::StatusCause::Reconnecting;
    EXPECT_EQ(ReconnectStatusText(s), "Reconnecting to the PLC (attempt 2)");
    s.cause = plc::StatusCause::ReconnectFailed;
    s.result = LINK_ERR_CONNECT;
    EXPECT_EQ(ReconnectStatusText(s), "Reconnect attempt 2 failed: PLC not reachable");
}

TEST_F(ConnectTest, SettingsWhileOnlineAskBeforeDisconnecting) {
    // Each round registers its answers anew; the second handler is registered from inside the
    // first, so it answers the question that follows the warning.
    for (const char* answer : {"No", "Yes"}) {
        // The warning first, then the question.
        testenv::AnswerNextModal([answer](QWidget* box) {
            testenv::ClickButton(box, "OK");
            testenv::AnswerNextModal(
                [answer](QWidget* question) { testenv::ClickButton(question, answer); });
        });
        // Only the "Yes" round returns true.
        EXPECT_EQ(AskDisconnectForSetup(nullptr), QString(answer) == "Yes");
    }
    // Both rounds' messages are collected in the order shown: warning, then question, twice.
    EXPECT_EQ(testenv::TakeShownMessages(),
              QStringList({"Disconnect before changing communication options!", "Disconnect?",
                           "Disconnect before changing communication options!", "Disconnect?"}));
}

TEST_F(ConnectTest, EditOfflineCancelledShowsTheReadResult) {
    // Cancels the dialog without changing anything.
    testenv::AnswerNextModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    setup.Driver = LINK_DRIVER_MODBUS_TCP;  // what the file holds counts, not what was held
    EXPECT_FALSE(EditChannelSetup(nullptr, setup, status));
    // The status is the fixed prefix followed by the read's result text; the file is absent after
    // ClearConfig.
    EXPECT_EQ(status,
              QString("Read - write setup to ini.") + LinkMessage(LINK_ERR_SETUP_NOT_FOUND));
    // Even when cancelled, the record holds what the read produced: the simulated default.
    EXPECT_EQ(setup.Driver, static_cast<uint32_t>(LINK_DRIVER_SIMULATED));
}

TEST_F(ConnectTest, EditOfflineConfirmedWritesTheSetup) {
    bool reconnectOffered = false;
    testenv::AnswerNextModal([&](QWidget* dialog) {
        auto* reconnect = dialog->findChild<QCheckBox*>("reconnect");
        // The checkbox starts from the driver read in, here the built-in default.
        EXPECT_FALSE(reconnect->isChecked());  // off by default for the built-in skid
        auto* driver = dialog->findChild<QComboBox*>("driver");
        driver->setCurrentIndex(1);                 // Modbus TCP
        // Read straight after the driver change, to show that switching to Modbus turns it on.
        reconnectOffered = reconnect->isChecked();  // on by default for Modbus
        dialog->findChild<QLineEdit*>("host")->setText("192.0.2.10");
        // Another PLC that keeps the command word: its run state is read from it.
        auto* runState = dialog->findChild<QCheckBox*>("runState");
        EXPECT_FALSE(runState->isChecked());
        runState->setChecked(true);
        // OK accepts the dialog; the values are then written to section GoOnline of Toravel.ini.
        testenv::ClickButton(dialog, "OK");
    });
    EXPECT_TRUE(EditChannelSetup(nullptr, setup, status));
    EXPECT_TRUE(reconnectOffered);
    // The status is the prefix followed by the write's result text.
    EXPECT_EQ(status, "Read - write setup to ini.OK");
    LinkSetup stored{};
    ASSERT_EQ(LinkReadSetup("Toravel.ini", "GoOnline", &stored), LINK_OK);
    EXPECT_EQ(stored.Driver, static_cast<uint32_t>(LINK_DRIVER_MODBUS_TCP));
    EXPECT_EQ(plc::HostOf(stored), "192.0.2.10");
    // The stored value is an explicit ON, not the default.
    EXPECT_EQ(stored.AutoReconnect, static_cast<uint32_t>(LINK_RECONNECT_ON));
    EXPECT_EQ(stored.RunState, static_cast<uint32_t>(LINK_RUNSTATE_COMMAND));

    // Switched off, it stays off, also for Modbus.
    testenv::AnswerNextModal([](QWidget* dialog) {
        auto* reconnect = dialog->findChild<QCheckBox*>("reconnect");
        EXPECT_TRUE(reconnect->isChecked());
        reconnect->setChecked(false);
        testenv::ClickButton(dialog, "OK");
    });
    EditChannelSetup(nullptr, setup, status);
    ASSERT_EQ(LinkReadSetup("Toravel.ini", "GoOnline", &stored), LINK_OK);
    // An unchecked box is stored as an explicit OFF, which overrides Modbus's default of retrying.
    EXPECT_EQ(stored.AutoReconnect, static_cast<uint32_t>(LINK_RECONNECT_OFF));
    EXPECT_FALSE(plc::AutoReconnectOn(stored));
}

// Modbus TCP is chosen so the host field is required.
TEST_F(ConnectTest, ConnectionDialogRefusesAnEmptyHost) {
    testenv::AnswerNextModal([](QWidget* dialog) {
        dialog->findChild<QComboBox*>("driver")->setCurrentIndex(1);
        dialog->findChild<QLineEdit*>("host")->clear();
        // The refusal is a message box on top of the dialog; then cancel the dialog.
        testenv::AnswerNextModal([dialog](QWidget* box) {
            testenv::ClickButton(box, "OK");
            qobject_cast<QDialog*>(dialog)->reject();
        });
        testenv::ClickButton(dialog, "OK");
    });
    LinkSetup setup{};
    // 0 is what the dialog returns when cancelled.
    EXPECT_EQ(LinkSetupDialog(nullptr, &setup), 0);
    EXPECT_EQ(testenv::TakeShownMessages(),
              QStringList({"Enter the PLC's host name or IP address."}));
}

}  // namespace
