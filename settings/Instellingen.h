// The settings window: process settings, chart scales and PLC control.
#pragma once

#include <QWidget>

class TInstelForm : public QWidget {
    Q_OBJECT
  public:
    explicit TInstelForm(QWidget* parent = nullptr);
};
