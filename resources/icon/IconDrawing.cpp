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
const QColor kPump("#E69A2E");
const QColor kFrame("#56626E");

QString Number(double v) {
    return QString::number(v, 'g', 6);
}

QString SvgColor(const QColor& c) {
    return c.name(QColor::HexRgb).toUpper();
}

}  // namespace

std::vector<IconShape> IconShapes() {
    const QColor none;
    return {
        // Skid frame: a base beam on two feet.
        {IconShape::Rect, 20, 204, 216, 20, 5, kFrame, kSteel, 6},
        {IconShape::Rect, 32, 224, 24, 16, 3, kSteel, none, 0},
        {IconShape::Rect, 200, 224, 24, 16, 3, kSteel, none, 0},
        // Outlet pipe from the tank to the pump, and the pump's riser.
        {IconShape::Rect, 140, 164, 56, 16, 0, kSteel, none, 0},
        {IconShape::Rect, 200, 64, 16, 90, 0, kSteel, none, 0},
        {IconShape::Rect, 176, 56, 40, 16, 4, kSteel, none, 0},
        // The tank: wall, liquid, the liquid's surface.
        {IconShape::Rect, 36, 28, 116, 170, 18, kTankWall, none, 0},
        {IconShape::Rect, 36, 96, 116, 102, 18, kWater, none, 0},
        {IconShape::Rect, 36, 96, 116, 18, 0, kWaterTop, none, 0},
        {IconShape::Rect, 36, 28, 116, 170, 18, Qt::transparent, kSteel, 8},
        // The pump.
        {IconShape::Circle, 208, 172, 26, 0, 0, kPump, kSteel, 7},
        {IconShape::Circle, 208, 172, 8, 0, 0, kSteel, none, 0},
    };
}

QImage RenderIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kCanvas, size / kCanvas);
    for (const IconShape& s : IconShapes()) {
        QPainterPath path;
        if (s.kind == IconShape::Rect)
            path.addRoundedRect(QRectF(s.x, s.y, s.w, s.h), s.radius, s.radius);
        else
            path.addEllipse(QPointF(s.x, s.y), s.w, s.w);
        if (s.fill.alpha() > 0) p.fillPath(path, s.fill);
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
