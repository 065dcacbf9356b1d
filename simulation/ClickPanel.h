// A small raised panel with a caption that reports a click; its colour shows the state
// of the flag it toggles. Tab reaches it and Space clicks it; assistive technology reads
// it as a toggle button with the flag's state.
#pragma once

#include <QLabel>

#include "config/Accessible.h"

class ClickPanel : public QLabel, public a11y::Described {
    Q_OBJECT
  public:
    ClickPanel(const QString& caption, const QString& hint, QWidget* parent = nullptr);

    void setColour(const QColor& colour);
    QColor colour() const;

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleValue() const override;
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

  private:
    bool pressed_ = false;
    bool spaceDown_ = false;
};
