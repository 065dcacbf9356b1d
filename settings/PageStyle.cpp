/*
 * Builds the styled labels the settings pages place by hand. PageHeading spans the full page width
 * so its text centres across the page. Caption sets a label at a given spot, 16 pixels high, and
 * can make it bold and blue.
 */
#include "settings/PageStyle.h"

#include <QLabel>

#include "config/Fonts.h"

namespace settings {

namespace {
// Width in pixels of a settings page; PlcPage.cpp uses the same 641 when it re-centres its
// heading.
constexpr int kPageWidth = 641;
}  // namespace

QLabel* PageHeading(QWidget* page, const QString& text, int top) {
    auto* label = new QLabel(text, page);
    label->setFont(config::PixelFont("MS Sans Serif", 21, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kHeadingColour);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // The label is as wide as the page from x = 0, which is what centres the text.
    label->setGeometry(0, top, kPageWidth, 28);
    return label;
}

QLabel* Caption(QWidget* parent, const QString& text, int x, int y, int width, bool blueBold) {
    auto* label = new QLabel(text, parent);
    if (blueBold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, kHeadingColour);
        // Only the text colour is replaced, so the rest of the palette still comes from the
        // parent.
        label->setPalette(palette);
    }
    label->setGeometry(x, y, width, 16);
    return label;
}

}  // namespace settings
