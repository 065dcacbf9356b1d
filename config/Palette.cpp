/*
 * Sets a widget's Window palette colour and turns on auto-fill, so that colour paints its
 * background.
 */
#include "config/Palette.h"

#include <QPalette>
#include <QWidget>

namespace config {

void FillBackground(QWidget* widget, const QColor& colour) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

}  // namespace config
