// The PLC control page: run, stop, restart, clear and clock commands on the open channel,
// each answered with the library's text in the status bar, and the heading that turns
// on the simulation window for the next start.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "plc/ClockDialog.h"
#include "plc/PlcSession.h"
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

void TInstelForm::command(plc::PlcReply* reply, bool changesSettings) {
    showOutcome("Command sent to PLC...");
    connect(reply, &plc::PlcReply::finished, this, [this, reply, changesSettings] {
        controlResult_ = reply->result();
        // The settings the page shows are no longer what the PLC holds: written back now,
        // they would overwrite what the command left there. Update first.
        if (changesSettings && controlResult_ == LINK_OK) setShownFromPlc(0);
        showOutcome(settings::CommandStatusText(controlResult_));
    });
}

void TInstelForm::BtnRunClick() {
    command(session_.run());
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
    command(session_.stop());
}

void TInstelForm::BtnRestartClick() {
    if (!confirm(settings::RestartQuestion(RadioGroup2->itemIndex()))) return;
    command(session_.restart(settings::RestartKind(RadioGroup2->itemIndex())));
}

void TInstelForm::BtnClearClick() {
    if (!confirm(settings::ClearQuestion(RadioGroup1->itemIndex()))) return;
    const int32_t media = settings::ClearMedia(RadioGroup1->itemIndex());
    command(session_.clear(media), settings::ClearChangesSettings(media));
}

void TInstelForm::BTNKlockPLCClick() {
    // The clock dialog reports its own outcome. It opens only on a PLC whose clock could
    // be read; otherwise the status bar says why.
    if (!session_.isOnline()) {
        controlResult_ = LINK_ERR_NOT_OPEN;
        setStatusText(settings::CommandStatusText(LINK_ERR_NOT_OPEN));
        return;
    }
    plc::PlcReply* reply = session_.readClock();
    connect(reply, &plc::PlcReply::finished, this, [this, reply] {
        if (reply->result() != LINK_OK) {
            controlResult_ = reply->result();
            showOutcome(settings::CommandStatusText(controlResult_));
            return;
        }
        // Outside the reply's signal: the dialog runs an event loop of its own.
        QMetaObject::invokeMethod(
            this, [this] { plc::ShowClockDialog(session_, this); }, Qt::QueuedConnection);
    });
}

void TInstelForm::Label126Click() {
    settings::WriteSimSwitch();
}
