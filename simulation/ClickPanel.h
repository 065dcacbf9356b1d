// A small raised panel with a caption that reports a click; its colour shows the state
// of the flag it toggles.
#pragma once

#include <QLabel>

class ClickPanel : public QLabel {
    Q_OBJECT
  public:
    ClickPanel(const QString& caption, const QString& hint, QWidget* parent = nullptr);

    void setColour(const QColor& colour);
    QColor colour() const;

  signals:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool pressed_ = false;
};
