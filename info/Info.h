// The About window: a picture of the skid and the version line.
#pragma once

#include <QImage>
#include <QWidget>

class QLabel;

namespace info {

// The About picture for a window shown at `ratio` device pixels per pixel. Above 1 it is
// the picture drawn at twice the size, marked as such so that it takes the same room;
// the normal one when that is missing, damaged or not exactly twice the size.
QImage AboutPicture(qreal ratio);

}  // namespace info

class TInfoForm : public QWidget {
    Q_OBJECT
  public:
    explicit TInfoForm(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label1;
};
