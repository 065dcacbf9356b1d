// The library's clock dialog: the PLC's clock beside the PC's, and the means to set it.
#pragma once

#include <QDateTime>
#include <QDialog>

#include "plc/LinkTypes.h"

class QDateTimeEdit;
class QLabel;
class QTimer;

namespace plc {

class PlcSession;

QDateTime ToDateTime(const LinkClock& clock);
LinkClock ToLinkClock(const QDateTime& dateTime);

// Reads the PLC's clock once a second through the session, and sets it on request. The
// dialog never waits for the PLC: a read or a set under way is shown as such.
class ClockDialog : public QDialog {
    Q_OBJECT
  public:
    ClockDialog(PlcSession& session, QWidget* parent);

    void refresh();
    void setToPcTime();
    void setToChosenTime();

  private:
    void write(const QDateTime& when);

    PlcSession& session_;
    bool reading_ = false;
    QLabel* plcTime_;
    QLabel* pcTime_;
    QLabel* status_;
    QDateTimeEdit* chosen_;
    QTimer* ticker_;
};

// The modal clock dialog over the session's channel.
void ShowClockDialog(PlcSession& session, QWidget* parent);

}  // namespace plc
