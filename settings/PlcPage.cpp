// The PLC control page: run, stop, restart, clear and clock commands on the open channel,
// each answered with the library's text in the status bar, and the heading that turns
// on the simulation window for the next start.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "plc/Connect.h"
#include "plc/Link.h"
#include "records/Hooks.h"
#include "settings/Instellingen.h"
#include "settings/PageStyle.h"
#include "settings/PlcControl.h"
#include "settings/RadioGroup.h"

namespace {

constexpr int kTop = 60;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 25;
constexpr int kButtonPitch = 40;
constexpr int kLeftX = 24;
constexpr int kMiddleX = 234;
constexpr int kRightX = 480;

QPushButton* AddButton(QWidget* page, const char* name, const char* caption, int x, int y) {
    auto* button = new QPushButton(caption, page);
    button->setObjectName(name);
    button->setGeometry(x, y, kButtonWidth, kButtonHeight);
    return button;
}

}  // namespace

void TInstelForm::buildPlcPage() {
    QWidget* page = TabSheet2;
    Label126 = settings::PageHeading(page, "PLC control", 4);
    Label126->setObjectName("Label126");
    // The heading is only as wide as its text, so that a click beside it does nothing.
    Label126->adjustSize();
    Label126->move((641 - Label126->width()) / 2, 4);

    BtnRun = AddButton(page, "BtnRun", "Run PLC", kLeftX, kTop);
    BtnStop = AddButton(page, "BtnStop", "Stop PLC", kLeftX, kTop + kButtonPitch);
    BtnRestart = AddButton(page, "BtnRestart", "Restart PLC", kLeftX, kTop + 2 * kButtonPitch);
    RadioGroup2 =
        new RadioGroup("Restart:", settings::RestartItems(), settings::kRestartStartItem, page);
    RadioGroup2->setObjectName("RadioGroup2");
    RadioGroup2->setGeometry(kLeftX + kButtonWidth + 8, kTop + 2 * kButtonPitch - 12, 84, 62);

    BtnClear = AddButton(page, "BtnClear", "Clear PLC", kMiddleX, kTop);
    RadioGroup1 =
        new RadioGroup("Resorses:", settings::ClearItems(), settings::kClearStartItem, page);
    RadioGroup1->setObjectName("RadioGroup1");
    RadioGroup1->setGeometry(kMiddleX + kButtonWidth + 8, kTop - 12, 112, 150);

    BTNKlockPLC = AddButton(page, "BTNKlockPLC", "Clock PLC", kRightX, kTop);

    connect(BtnRun, &QPushButton::clicked, this, &TInstelForm::BtnRunClick);
    connect(BtnStop, &QPushButton::clicked, this, &TInstelForm::BtnStopClick);
    connect(BtnRestart, &QPushButton::clicked, this, &TInstelForm::BtnRestartClick);
    connect(BtnClear, &QPushButton::clicked, this, &TInstelForm::BtnClearClick);
    connect(BTNKlockPLC, &QPushButton::clicked, this, &TInstelForm::BTNKlockPLCClick);
}

void TInstelForm::BtnRunClick() {
    ControlResult = LinkRun(ChannelHandle, 0);
    records::PlcCommand("Run", ControlResult);
    setStatusText(settings::CommandStatusText(ControlResult));
}

bool TInstelForm::confirm(const QString& question) {
    QMessageBox box(QMessageBox::Question, "Confirm", question, QMessageBox::Yes | QMessageBox::No,
                    this);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TInstelForm::BtnStopClick() {
    if (!confirm(settings::StopQuestion())) return;
    ControlResult = LinkStop(ChannelHandle, 0);
    records::PlcCommand("Stop", ControlResult);
    setStatusText(settings::CommandStatusText(ControlResult));
}

void TInstelForm::BtnRestartClick() {
    if (!confirm(settings::RestartQuestion(RadioGroup2->itemIndex()))) return;
    ControlResult = LinkRestart(ChannelHandle, 0, settings::RestartKind(RadioGroup2->itemIndex()));
    records::PlcCommand("Restart " + settings::RestartItems().value(RadioGroup2->itemIndex()),
                        ControlResult);
    setStatusText(settings::CommandStatusText(ControlResult));
}

void TInstelForm::BtnClearClick() {
    if (!confirm(settings::ClearQuestion(RadioGroup1->itemIndex()))) return;
    ControlResult = LinkClear(ChannelHandle, settings::ClearMedia(RadioGroup1->itemIndex()));
    records::PlcCommand(QString("Clear %1 (%2)")
                            .arg(settings::ClearItems().value(RadioGroup1->itemIndex()))
                            .arg(QChar(settings::ClearMedia(RadioGroup1->itemIndex()))),
                        ControlResult);
    setStatusText(settings::CommandStatusText(ControlResult));
}

void TInstelForm::BTNKlockPLCClick() {
    // The clock dialog reports its own outcome. With the link gone it cannot open, and
    // the status bar says why.
    LinkSetup probe{};
    const LinkResult open = LinkOpenState(ChannelHandle, &probe);
    if (open != LINK_OK) {
        ControlResult = open;
        setStatusText(settings::CommandStatusText(open));
        return;
    }
    ControlResult = LinkClockDialog(ChannelHandle, this);
    records::PlcCommand("Clock set", ControlResult);
}

void TInstelForm::Label126Click() {
    settings::WriteSimSwitch();
}
