#include "config/Fonts.h"

#include <QStringList>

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

}  // namespace config
