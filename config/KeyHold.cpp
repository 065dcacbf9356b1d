#include "config/KeyHold.h"

#include <QKeyEvent>

namespace config {

KeyHold::KeyHold(QObject* parent) : QObject(parent) {
    releaseTimer_.setSingleShot(true);
    releaseTimer_.setTimerType(Qt::PreciseTimer);
    releaseTimer_.setInterval(kReleaseDelayMs);
    connect(&releaseTimer_, &QTimer::timeout, this, &KeyHold::releaseSettled);
}

void KeyHold::press(const QKeyEvent& event) {
    if (held_) {
        // A press after a release not yet believed: the key never came up.
        releaseTimer_.stop();
        return;
    }
    // A repeat of a key that was already down when the widget got the focus is no hold.
    if (event.isAutoRepeat()) return;
    held_ = true;
    emit started();
}

void KeyHold::release(const QKeyEvent& event) {
    if (!held_ || event.isAutoRepeat()) return;
    releaseTimer_.start();
}

bool KeyHold::cancel() {
    if (releaseTimer_.isActive()) {
        releaseTimer_.stop();
        releaseSettled();
        return false;
    }
    const bool was = held_;
    held_ = false;
    return was;
}

void KeyHold::releaseSettled() {
    if (!held_) return;
    held_ = false;
    emit ended();
}

}  // namespace config
