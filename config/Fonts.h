// The station's windows name the classic Windows fonts. Where a desktop lacks them, a
// close sans-serif stands in at the same pixel size.
#pragma once

#include <QFont>
#include <QString>

namespace config {

// Registers the stand-ins; call once after the application object exists.
void InstallFontSubstitutes();

// A font of the given family at a pixel size (the windows are laid out in pixels).
QFont PixelFont(const QString& family, int pixelSize, bool bold = false);

}  // namespace config
