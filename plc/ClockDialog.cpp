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

namespace plc {

namespace {
constexpr const char* kShown = "dd-MM-yyyy  HH:mm:ss";
}

QDateTime ToDateTime(const LinkClock& c) {
    return QDateTime(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second));
}

LinkClock ToLinkClock(const QDateTime& t) {
    return {t.date().year(), t.date().month(),  t.date().day(),
            t.time().hour(), t.time().minute(), t.time().second()};
}

ClockDialog::ClockDialog(LinkHandle handle, QWidget* parent) : QDialog(parent), handle_(handle) {
    setWindowTitle("PLC clock");
    setModal(true);

    plcTime_ = new QLabel(this);
    pcTime_ = new QLabel(this);
    status_ = new QLabel(this);
    QFont big = plcTime_->font();
    big.setBold(true);
    plcTime_->setFont(big);
    pcTime_->setFont(big);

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
    refresh();
}

void ClockDialog::refresh() {
    pcTime_->setText(QDateTime::currentDateTime().toString(kShown));
    LinkClock clock;
    const LinkResult result = LinkReadClock(handle_, &clock);
    if (result == LINK_OK) {
        plcTime_->setText(ToDateTime(clock).toString(kShown));
    } else {
        plcTime_->setText("----");
        status_->setText(QString("Reading PLC clock: ") + LinkMessage(result));
        // A dead link costs one timeout, not one per second.
        ticker_->stop();
    }
}

void ClockDialog::write(const QDateTime& when) {
    const LinkClock clock = ToLinkClock(when);
    lastResult_ = LinkWriteClock(handle_, &clock);
    status_->setText(QString("Setting PLC clock: ") + LinkMessage(lastResult_));
    refresh();
}

void ClockDialog::setToPcTime() {
    write(QDateTime::currentDateTime());
}

void ClockDialog::setToChosenTime() {
    write(chosen_->dateTime());
}

}  // namespace plc

LinkResult LinkClockDialog(LinkHandle handle, QWidget* parent) {
    try {
        LinkSetup probe{};
        const LinkResult open = LinkOpenState(handle, &probe);
        if (open != LINK_OK) return open;
        plc::ClockDialog dialog(handle, parent);
        dialog.exec();
        return dialog.lastResult();
    } catch (...) {
        return LINK_ERR_INTERNAL;
    }
}
