/*
 * Turns one shape list into both a raster icon and an SVG document. IconShapes gives the shapes on
 * a 256-unit canvas, back to front. RenderIcon paints them with QPainter scaled to the requested
 * size, and IconSvg writes each one as a rect or circle element. Both apply the same rules: a fill
 * with zero alpha is left out, and a stroke is drawn only when its colour is valid and its width
 * is above zero. So an outline-only shape is a copy of a filled shape with a transparent fill.
 */
#include "resources/icon/IconDrawing.h"

#include <QPainter>
#include <QPainterPath>

namespace art {

namespace {

constexpr double kCanvas = 256.0;

const QColor kSteel("#3D4A56");
const QColor kTankWall("#DCE3EA");
const QColor kWater("#2E7DCB");
const QColor kWaterTop("#6FB0EE");
const QColor kBuffer("#23A58F");
const QColor kBufferTop("#5FCDB9");
const QColor kPump("#E69A2E");
const QColor kFrame("#56626E");

// Six significant digits, so 256 prints as 256 and not as 256.000000.
QString Number(double v) {
    return QString::number(v, 'g', 6);
}

// HexRgb drops the alpha, so kSteel gives #3D4A56.
QString SvgColor(const QColor& c) {
    return c.name(QColor::HexRgb).toUpper();
}

}  // namespace

std::vector<IconShape> IconShapes() {
    // An invalid colour: as a stroke it means no outline.
    const QColor none;
    return {
        // Skid frame: a base beam on two feet.
        {IconShape::Rect, 16, 206, 224, 20, 5, kFrame, kSteel, 6},
        {IconShape::Rect, 28, 226, 24, 14, 3, kSteel, none, 0},
        {IconShape::Rect, 204, 226, 24, 14, 3, kSteel, none, 0},
        // Pipes: storage tank to pump, pump up to the buffer tank.
        {IconShape::Rect, 128, 176, 60, 14, 0, kSteel, none, 0},
        {IconShape::Rect, 199, 140, 14, 24, 0, kSteel, none, 0},
        // The storage tank: wall, liquid, the liquid's surface, outline.
        {IconShape::Rect, 28, 28, 104, 172, 18, kTankWall, none, 0},
        {IconShape::Rect, 28, 96, 104, 104, 18, kWater, none, 0},
        {IconShape::Rect, 28, 96, 104, 18, 0, kWaterTop, none, 0},
        {IconShape::Rect, 28, 28, 104, 172, 18, Qt::transparent, kSteel, 8},
        // The buffer tank.
        {IconShape::Rect, 164, 52, 84, 92, 12, kTankWall, none, 0},
        {IconShape::Rect, 164, 100, 84, 44, 12, kBuffer, none, 0},
        {IconShape::Rect, 164, 100, 84, 12, 0, kBufferTop, none, 0},
        {IconShape::Rect, 164, 52, 84, 92, 12, Qt::transparent, kSteel, 7},
        // The pump.
        {IconShape::Circle, 206, 182, 22, 0, 0, kPump, kSteel, 7},
        {IconShape::Circle, 206, 182, 7, 0, 0, kSteel, none, 0},
    };
}

QImage RenderIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps canvas units to pixels, stroke widths included: at size 32 the factor is 0.125, so the
    // 8-unit tank outline becomes 1 pixel.
    p.scale(size / kCanvas, size / kCanvas);
    for (const IconShape& s : IconShapes()) {
        QPainterPath path;
        if (s.kind == IconShape::Rect)
            path.addRoundedRect(QRectF(s.x, s.y, s.w, s.h), s.radius, s.radius);
        else
            path.addEllipse(QPointF(s.x, s.y), s.w, s.w);
        if (s.fill.alpha() > 0) p.fillPath(path, s.fill);
        // Flat caps and miter joins are the SVG defaults, so the painted outlines match the ones
        // IconSvg writes.
        if (s.stroke.isValid() && s.strokeWidth > 0)
            p.strokePath(path,
                         QPen(s.stroke, s.strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    }
    p.end();
    return image;
}

QByteArray IconSvg() {
    QString svg = QString(
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                      "viewBox=\"0 0 %1 %1\">\n")
                      .arg(Number(kCanvas));
    for (const IconShape& s : IconShapes()) {
        QString paint = QString(" fill=\"%1\"").arg(s.fill.alpha() > 0 ? SvgColor(s.fill) : "none");
        if (s.stroke.isValid() && s.strokeWidth > 0)
            paint += QString(" stroke=\"%1\" stroke-width=\"%2\"")
                         .arg(SvgColor(s.stroke), Number(s.strokeWidth));
        if (s.kind == IconShape::Rect) {
            svg += QString("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"")
                       .arg(Number(s.x), Number(s.y), Number(s.w), Number(s.h));
            // With no ry given, SVG uses rx for both, which matches the equal radii passed to
            // addRoundedRect.
            if (s.radius > 0) svg += QString(" rx=\"%1\"").arg(Number(s.radius));
        } else {
            svg += QString("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\"")
                       .arg(Number(s.x), Number(s.y), Number(s.w));
        }
        svg += paint + "/>\n";
    }
    svg += "</svg>\n";
    return svg.toUtf8();
}

}  // namespace art
