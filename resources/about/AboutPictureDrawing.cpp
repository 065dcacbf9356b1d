/*
 * Paints the About window's picture with QPainter: a gradient header with the program's name and
 * purpose, a schematic of the dosing skid, and a footer line. DrawAboutPicture makes the image and
 * scales the painter once. Every helper then works in the same unscaled coordinates, so one layout
 * serves both sizes. Header, Schematic and Footer run in that order over the background gradient.
 * Later drawing covers earlier drawing, which the schematic uses to hide pipe ends under tanks and
 * pumps. The helpers share only the color constants and the Sans font maker.
 */
#include "resources/about/AboutPictureDrawing.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace about {

namespace {

const QColor kNavy(0x1F, 0x3A, 0x66);
const QColor kSteel(0x55, 0x5F, 0x6D);
const QColor kPipe(0x4A, 0x55, 0x63);
const QColor kH2O2(0xA8, 0xE6, 0xF0);
const QColor kFA(0xF6, 0xC8, 0x8A);
const QColor kWater(0x7F, 0xB2, 0xE5);
const QColor kSewage(0x9C, 0x8A, 0x5E);

QFont Sans(int pixels, bool bold = false) {
    QFont font("Liberation Sans");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// An upright tank with a rounded top, filled to level (0..1) with its liquid.
void Tank(QPainter& p, const QRectF& r, double level, const QColor& liquid, const QString& name) {
    QPainterPath shell;
    // The dome takes a quarter of the width in height: a 56-wide tank gets a 14-high cap, its
    // sides ending there and two quadratic curves meeting at the top center.
    const double cap = r.width() / 4;
    shell.moveTo(r.left(), r.bottom());
    shell.lineTo(r.left(), r.top() + cap);
    shell.quadTo(r.left(), r.top(), r.center().x(), r.top());
    shell.quadTo(r.right(), r.top(), r.right(), r.top() + cap);
    shell.lineTo(r.right(), r.bottom());
    shell.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF4, 0xF6, 0xF8));
    p.drawPath(shell);
    // The level is measured over the straight part only, so 1 fills up to where the dome starts.
    // For the H2O2 store (top 128, height 104, cap 14, level 0.72) the bottom is 232, and the
    // liquid top is 232 - 90 × 0.72 = 167.2.
    const double top = r.bottom() - (r.height() - cap) * level;
    p.save();
    // Clipping to the shell lets the liquid rectangle take the tank's outline. The restore drops
    // the clip before the outline and name are drawn.
    p.setClipPath(shell);
    p.fillRect(QRectF(r.left(), top, r.width(), r.bottom() - top), liquid);
    p.restore();
    p.setPen(QPen(kSteel, 2));
    p.setBrush(Qt::NoBrush);
    // The outline is drawn after the liquid so it stays on top of it.
    p.drawPath(shell);
    p.setPen(kNavy);
    p.setFont(Sans(11, true));
    // The label box reaches 20 past each side, so a name wider than a narrow tank still sits
    // centered below it.
    p.drawText(QRectF(r.left() - 20, r.bottom() + 2, r.width() + 40, 14), Qt::AlignCenter, name);
}

