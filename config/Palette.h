// Solid background colours of the station's windows and panels.
#pragma once

#include <QColor>

class QWidget;

namespace config {

// Fills the widget's background with one colour (window backgrounds, coloured panels).
void FillBackground(QWidget* widget, const QColor& colour);

}  // namespace config
