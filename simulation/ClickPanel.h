// A small raised panel with a caption that reports a click; its colour shows the state
// of the flag it toggles. Tab reaches it and Space clicks it; assistive technology reads
// it as a toggle button with the flag's state.
#pragma once

#include <QLabel>

#include "config/Accessible.h"
#include "config/KeyHold.h"

class ClickPanel : public QLabel, public a11y::Described {
    Q_OBJECT
  public:
    ClickPanel(const QString& caption, const QString& hint, QWidget* parent = nullptr);

    void setColour(const QColor& colour);
    QColor colour() const;

    // A check box: the bus carries its checked state, where a button's would be lost.
    QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
    QString accessibleValue() const override;
    bool valueInName() const override { return false; }
    void addAccessibleState(QAccessible::State& state) const override;
    QStringList accessibleActions() const override;
    void doAccessibleAction(const QString& name) override;

  signals:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    bool pressed_ = false;
    // Space's hold: one click when it ends, whatever its key repeat sends.
    config::KeyHold spaceHold_;
};
