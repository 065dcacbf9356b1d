// The station's application icon: a storage tank on a skid frame with its transfer pump.
// One list of shapes is both painted (the PNG sizes) and written as SVG (the scalable
// icon), so the sizes cannot drift apart from the scalable drawing.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <vector>

namespace art {

struct IconShape {
    enum Kind { Rect, Circle };
    Kind kind;
    double x, y, w, h;  // Rect: top left and size; Circle: centre in x, y and radius in w
    double radius;      // Rect: corner radius
    QColor fill;
    QColor stroke;  // invalid: no outline
    double strokeWidth;
};

// The drawing on a 256 x 256 canvas, back to front.
std::vector<IconShape> IconShapes();

// The drawing as a square image of size x size pixels, transparent around it.
QImage RenderIcon(int size);

// The drawing as an SVG document (256 x 256 view box).
QByteArray IconSvg();

}  // namespace art
