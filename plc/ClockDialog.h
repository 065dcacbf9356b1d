// The library's clock dialog: the PLC's clock beside the PC's, and the means to set it.
#pragma once

#include <QDateTime>
#include <QDialog>

#include "plc/PcdTypes.h"

class QDateTimeEdit;
class QLabel;
class QTimer;

namespace plc {

QDateTime ToDateTime(const PcdClock& clock);
PcdClock ToPcdClock(const QDateTime& dateTime);

class ClockDialog : public QDialog {
    Q_OBJECT
  public:
    ClockDialog(PcdHandle handle, QWidget* parent);
    // Result of the last set, PCD_OK if nothing was set.
    PcdResult lastResult() const { return lastResult_; }

    void refresh();
    void setToPcTime();
    void setToChosenTime();

  private:
    void write(const QDateTime& when);

    PcdHandle handle_;
    PcdResult lastResult_ = PCD_OK;
    QLabel* plcTime_;
    QLabel* pcTime_;
    QLabel* status_;
    QDateTimeEdit* chosen_;
    QTimer* ticker_;
};

}  // namespace plc
