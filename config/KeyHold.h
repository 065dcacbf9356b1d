// One hold of a key, as the operator holds it, whatever the platform's key repeat sends.
// X11 repeats a held key as pairs of release and press: marked as repeats when the
// toolkit could tell, as plain ones when it could not. A release is believed only when no
// press follows it within kReleaseDelayMs, so one hold starts once and ends once.
#pragma once

#include <QObject>
#include <QTimer>

class QKeyEvent;

namespace config {

class KeyHold : public QObject {
    Q_OBJECT
  public:
    // Far longer than the gap between a repeat's release and its press (the same instant),
    // shorter than a person lets go of a key and presses it again.
    static constexpr int kReleaseDelayMs = 150;

    explicit KeyHold(QObject* parent = nullptr);

    // The key's own events, as the widget gets them.
    void press(const QKeyEvent& event);
    void release(const QKeyEvent& event);
    // Ends a hold at once (the focus left, and the key's release with it). A hold whose key
    // already came up ends as ever, with `ended`; one whose key is still down ends quietly,
    // and then the answer is true.
    bool cancel();
    bool isHeld() const { return held_; }

  signals:
    void started();
    void ended();

  private:
    void releaseSettled();

    QTimer releaseTimer_;
    bool held_ = false;
};

}  // namespace config
