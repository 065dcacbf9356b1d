// Gets a lost PLC channel back without freezing the main window: each attempt opens the
// channel and makes a first read on the library's worker thread, and only a channel that
// answered is handed over to the station. Between attempts it waits a little.
#pragma once

#include <QObject>
#include <QString>

#include "plc/LinkTypes.h"

class QTimer;

class AutoReconnect : public QObject {
    Q_OBJECT
  public:
    explicit AutoReconnect(QObject* parent = nullptr);
    ~AutoReconnect() override;

    // Starts retrying; the first attempt follows after the retry delay.
    void start();
    // Stops retrying and abandons an attempt under way.
    void stop();
    bool active() const { return active_; }
    int attempts() const { return attempts_; }
    void setRetryDelay(int ms);

  signals:
    // Panel 0 text while retrying.
    void progress(const QString& text);
    // The channel is open under ChannelHandle; skidNumber is register R10 as read.
    void connected(int32_t skidNumber);

  private:
    void begin();
    void poll();

    QTimer* delay_;
    QTimer* poll_;
    bool active_ = false;
    bool attemptRunning_ = false;
    LinkHandle attempt_ = 0;
    int attempts_ = 0;
};
