// The About window: a picture of the skid and the version line.
#pragma once

#include <QWidget>

class QLabel;

class TInfoForm : public QWidget {
    Q_OBJECT
  public:
    explicit TInfoForm(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label1;
};
