// The small widgets the process picture is made of: coloured panels (equipment, level
// switches, indicators and the alarm light), animation stills and right-aligned values.
#pragma once

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "config/Accessible.h"
#include "config/KeyHold.h"
#include "monitor/PictureAccess.h"

namespace picture {

// A raised block in one colour, with an optional centred caption. Assistive technology
// reads its name and what its colour means.
class PicturePanel : public QWidget, public a11y::Described {
    Q_OBJECT
  public:
    using StateOf = std::function<ElementState(const QColor&)>;

    PicturePanel(const QString& name, QWidget* parent);
    void setColor(const QColor& colour);
    QColor color() const { return colour_; }
    void setCaption(const QString& caption, const QColor& textColour);
    QString caption() const { return caption_; }
    // The accessible name and the meaning of the panel's colours.
    void describe(const QString& accessibleName, StateOf stateOf);
    // A momentary push button: held by the mouse or by the Space key, reached with Tab.
    void makePushButton(const QString& description);
    bool isHeld() const { return mouseHeld_ || keyHeld_; }
    ElementState state() const;

    QAccessible::Role accessibleRole() const override;
    QString accessibleValue() const override;
    void addAccessibleState(QAccessible::State& state) const override;
    QStringList accessibleActions() const override;
    void doAccessibleAction(const QString& name) override;

  signals:
    void pressed();
    void released();

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void setHeld(bool& which, bool held);

    QColor colour_;
    QString caption_;
    QColor textColour_;
    StateOf stateOf_;
    bool pushButton_ = false;
    bool mouseHeld_ = false;
    bool keyHeld_ = false;
    // Space's hold, one whatever its key repeat sends.
    config::KeyHold spaceHold_;
};

// The stills of the clip, decoded once and shared by all twelve animations. The clip's
// background colour is made transparent so the drawing shows around each symbol.
using FrameSheet = std::shared_ptr<const std::vector<QImage>>;
FrameSheet MakeFrameSheet(const std::vector<QImage>& frames);

// One animation element: shows a single frame of the sheet, centred across its width.
// Assistive technology reads its name and what the frame means.
class PictureAnimation : public QWidget, public a11y::Described {
    Q_OBJECT
  public:
    PictureAnimation(const QString& name, Anim kind, QWidget* parent);
    void setSheet(FrameSheet sheet);
    // Stops on frame `number` (from 1). False, and nothing shown, when the clip is not
    // open or has no such frame.
    bool showFrame(int number);
    int frame() const { return frame_; }
    bool isBlank() const { return image_.isNull(); }
    ElementState state() const { return AnimationState(kind_, frame_); }

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleValue() const override { return state().text; }
    void addAccessibleState(QAccessible::State& s) const override { s.checked = state().active; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    Anim kind_;
    FrameSheet sheet_;
    int frame_ = 0;
    QImage image_;
};

// A label whose text is live (a value, the status): assistive technology reads its name,
// and its text, with the unit when it has one, as its value.
class PictureText : public QLabel, public a11y::Described {
    Q_OBJECT
  public:
    PictureText(const QString& name, const char* unit, QWidget* parent);
    // Shows the text and tells assistive technology when it changed.
    void setShownText(const QString& text);

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleValue() const override;

  private:
    const char* unit_;
};

// A value label whose right edge stays put: a longer text grows to the left.
class PictureValueLabel : public PictureText {
    Q_OBJECT
  public:
    PictureValueLabel(const QString& name, const char* unit, int rightEdge, int top,
                      QWidget* parent);
    void setValueText(const QString& text);
    // The text never reaches left of this x (the end of the caption before it on its
    // line): a text too long for the room is set narrower instead.
    void setLeftLimit(int x) { leftLimit_ = x; }

  private:
    int rightEdge_;
    int leftLimit_ = 0;
    QFont baseFont_;
};

}  // namespace picture
