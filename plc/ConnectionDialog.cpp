/*
 * Shows a modal form that edits a copy of a LinkSetup record and writes the copy back only when it
 * passes validation. A combo box picks the driver, and a stacked widget shows that driver's page.
 * The simulated page is text only, the TCP page takes host and port, and the RTU page takes the
 * serial settings; a Modbus mapping group and the common settings sit around them. On OK,
 * collect() turns every widget into a record, accept() checks it, and only then is it stored in
 * setup_. LinkSetupDialog wraps all this for callers outside Qt.
 */
#include "plc/ConnectionDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "modbus/BaudRates.h"
#include "plc/ChannelSetup.h"
#include "plc/Link.h"

namespace plc {

namespace {

// Sets the range before the value because QSpinBox clamps setValue to its current range. With the
// default 0..99 range, a TCP port of 502 set first would become 99.
QSpinBox* NumberBox(QWidget* parent, int min, int max, int value) {
    auto* box = new QSpinBox(parent);
    box->setRange(min, max);
    box->setValue(value);
    return box;
}

}  // namespace

ConnectionDialog::ConnectionDialog(QWidget* parent, const LinkSetup& setup)
    : QDialog(parent), setup_(setup) {
    setWindowTitle("PLC connection");
    setModal(true);

    driver_ = new QComboBox(this);
    // The item order must match the order of the pages added to pages_ below. The driver-change
    // handler shows page N for combo index N.
    driver_->addItem("Built-in simulated skid", LINK_DRIVER_SIMULATED);
    driver_->addItem("Modbus TCP", LINK_DRIVER_MODBUS_TCP);
    driver_->addItem("Modbus RTU (serial)", LINK_DRIVER_MODBUS_RTU);

    pages_ = new QStackedWidget(this);
    auto* simPage = new QLabel(
        "The station talks to a simulated skid that runs inside this program.\n"
        "No PLC or cable is needed.",
        pages_);
    simPage->setWordWrap(true);

    auto* tcpPage = new QWidget(pages_);
    auto* tcpForm = new QFormLayout(tcpPage);
    host_ = new QLineEdit(QString::fromStdString(HostOf(setup)), tcpPage);
    host_->setPlaceholderText("127.0.0.1");
    tcpPort_ = NumberBox(tcpPage, 1, 65535, static_cast<int>(EffectiveTcpPort(setup)));
    tcpForm->addRow("Host:", host_);
    tcpForm->addRow("Port:", tcpPort_);

    auto* rtuPage = new QWidget(pages_);
    auto* rtuForm = new QFormLayout(rtuPage);
    device_ = new QLineEdit(QString::fromStdString(DeviceOf(setup)), rtuPage);
    device_->setPlaceholderText("/dev/ttyUSB0");
    baud_ = new QComboBox(rtuPage);
    // The combo is editable so a rate missing from the list can be typed in; collect() parses the
    // text, not the selected item.
    baud_->setEditable(true);
    for (int rate : modbus::kBaudRates) baud_->addItem(QString::number(rate));
    baud_->setCurrentText(QString::number(EffectiveBaudrate(setup)));
    parity_ = new QComboBox(rtuPage);
    // Each item carries the parity character as its data. The current index is then chosen with
    // findData against the setup's parity.
    parity_->addItem("None", 'N');
    parity_->addItem("Even", 'E');
    parity_->addItem("Odd", 'O');
    parity_->setCurrentIndex(parity_->findData(EffectiveParity(setup)));
    dataBits_ = new QComboBox(rtuPage);
    dataBits_->addItems({"7", "8"});
    dataBits_->setCurrentText(QString::number(EffectiveDataBits(setup)));
    stopBits_ = new QComboBox(rtuPage);
    stopBits_->addItems({"1", "2"});
    stopBits_->setCurrentText(QString::number(EffectiveStopBits(setup)));
    rtuForm->addRow("Serial device:", device_);
    rtuForm->addRow("Baud rate:", baud_);
    rtuForm->addRow("Parity:", parity_);
    rtuForm->addRow("Data bits:", dataBits_);
    rtuForm->addRow("Stop bits:", stopBits_);

    // Stable object names let findChild look these widgets up by name.
    driver_->setObjectName("driver");
    host_->setObjectName("host");
    tcpPort_->setObjectName("port");
    device_->setObjectName("device");
    baud_->setObjectName("baudrate");
    parity_->setObjectName("parity");
    dataBits_->setObjectName("dataBits");
    stopBits_->setObjectName("stopBits");

    pages_->addWidget(simPage);
    pages_->addWidget(tcpPage);
    pages_->addWidget(rtuPage);

    auto* modbus = new QGroupBox("Modbus mapping", this);
    auto* modbusForm = new QFormLayout(modbus);
    unitId_ = NumberBox(modbus, 1, 247, static_cast<int>(EffectiveUnitId(setup)));
    flagBase_ = NumberBox(modbus, 0, 65535, static_cast<int>(setup.FlagBase));
    registerBase_ = NumberBox(modbus, 0, 65535, static_cast<int>(setup.RegisterBase));
    wordOrder_ = new QComboBox(modbus);
    wordOrder_->addItem("High word first", 0);
    wordOrder_->addItem("Low word first", 1);
    wordOrder_->setCurrentIndex(setup.LowWordFirst ? 1 : 0);
    modbusForm->addRow("Unit id:", unitId_);
    modbusForm->addRow("Coil of flag F0:", flagBase_);
    modbusForm->addRow("Holding register of R0:", registerBase_);
    modbusForm->addRow("Word order:", wordOrder_);
    // 0 stands for the default command block; the library fills in its address.
    controlBase_ = NumberBox(modbus, 0, 65528, static_cast<int>(setup.ControlBase));
    // At the minimum value 0 the box shows the word "default" instead of the number.
    controlBase_->setSpecialValueText("default");
    controlBase_->setObjectName("controlBase");
    modbusForm->addRow("Command block at register:", controlBase_);
    // toravel-plc tells its run state by itself; another PLC only when it keeps the
    // command word, which the operator says here.
    runState_ = new QCheckBox("Read the run state from the command word", modbus);
    // Only LINK_RUNSTATE_COMMAND shows as checked, so REPORTED and NEVER both appear unchecked;
    // collect() tells them apart again.
    runState_->setChecked(setup.RunState == LINK_RUNSTATE_COMMAND);
    runState_->setObjectName("runState");
    modbusForm->addRow(runState_);

    auto* common = new QFormLayout();
    timeout_ = NumberBox(this, 50, 60000, static_cast<int>(EffectiveTimeoutMs(setup)));
    timeout_->setSuffix(" ms");
    timeout_->setSingleStep(100);
    poll5_ = new QCheckBox("Poll every 5 seconds (instead of every second)", this);
    poll5_->setChecked(setup.Poll5Seconds != 0);
    poll5_->setObjectName("poll5");
    reconnect_ = new QCheckBox("Reconnect by itself while the PLC is away", this);
    reconnect_->setChecked(AutoReconnectOn(setup));
    reconnect_->setObjectName("reconnect");
    timeout_->setObjectName("timeout");
    common->addRow("Driver:", driver_);
    common->addRow("Response timeout:", timeout_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ConnectionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ConnectionDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(common);
    layout->addWidget(pages_);
    layout->addWidget(modbus);
    layout->addWidget(poll5_);
    layout->addWidget(reconnect_);
    layout->addWidget(buttons);

    // Index 0 is the simulated skid, which has no Modbus mapping, so the group is greyed out. The
    // reconnect check is driven by setup_.AutoReconnect, not by the box. A box the operator ticked
    // by hand is therefore reset on a driver change whenever the record still says DEFAULT.
    connect(driver_, &QComboBox::currentIndexChanged, this, [this, modbus](int index) {
        pages_->setCurrentIndex(index);
        modbus->setEnabled(index != 0);
        // A setup that never chose follows the default of the driver now picked.
        if (setup_.AutoReconnect == LINK_RECONNECT_DEFAULT) {
            // A throwaway copy with only the driver changed lets AutoReconnectOn report the
            // default for the newly picked driver.
            LinkSetup probe = setup_;
            probe.Driver = driver_->itemData(index).toUInt();
            reconnect_->setChecked(AutoReconnectOn(probe));
        }
    });
    // An unknown driver value falls back to the simulated skid. The first addItem already made
    // index 0 current before the handler was connected, so setting 0 again emits nothing. That is
    // why the page and the group's enabled state are also set directly.
    const int index = driver_->findData(setup.Driver);
    driver_->setCurrentIndex(index < 0 ? 0 : index);
    pages_->setCurrentIndex(driver_->currentIndex());
    modbus->setEnabled(driver_->currentIndex() != 0);
}

LinkSetup ConnectionDialog::collect() const {
    // Starting from setup_ carries every field the form does not show (Name, IsOpen, OpenHandle,
    // reserved bytes) into the result unchanged.
    LinkSetup s = setup_;
    s.Driver = driver_->currentData().toUInt();
    s.TimeoutMs = static_cast<uint32_t>(timeout_->value());
    s.Poll5Seconds = poll5_->isChecked() ? 1 : 0;
    // An explicit ON or OFF is always written, so after one accepted dialog the record no longer
    // follows the driver's default.
    s.AutoReconnect = reconnect_->isChecked() ? LINK_RECONNECT_ON : LINK_RECONNECT_OFF;
    s.UnitId = static_cast<uint32_t>(unitId_->value());
    s.FlagBase = static_cast<uint32_t>(flagBase_->value());
    s.RegisterBase = static_cast<uint32_t>(registerBase_->value());
    // Item data is 0 for high word first and 1 for low word first, matching the LowWordFirst
    // field.
    s.LowWordFirst = wordOrder_->currentData().toUInt();
    s.ControlBase = static_cast<uint32_t>(controlBase_->value());
    // A setup that said "never" keeps it unless the operator asks for the command word.
    if (runState_->isChecked())
        s.RunState = LINK_RUNSTATE_COMMAND;
    else if (s.RunState == LINK_RUNSTATE_COMMAND)
        s.RunState = LINK_RUNSTATE_REPORTED;
    // The TCP and RTU fields are collected whatever driver is chosen, so settings of the pages not
    // in use survive a driver switch.
    SetTextField(s.Host, sizeof s.Host, host_->text().trimmed().toStdString());
    s.TcpPort = static_cast<uint32_t>(tcpPort_->value());
    SetTextField(s.Device, sizeof s.Device, device_->text().trimmed().toStdString());
    bool ok = false;
    const uint32_t baud = baud_->currentText().trimmed().toUInt(&ok);
    s.Baudrate = ok ? baud : 1;  // 1 is refused by the check with a clear message
    s.Parity = static_cast<char>(parity_->currentData().toInt());
    // Data and stop bits are parsed from the fixed item texts "7"/"8" and "1"/"2".
    s.DataBits = static_cast<uint8_t>(dataBits_->currentText().toInt());
    s.StopBits = static_cast<uint8_t>(stopBits_->currentText().toInt());
    return s;
}

// Runs for the OK button. On any problem it shows a warning and returns without calling
// QDialog::accept, so the dialog stays open for correction.
void ConnectionDialog::accept() {
    const LinkSetup edited = collect();
    const std::string problem = CheckSetup(edited);
    if (!problem.empty()) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(problem));
        return;
    }
    // Compares UTF-8 byte counts with >= so one byte stays for the terminating NUL. The 128-byte
    // Host takes at most 127 bytes, and the 64-byte Device at most 63.
    if (host_->text().trimmed().toUtf8().size() >= static_cast<qsizetype>(sizeof edited.Host) ||
        device_->text().trimmed().toUtf8().size() >= static_cast<qsizetype>(sizeof edited.Device)) {
        QMessageBox::warning(this, windowTitle(), "The host or device name is too long.");
        return;
    }
    // setup_ changes only here, so after a cancel setup() still returns the record the dialog was
    // opened with.
    setup_ = edited;
    QDialog::accept();
}

}  // namespace plc

// Returns 1 only when the operator confirmed a valid setup. A null pointer, a cancel or an
// exception gives 0 and leaves *setup as it was.
int32_t LinkSetupDialog(QWidget* parent, LinkSetup* setup) {
    if (!setup) return 0;
    try {
        plc::ConnectionDialog dialog(parent, *setup);
        if (dialog.exec() != QDialog::Accepted) return 0;
        // The open-channel fields are taken from the caller's record as it is now and put back
        // after the copy, so editing a setup never changes what it says about the channel.
        const uint32_t isOpen = setup->IsOpen;
        const uint32_t handle = setup->OpenHandle;
        *setup = dialog.setup();
        setup->IsOpen = isOpen;
        setup->OpenHandle = handle;
        return 1;
    } catch (...) {
        return 0;
    }
}
