// Look shared by the settings window's pages: headings, captions and their colours.
#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace settings {

inline const QColor kPanelColour{0xEC, 0xF5, 0xFF};
inline const QColor kHeadingColour{0x00, 0x00, 0xFF};

// A page heading (blue, bold, about 16 points) centred across the page's width.
QLabel* PageHeading(QWidget* page, const QString& text, int top);
// A plain label placed at x, y; bold and blue on request.
QLabel* Caption(QWidget* parent, const QString& text, int x, int y, int width,
                bool blueBold = false);

}  // namespace settings
