// The resource list window: the skid's PLC flags and registers in words.
#pragma once

#include <QWidget>

class QLabel;
class QListWidget;

class TInfoResForm : public QWidget {
    Q_OBJECT
  public:
    explicit TInfoResForm(QWidget* parent = nullptr);

    void FormActivate();
    // Fills the list with the resource lines. The list is filled once: activating the
    // window again must not add the lines a second time.
    void SetInfo();

    QLabel* Label1;
    QListWidget* ListBoxInfo;

  protected:
    bool event(QEvent* event) override;
};
