/*
 * Runs reconnect attempts with two timers. The single-shot delay timer fires begin, which starts a
 * non-blocking connect through LinkConnectBegin; the poll timer then calls poll every 20 ms until
 * LinkConnectEnd stops answering LINK_PENDING. A failed start or a failed finish rearms the delay,
 * and success clears active_ and emits connected. stop cancels an attempt in flight.
 */
#include "monitor/AutoReconnect.h"

#include <QTimer>

#include "plc/Connect.h"
#include "plc/Link.h"
#include "skid/SkidMap.h"

namespace {
constexpr int kRetryDelayMs = 2000;
constexpr int kPollMs = 20;
}  // namespace

AutoReconnect::AutoReconnect(QObject* parent) : QObject(parent) {
    delay_ = new QTimer(this);
    delay_->setSingleShot(true);
    delay_->setInterval(kRetryDelayMs);
    connect(delay_, &QTimer::timeout, this, &AutoReconnect::begin);
    poll_ = new QTimer(this);
    poll_->setInterval(kPollMs);
    connect(poll_, &QTimer::timeout, this, &AutoReconnect::poll);
}

AutoReconnect::~AutoReconnect() {
    stop();
}

void AutoReconnect::setRetryDelay(int ms) {
    delay_->setInterval(ms);
}

void AutoReconnect::start() {
    // Stopping first cancels any running attempt and poll, so a second start does not leave two
    // attempts going.
    stop();
    active_ = true;
    attempts_ = 0;
    delay_->start();
}

void AutoReconnect::stop() {
    active_ = false;
    delay_->stop();
    poll_->stop();
    // Only an attempt that LinkConnectBegin accepted is cancelled; otherwise attempt_ holds no
    // live handle.
    if (attemptRunning_) LinkConnectCancel(attempt_);
    attemptRunning_ = false;
}

void AutoReconnect::begin() {
    // A delay timeout that arrives after stop() finds active_ cleared and does nothing.
    if (!active_) return;
    ++attempts_;
    const LinkResult result = LinkConnectBegin(&ChannelSetup, skid::blocks::SkidNumber.media,
                                               skid::blocks::SkidNumber.first, &attempt_);
    if (result != LINK_OK) {
        emit progress(ResultText(result, QString("Reconnect attempt %1 failed: ").arg(attempts_)));
        delay_->start();
        return;
    }
    attemptRunning_ = true;
    emit progress(QString("Reconnecting to the PLC (attempt %1)").arg(attempts_));
    poll_->start();
}

void AutoReconnect::poll() {
    if (!attemptRunning_) return;
    int32_t skid = 0;
    const LinkResult result = LinkConnectEnd(attempt_, &ChannelHandle, &ChannelSetup, &skid);
    // Still pending: the poll timer stays running and asks again in 20 ms.
    if (result == LINK_PENDING) return;
    poll_->stop();
    attemptRunning_ = false;
    LastResult = result;
    if (result == LINK_OK) {
        active_ = false;
        emit connected(skid);
        return;
    }
    emit progress(ResultText(result, QString("Reconnect attempt %1 failed: ").arg(attempts_)));
    delay_->start();
}
