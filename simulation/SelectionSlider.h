// A horizontal slider that marks a band of its track between two values, the way the
// simulation window shows the normal working range of a simulated level or pressure.
#pragma once

#include <QSlider>

class SelectionSlider : public QSlider {
    Q_OBJECT
  public:
    explicit SelectionSlider(QWidget* parent = nullptr);

    // The band runs between the two values whichever of them is the larger.
    void setSelection(int start, int end);
    int selStart() const { return selStart_; }
    int selEnd() const { return selEnd_; }
    // The band on the track in widget pixels (empty when start and end coincide).
    QRect selectionRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The track the thumb runs along, in widget pixels.
    QRect channelRect() const;
    int selStart_ = 0;
    int selEnd_ = 0;
};
