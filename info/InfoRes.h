// The resource list window: the skid's PLC flags and registers in words.
#pragma once

#include <QWidget>

class TInfoResForm : public QWidget {
    Q_OBJECT
  public:
    explicit TInfoResForm(QWidget* parent = nullptr);
};
