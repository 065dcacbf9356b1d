/*
 * Holds font helpers: sans-serif substitutes for five classic Windows family names, fonts sized in
 * pixels, and a fit to a width. The fit narrows the font's stretch first and then, while the text
 * is still too wide, lowers its pixel size.
 */
#include "config/Fonts.h"

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

namespace config {

void InstallFontSubstitutes() {
    const QStringList sans = {"Liberation Sans", "Arimo", "DejaVu Sans", "Noto Sans", "Sans Serif"};
    for (const char* family : {"MS Sans Serif", "Tahoma", "Verdana", "Arial", "Segoe UI"})
        QFont::insertSubstitutions(family, sans);
}

QFont PixelFont(const QString& family, int pixelSize, bool bold) {
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont FittingFont(const QFont& font, const QString& text, int width) {
    const QFontMetrics metrics(font);
    const int needed = metrics.horizontalAdvance(text);
    if (needed <= width || needed <= 0) return font;
    QFont fitted = font;
    const int stretch = font.stretch() > 0 ? font.stretch() : 100;
    // The stretch scales by width over needed, with a floor of 50. Text needing 200 px in 150 px
    // at stretch 100 gets 75.
    fitted.setStretch(std::max(50, stretch * std::max(width, 0) / needed));
    // A font sized in points keeps only the stretch change.
    if (font.pixelSize() <= 0) return fitted;
    // This is two thirds of the size, rounded up: 12 px stops at 8 and 10 px at 7.
    const int smallest = std::max(1, (font.pixelSize() * 2 + 2) / 3);
    while (QFontMetrics(fitted).horizontalAdvance(text) > width && fitted.pixelSize() > smallest)
        fitted.setPixelSize(fitted.pixelSize() - 1);
    return fitted;
}

}  // namespace config
