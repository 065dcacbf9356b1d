// One list of baud rates: what the connection dialog offers, what a setup accepts and what
// toravel-plc serves a serial line at are the same rates.
#include <gtest/gtest.h>

#include <QComboBox>

#include "plc/ChannelSetup.h"
#include "plc/ConnectionDialog.h"
#include "softplc/server/SerialLine.h"

namespace {

TEST(BaudRates, DialogSetupAndServerAgree) {
    LinkSetup setup{};
    setup.Driver = LINK_DRIVER_MODBUS_RTU;
    plc::SetTextField(setup.Device, sizeof setup.Device, "/dev/ttyUSB0");

    // The dialog's baud rate box holds exactly the list, in its order.
    plc::ConnectionDialog dialog(nullptr, setup);
    QStringList offered;
    for (QComboBox* box : dialog.findChildren<QComboBox*>()) {
        if (box->findText("19200") < 0) continue;
        for (int i = 0; i < box->count(); ++i) offered << box->itemText(i);
    }
    QStringList listed;
    for (int rate : modbus::kBaudRates) listed << QString::number(rate);
    EXPECT_EQ(offered, listed);

    const struct {
        uint32_t baud;
        bool valid;
    } cases[] = {{1200, true}, {9600, true},   {19200, true},   {115200, true}, {230400, true},
                 {300, false}, {14400, false}, {460800, false}, {921600, false}};
    for (const auto& c : cases) {
        setup.Baudrate = c.baud;
        EXPECT_EQ(plc::CheckSetup(setup).empty(), c.valid) << c.baud;
        EXPECT_EQ(softplc::server::SerialBaudSupported(static_cast<int>(c.baud)), c.valid)
            << c.baud;
    }
}

}  // namespace
