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

// `font` as it must be for `text` to fit `width` pixels: unchanged where it fits, else
// narrower and, where the face has no narrower cut (the stand-in DejaVu Sans), a pixel
// smaller at a time down to two thirds of its size.
QFont FittingFont(const QFont& font, const QString& text, int width);

}  // namespace config
