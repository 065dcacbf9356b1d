// A framed group of radio buttons with a caption, one item always selected.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

class RadioGroup : public QGroupBox {
    Q_OBJECT
  public:
    RadioGroup(const QString& caption, const QStringList& items, int selected,
               QWidget* parent = nullptr);
    int itemIndex() const;
    void setItemIndex(int index);

  private:
    QButtonGroup* buttons_;
};
