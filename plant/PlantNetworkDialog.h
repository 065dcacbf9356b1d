// "Plant network...": the operator's view of section [PlantNetwork] of the setup file.
// OK checks what was entered (a host when enabled, ids a topic can carry, a password file
// only its owner can read) and keeps the dialog open, saying what is wrong, until it is.
#pragma once

#include <QDialog>

#include "plant/PlantSettings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace plant {

class PlantNetworkDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PlantNetworkDialog(const PlantSettings& settings, QWidget* parent = nullptr);

    PlantSettings settings() const;
    // Empty when the entries can be kept; else what is wrong (also shown in the dialog).
    QString problem() const;

    void accept() override;

  private:
    QCheckBox* enabled_;
    QLineEdit* host_;
    QSpinBox* port_;
    QLineEdit* clientId_;
    QLineEdit* groupId_;
    QLineEdit* nodeId_;
    QLineEdit* user_;
    QLineEdit* passwordFile_;
    QCheckBox* tls_;
    QLineEdit* caFile_;
    QLineEdit* certFile_;
    QLineEdit* keyFile_;
    QLabel* problem_;
};

}  // namespace plant
