// The small widgets the process picture is made of: coloured panels (equipment, level
// switches, indicators and the alarm light), animation stills and right-aligned values.
#pragma once

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

namespace picture {

// A raised block in one colour, with an optional centred caption.
class PicturePanel : public QWidget {
    Q_OBJECT
  public:
    PicturePanel(const QString& name, QWidget* parent);
    void setColor(const QColor& colour);
    QColor color() const { return colour_; }
    void setCaption(const QString& caption, const QColor& textColour);
    QString caption() const { return caption_; }

  signals:
    void pressed();
    void released();

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QColor colour_;
    QString caption_;
    QColor textColour_;
};

// The stills of the clip, decoded once and shared by all twelve animations. The clip's
// background colour is made transparent so the drawing shows around each symbol.
using FrameSheet = std::shared_ptr<const std::vector<QImage>>;
FrameSheet MakeFrameSheet(const std::vector<QImage>& frames);

// One animation element: shows a single frame of the sheet, centred across its width.
class PictureAnimation : public QWidget {
    Q_OBJECT
  public:
    PictureAnimation(const QString& name, QWidget* parent);
    void setSheet(FrameSheet sheet);
    // Stops on frame `number` (from 1). False, and nothing shown, when the clip is not
    // open or has no such frame.
    bool showFrame(int number);
    int frame() const { return frame_; }
    bool isBlank() const { return image_.isNull(); }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    FrameSheet sheet_;
    int frame_ = 0;
    QImage image_;
};

// A value label whose right edge stays put: a longer text grows to the left.
class PictureValueLabel : public QLabel {
    Q_OBJECT
  public:
    PictureValueLabel(const QString& name, int rightEdge, int top, QWidget* parent);
    void setValueText(const QString& text);

  private:
    int rightEdge_;
};

}  // namespace picture
