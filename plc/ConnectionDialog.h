// The library's connection dialog: the operator picks the driver and its settings.
#pragma once

#include <QDialog>

#include "plc/LinkTypes.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QStackedWidget;

namespace plc {

class ConnectionDialog : public QDialog {
    Q_OBJECT
  public:
    ConnectionDialog(QWidget* parent, const LinkSetup& setup);
    // The setup as edited; valid after the dialog was accepted.
    const LinkSetup& setup() const { return setup_; }

    void accept() override;

  private:
    LinkSetup collect() const;

    LinkSetup setup_;
    QComboBox* driver_;
    QStackedWidget* pages_;
    QLineEdit* host_;
    QSpinBox* tcpPort_;
    QLineEdit* device_;
    QComboBox* baud_;
    QComboBox* parity_;
    QComboBox* dataBits_;
    QComboBox* stopBits_;
    QSpinBox* unitId_;
    QSpinBox* timeout_;
    QSpinBox* flagBase_;
    QSpinBox* registerBase_;
    QComboBox* wordOrder_;
    QSpinBox* controlBase_;
    QCheckBox* poll5_;
    QCheckBox* reconnect_;
    QCheckBox* runState_;
};

}  // namespace plc
