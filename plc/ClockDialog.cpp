/*
 * Implements the modal PLC clock dialog over a PlcSession. A one-second timer calls refresh, which
 * shows the PC time and, unless a read is pending, asks the session for the PLC clock and shows
 * the answer when the reply finishes. Both set buttons go through write, which sends the time and
 * calls refresh once the set completes, so the display then shows the PLC's new clock. LinkClock
 * and QDateTime convert field by field, down to the second.
 */
#include "plc/ClockDialog.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "plc/Link.h"
#include "plc/PlcSession.h"

namespace plc {

namespace {
constexpr const char* kShown = "dd-MM-yyyy  HH:mm:ss";
}

QDateTime ToDateTime(const LinkClock& c) {
    // No time zone is given, so the fields are taken as local time.
    return QDateTime(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second));
}

LinkClock ToLinkClock(const QDateTime& t) {
    return {t.date().year(), t.date().month(),  t.date().day(),
            t.time().hour(), t.time().minute(), t.time().second()};
}

ClockDialog::ClockDialog(PlcSession& session, QWidget* parent)
    : QDialog(parent), session_(session) {
    setWindowTitle("PLC clock");
    setModal(true);

    plcTime_ = new QLabel(this);
    pcTime_ = new QLabel(this);
    status_ = new QLabel(this);
    QFont big = plcTime_->font();
    big.setBold(true);
    plcTime_->setFont(big);
    pcTime_->setFont(big);

    // The editor starts at the PC's current time.
    chosen_ = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    chosen_->setDisplayFormat("dd-MM-yyyy HH:mm:ss");
    chosen_->setCalendarPopup(true);

    auto* toPc = new QPushButton("Set PLC to PC time", this);
    auto* toChosen = new QPushButton("Set PLC to this time", this);
    connect(toPc, &QPushButton::clicked, this, &ClockDialog::setToPcTime);
    connect(toChosen, &QPushButton::clicked, this, &ClockDialog::setToChosenTime);

    auto* grid = new QGridLayout();
    grid->addWidget(new QLabel("PLC clock:", this), 0, 0);
    grid->addWidget(plcTime_, 0, 1);
    grid->addWidget(new QLabel("PC clock:", this), 1, 0);
    grid->addWidget(pcTime_, 1, 1);
    grid->addWidget(toPc, 2, 1);
    grid->addWidget(new QLabel("Other time:", this), 3, 0);
    grid->addWidget(chosen_, 3, 1);
    grid->addWidget(toChosen, 4, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &ClockDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(status_);
    layout->addWidget(buttons);

    ticker_ = new QTimer(this);
    connect(ticker_, &QTimer::timeout, this, &ClockDialog::refresh);
    ticker_->start(1000);
    // The first read happens at once rather than a second later.
    refresh();
}

void ClockDialog::refresh() {
    pcTime_->setText(QDateTime::currentDateTime().toString(kShown));
    // One read at a time: a slow PLC is not asked again before it has answered.
    if (reading_) return;
    reading_ = true;
    PlcReply* reply = session_.readClock();
    // Using this as the context means the handler is dropped if the dialog is destroyed first.
    connect(reply, &PlcReply::finished, this, [this, reply] {
        reading_ = false;
        if (reply->result() == LINK_OK) {
            plcTime_->setText(ToDateTime(reply->outcome().clock).toString(kShown));
            return;
        }
        plcTime_->setText("----");
        status_->setText(QString("Reading PLC clock: ") + LinkMessage(reply->result()));
        // A dead link costs one timeout, not one per second.
        ticker_->stop();
    });
}

void ClockDialog::write(const QDateTime& when) {
    // A set does not wait for a pending read and may run beside it.
    status_->setText("Setting PLC clock...");
    PlcReply* reply = session_.writeClock(ToLinkClock(when));
    connect(reply, &PlcReply::finished, this, [this, reply] {
        status_->setText(QString("Setting PLC clock: ") + LinkMessage(reply->result()));
        // The refresh runs whether or not the set worked, so the label shows what the PLC now
        // holds.
        refresh();
    });
}

void ClockDialog::setToPcTime() {
    write(QDateTime::currentDateTime());
}

void ClockDialog::setToChosenTime() {
    write(chosen_->dateTime());
}

void ShowClockDialog(PlcSession& session, QWidget* parent) {
    // The dialog lives on the stack; exec returns only when it is closed.
    ClockDialog dialog(session, parent);
    dialog.exec();
}

}  // namespace plc
