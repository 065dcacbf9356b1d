/*
 * Gives a window an Escape shortcut that the window owns and that calls close() while the window
 * is active. A null window is ignored.
 */
#include "config/EscapeCloses.h"

#include <QShortcut>
#include <QWidget>

namespace config {

void CloseOnEscape(QWidget* window) {
    if (!window) return;
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setObjectName("CloseOnEscape");
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

}  // namespace config
