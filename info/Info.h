// The About window: a picture of the skid and the version line.
#pragma once

#include <QWidget>

class TInfoForm : public QWidget {
    Q_OBJECT
  public:
    explicit TInfoForm(QWidget* parent = nullptr);
};
