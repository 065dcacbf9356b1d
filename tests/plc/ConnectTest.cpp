// The connection module: opening, closing and editing the one channel.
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
#include "tests/support/FakePlc.h"
#include "tests/support/TestEnvironment.h"

namespace {

class ConnectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testenv::ClearConfig();
        ResetConnectModule();
    }
    void TearDown() override { LinkExit(); }
    fake::FakePlc plc;
    QString status;
};

TEST_F(ConnectTest, OpenReportsPortAndBaudrate) {
    OpenChannel(nullptr, status);
    EXPECT_EQ(LastResult, LINK_OK);
    EXPECT_TRUE(IsOnline());
    EXPECT_EQ(status, "Connection : OK   Built-in skid, - bps");
    CloseChannel(nullptr, status);
    EXPECT_EQ(status, "Disconnected");
    EXPECT_FALSE(IsOnline());
}

TEST_F(ConnectTest, FailedOpenSaysWhyAndKeepsTheCode) {
    plc.connectResult = LINK_ERR_CONNECT;
    OpenChannel(nullptr, status);
    EXPECT_EQ(status, "Connection : PLC not reachable");
    EXPECT_EQ(LastResult, LINK_ERR_CONNECT);
    EXPECT_FALSE(IsOnline());
}

TEST_F(ConnectTest, AcceptedButNeverOpenLeavesTheConnectionLine) {
    plc.connectButNotOpen = true;
    OpenChannel(nullptr, status);
    EXPECT_TRUE(status.startsWith("Connection : OK"));
    EXPECT_FALSE(IsOnline());
}

TEST_F(ConnectTest, FailedDisconnectShowsTheLibraryText) {
    OpenChannel(nullptr, status);
    plc.disconnectResult = LINK_ERR_LINK_LOST;
    CloseChannel(nullptr, status);
    EXPECT_EQ(status, QString("Disconnect : ") + LinkMessage(LINK_ERR_LINK_LOST));
    CloseChannel(nullptr, status);  // closed already: nothing to disconnect
    EXPECT_EQ(status, "Disconnected");
}

TEST_F(ConnectTest, IsOnlineAsksTheLibraryEveryTime) {
    OpenChannel(nullptr, status);
    EXPECT_TRUE(IsOnline());
    plc.dropLink();
    EXPECT_FALSE(IsOnline());
    EXPECT_EQ(ChannelSetup.IsOpen, 0u);
}

TEST_F(ConnectTest, EditWhileOnlineAsksBeforeDisconnecting) {
    OpenChannel(nullptr, status);
    const QString before = status;
    for (const char* answer : {"&No", "&Yes"}) {
        // The warning first, then the question.
        testenv::AnswerNextModal([answer](QWidget* box) {
            testenv::ClickButton(box, "OK");
            testenv::AnswerNextModal([answer](QWidget* question) {
                testenv::ClickButton(question, QString(answer).remove('&'));
            });
        });
        EditChannelSetup(nullptr, status);
        if (QString(answer) == "&No") {
            EXPECT_TRUE(IsOnline());
            EXPECT_EQ(status, before);
        } else {
            EXPECT_FALSE(IsOnline());
            EXPECT_EQ(status, "Disconnected");
        }
    }
    EXPECT_EQ(testenv::TakeShownMessages(),
              QStringList({"Disconnect before changing communication options!", "Disconnect?",
                           "Disconnect before changing communication options!", "Disconnect?"}));
}

TEST_F(ConnectTest, EditOfflineCancelledShowsTheReadResult) {
    testenv::AnswerNextModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    EditChannelSetup(nullptr, status);
    EXPECT_EQ(status,
              QString("Read - write setup to ini.") + LinkMessage(LINK_ERR_SETUP_NOT_FOUND));
    EXPECT_EQ(ChannelSetup.Driver, static_cast<uint32_t>(LINK_DRIVER_SIMULATED));
}

TEST_F(ConnectTest, EditOfflineConfirmedWritesTheSetup) {
    bool reconnectOffered = false;
    testenv::AnswerNextModal([&](QWidget* dialog) {
        auto* reconnect = dialog->findChild<QCheckBox*>("reconnect");
        EXPECT_FALSE(reconnect->isChecked());  // off by default for the built-in skid
        auto* driver = dialog->findChild<QComboBox*>("driver");
        driver->setCurrentIndex(1);                 // Modbus TCP
        reconnectOffered = reconnect->isChecked();  // on by default for Modbus
        dialog->findChild<QLineEdit*>("host")->setText("192.0.2.10");
        testenv::ClickButton(dialog, "OK");
    });
    EXPECT_TRUE(EditChannelSetup(nullptr, status));
    EXPECT_TRUE(reconnectOffered);
    EXPECT_EQ(status, "Read - write setup to ini.OK");
    LinkSetup stored{};
    ASSERT_EQ(LinkReadSetup("Toravel.ini", "GoOnline", &stored), LINK_OK);
    EXPECT_EQ(stored.Driver, static_cast<uint32_t>(LINK_DRIVER_MODBUS_TCP));
    EXPECT_EQ(plc::HostOf(stored), "192.0.2.10");
    EXPECT_EQ(stored.AutoReconnect, static_cast<uint32_t>(LINK_RECONNECT_ON));

    // Switched off, it stays off, also for Modbus.
    testenv::AnswerNextModal([](QWidget* dialog) {
        auto* reconnect = dialog->findChild<QCheckBox*>("reconnect");
        EXPECT_TRUE(reconnect->isChecked());
        reconnect->setChecked(false);
        testenv::ClickButton(dialog, "OK");
    });
    EditChannelSetup(nullptr, status);
    ASSERT_EQ(LinkReadSetup("Toravel.ini", "GoOnline", &stored), LINK_OK);
    EXPECT_EQ(stored.AutoReconnect, static_cast<uint32_t>(LINK_RECONNECT_OFF));
    EXPECT_FALSE(plc::AutoReconnectOn(stored));
}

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
    EXPECT_EQ(LinkSetupDialog(nullptr, &setup), 0);
    EXPECT_EQ(testenv::TakeShownMessages(),
              QStringList({"Enter the PLC's host name or IP address."}));
}

}  // namespace
