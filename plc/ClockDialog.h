// The library's clock dialog: the PLC's clock beside the PC's, and the means to set it.
#pragma once

#include <QDateTime>
#include <QDialog>

#include "plc/LinkTypes.h"

class QDateTimeEdit;
class QLabel;
class QTimer;

namespace plc {

QDateTime ToDateTime(const LinkClock& clock);
LinkClock ToLinkClock(const QDateTime& dateTime);

class ClockDialog : public QDialog {
    Q_OBJECT
  public:
    ClockDialog(LinkHandle handle, QWidget* parent);
    // Result of the last set, LINK_OK if nothing was set.
    LinkResult lastResult() const { return lastResult_; }

    void refresh();
    void setToPcTime();
    void setToChosenTime();

  private:
    void write(const QDateTime& when);

    LinkHandle handle_;
    LinkResult lastResult_ = LINK_OK;
    QLabel* plcTime_;
    QLabel* pcTime_;
    QLabel* status_;
    QDateTimeEdit* chosen_;
    QTimer* ticker_;
};

}  // namespace plc
