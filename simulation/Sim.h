// The simulation window: sliders and click panels that feed the PLC's simulation mode.
#pragma once

#include <QWidget>

class TSimForm : public QWidget {
    Q_OBJECT
  public:
    explicit TSimForm(QWidget* parent = nullptr);
};