// A pump: a circle with a triangle pointing in the direction of flow.
void Pump(QPainter& p, QPointF c, bool pointsDown) {
    p.setPen(QPen(kSteel, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(c, 9, 9);
    QPolygonF arrow;
    // Pointing down puts the tip below the center; otherwise the triangle points right. Both fit
    // inside the 9-pixel circle.
    if (pointsDown)
        arrow << QPointF(c.x() - 6, c.y() - 4) << QPointF(c.x() + 6, c.y() - 4)
              << QPointF(c.x(), c.y() + 6);
    else
        arrow << QPointF(c.x() - 4, c.y() - 6) << QPointF(c.x() - 4, c.y() + 6)
              << QPointF(c.x() + 6, c.y());
    p.setBrush(kSteel);
    p.setPen(Qt::NoPen);
    p.drawPolygon(arrow);
}

void Pipe(QPainter& p, const QPolygonF& path) {
    p.setPen(QPen(kPipe, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(path);
}

// A measuring point on a pipe: a small tag with its letters.
void Sensor(QPainter& p, QPointF at, const QString& tag) {
    p.setPen(QPen(kNavy, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(at, 11, 11);
    p.setFont(Sans(9, true));
    p.drawText(QRectF(at.x() - 11, at.y() - 11, 22, 22), Qt::AlignCenter, tag);
}

void Header(QPainter& p) {
    // The gradient runs across the full width, behind a 92-pixel band at the top.
    QLinearGradient band(0, 0, kPictureWidth, 0);
    band.setColorAt(0, kNavy);
    band.setColorAt(1, QColor(0x2F, 0x5D, 0x9A));
    p.fillRect(0, 0, kPictureWidth, 92, band);
    p.setPen(Qt::white);
    p.setFont(Sans(46, true));
    p.drawText(QRect(22, 8, 400, 56), Qt::AlignLeft | Qt::AlignVCenter, "Toravel");
    p.setPen(QColor(0xC9, 0xDB, 0xF2));
    p.setFont(Sans(14));
    p.drawText(QRect(24, 62, 400, 22), Qt::AlignLeft | Qt::AlignVCenter,
               "Wastewater treatment skid  -  H2O2 / FA dosing");
}

void Schematic(QPainter& p) {
    const QRectF frame(14, 106, kPictureWidth - 28, 298);
    p.setPen(QPen(QColor(0xB8, 0xC7, 0xD9), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(frame, 8, 8);

    // Storage tanks, transfer pumps and buffer tanks.
    const QRectF h2o2Store(34, 128, 56, 104), faStore(112, 128, 56, 104);
    const QRectF h2o2Buffer(200, 150, 36, 60), faBuffer(254, 150, 36, 60);
    // The outlets leave the tanks right of their names, so no line crosses a name.
    Pipe(p, {QPointF(84, 232), QPointF(84, 262), QPointF(218, 262), QPointF(218, 216)});
    Pipe(p, {QPointF(160, 232), QPointF(160, 276), QPointF(272, 276), QPointF(272, 216)});
    Tank(p, h2o2Store, 0.72, kH2O2, "H2O2");
    Tank(p, faStore, 0.55, kFA, "FA");
    Pump(p, QPointF(100, 262), false);
    Pump(p, QPointF(178, 276), false);
    // Dosing lines from the buffer tanks down into the sewage line.
    Pipe(p, {QPointF(236, 196), QPointF(244, 196), QPointF(244, 372)});
    // The FA dosing line stops at y 300, where the reactor's inlet pipe from x 298 begins. The
    // H2O2 line runs on to 372, just above the sewage line.
    Pipe(p, {QPointF(290, 196), QPointF(298, 196), QPointF(298, 300)});
    Tank(p, h2o2Buffer, 0.6, kH2O2, "");
    Tank(p, faBuffer, 0.45, kFA, "");
    p.setPen(kNavy);
    p.setFont(Sans(10, true));
    p.drawText(QRectF(190, 132, 110, 14), Qt::AlignCenter, "buffer tanks");
    Pump(p, QPointF(244, 330), true);

    // Water tank feeding the reaction tank from the side; the reaction tank drains into
    // the sewage line.
    const QRectF water(340, 124, 56, 60), reactor(318, 262, 78, 86);
    Pipe(p, {QPointF(396, 170), QPointF(408, 170), QPointF(408, 300), QPointF(396, 300)});
    Pipe(p, {QPointF(298, 300), QPointF(318, 300)});
    Pipe(p, {QPointF(357, 348), QPointF(357, 382)});
    Tank(p, water, 0.66, kWater, "WATER");
    Pump(p, QPointF(408, 236), true);
    Tank(p, reactor, 0.58, kWater.lighter(115), "");
    // Agitator shaft and blades, heater coil.
    p.setPen(QPen(kSteel, 2));
    p.drawLine(QPointF(357, 268), QPointF(357, 330));
    p.drawLine(QPointF(345, 330), QPointF(369, 324));
    p.drawLine(QPointF(345, 324), QPointF(369, 330));
    QPolygonF coil;
    // Nine points step 2.5 to the right and 4 down while alternating 8 above and below. For
    // example, i 0 gives (326, 292) and i 1 gives (328.5, 312), making a zig-zag coil inside the
    // reactor.
    for (int i = 0; i <= 8; ++i) coil << QPointF(326 + i * 2.5, 300 + (i % 2 ? 8 : -8) + i * 4);
    p.setPen(QPen(QColor(0xD0, 0x40, 0x30), 2));
    p.drawPolyline(coil);
    p.setPen(kNavy);
    p.setFont(Sans(11, true));
    p.drawText(QRectF(300, 244, 114, 14), Qt::AlignCenter, "REACTOR");

    // The sewage line along the bottom with redox before and after treatment.
    p.setPen(QPen(kSewage, 6, Qt::SolidLine, Qt::FlatCap));
    // The flat cap makes the thick line end exactly at x 404, where the arrowhead polygon starts.
    p.drawLine(QPointF(26, 382), QPointF(404, 382));
    p.setBrush(kSewage);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF{QPointF(404, 374), QPointF(418, 382), QPointF(404, 390)});
    Sensor(p, QPointF(52, 362), "Rx");
    Sensor(p, QPointF(390, 364), "Rx");
    Sensor(p, QPointF(110, 362), "F");
    p.setPen(kSteel);
    p.setFont(Sans(10));
    p.drawText(QRectF(130, 386, 200, 14), Qt::AlignCenter, "sewage flow");
}

void Footer(QPainter& p) {
    p.setPen(QPen(QColor(0xB8, 0xC7, 0xD9), 1));
    p.drawLine(24, 488, kPictureWidth - 24, 488);
    p.setPen(kSteel);
    p.setFont(Sans(13));
    p.drawText(QRect(24, 496, 380, 20), Qt::AlignLeft, "Operator and simulation station");
    p.setFont(Sans(11));
    p.drawText(QRect(24, 516, 380, 18), Qt::AlignLeft,
               "Levels, temperatures, pressures and redox of one skid");
}

}  // namespace

QImage DrawAboutPicture(int scale) {
    // The image is scale times the picture size in pixels; the painter's scale below maps the
    // fixed coordinates onto it.
    QImage image(kPictureWidth * scale, kPictureHeight * scale, QImage::Format_RGB32);
    QPainter p(&image);
    if (scale != 1) p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, 0, kPictureHeight);
    sky.setColorAt(0, QColor(0xDD, 0xE8, 0xF5));
    sky.setColorAt(1, QColor(0xF7, 0xFA, 0xFD));
    // The background fills every pixel before anything else is drawn over it.
    p.fillRect(QRect(0, 0, kPictureWidth, kPictureHeight), sky);
    Header(p);
    Schematic(p);
    Footer(p);
    // Ending the painter finishes all drawing before the image is handed back.
    p.end();
    return image;
}

}  // namespace about
