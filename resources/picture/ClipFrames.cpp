#include "resources/picture/ClipFrames.h"

#include <QHash>
#include <QPainter>
#include <QPolygon>

#include "resources/picture/PictureLayout.h"

namespace art {

namespace {

// The clip's palette. Drawing is done without anti-aliasing in these colours only, so
// every pixel maps back to its index exactly.
const QList<QRgb> kColours = {
    qRgb(0xEC, 0xF5, 0xFF),  // 0 background
    qRgb(0x20, 0x20, 0x20),  // 1 outline
    qRgb(0xB4, 0xB4, 0xB4),  // 2 offline
    qRgb(0x00, 0xC0, 0x00),  // 3 running, open, on
    qRgb(0xE0, 0x10, 0x10),  // 4 stopped, closed, off
    qRgb(0xFF, 0xFF, 0xFF),  // 5 white
    qRgb(0x70, 0x70, 0x70),  // 6 dark gray
};
enum Ink { kBack, kLine, kOffline, kOn, kOff, kWhite, kDark };

QImage ToIndexed(const QImage& rgb) {
    QList<QRgb> table = kColours;
    while (table.size() < 256) table << qRgb(0, 0, 0);
    QHash<QRgb, int> index;
    for (int i = 0; i < kColours.size(); ++i) index.insert(kColours[i] | 0xFF000000u, i);
    QImage out(rgb.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            out.setPixel(x, y, uint(index.value(rgb.pixel(x, y) | 0xFF000000u, kLine)));
    return out;
}

QImage Blank(int scale) {
    QImage img(picture::kFrameWidth * scale, picture::kFrameHeight * scale, QImage::Format_RGB32);
    img.fill(kColours[kBack]);
    return img;
}

// Draws on a blank frame in frame units: at scale 2 every line and shape is drawn anew
// with twice as many pixels, still without anti-aliasing.
class FramePainter : public QPainter {
  public:
    FramePainter(QImage& image, int scale) : QPainter(&image) {
        if (scale != 1) QPainter::scale(scale, scale);
    }
};

QColor C(Ink ink) {
    return QColor(kColours[ink]);
}

// A valve on a horizontal pipe at kValvePipeRow: two triangles meeting in the middle, with
// its actuator on a stem above.
QImage Valve(Ink fill, int scale) {
    QImage img = Blank(scale);
    FramePainter p(img, scale);
    const int y = picture::kValvePipeRow;
    p.setPen(C(kLine));
    p.setBrush(C(fill));
    p.drawPolygon(QPolygon({{7, y - 5}, {7, y + 5}, {16, y}}));
    p.drawPolygon(QPolygon({{25, y - 5}, {25, y + 5}, {16, y}}));
    p.drawLine(16, y, 16, 6);
    p.drawRect(11, 2, 10, 4);
    return img;
}

// A centrifugal pump centred on kPumpPipeRow, with a white arrow in the flow direction
// and a foot.
QImage Pump(Ink fill, int scale) {
    QImage img = Blank(scale);
    FramePainter p(img, scale);
    const int y = picture::kPumpPipeRow;
    p.setPen(C(kLine));
    p.setBrush(C(kDark));
    p.drawPolygon(QPolygon({{11, 20}, {21, 20}, {24, 24}, {8, 24}}));
    p.setBrush(C(fill));
    p.drawEllipse(QPoint(16, y), 9, 9);
    p.setPen(C(kLine));
    p.setBrush(C(kWhite));
    p.drawPolygon(QPolygon({{12, y - 5}, {12, y + 5}, {22, y}}));
    return img;
}

// A rotary selector switch: a round knob with its handle turned left (off), right (on) or
// upright and gray when the state is unknown.
QImage Switch(Ink fill, int turn, int scale) {
    QImage img = Blank(scale);
    FramePainter p(img, scale);
    p.setPen(C(kDark));
    p.setBrush(C(kWhite));
    p.drawRect(6, 1, 20, 20);
    p.setPen(C(kLine));
    p.setBrush(C(fill));
    p.drawEllipse(QPoint(16, 11), 8, 8);
    p.setPen(QPen(C(kWhite), 3));
    p.drawLine(16 - 4 * turn, 16, 16 + 4 * turn, 6);
    p.setPen(C(kLine));
    // Marks for the two positions, "0" left and "1" right of the knob.
    p.drawLine(8, 3, 9, 4);
    p.drawLine(24, 3, 23, 4);
    return img;
}

}  // namespace

std::vector<QImage> DrawClipFrames(int scale) {
    std::vector<QImage> rgb(picture::kClipFrameCount, Blank(scale));
    rgb[picture::kValveOffline - 1] = Valve(kOffline, scale);
    rgb[picture::kValveOpen - 1] = Valve(kOn, scale);
    rgb[picture::kValveClosed - 1] = Valve(kOff, scale);
    rgb[picture::kPumpOffline - 1] = Pump(kOffline, scale);
    rgb[picture::kPumpRunning - 1] = Pump(kOn, scale);
    rgb[picture::kPumpStopped - 1] = Pump(kOff, scale);
    rgb[picture::kSwitchOffline - 1] = Switch(kOffline, 0, scale);
    rgb[picture::kSwitchOn - 1] = Switch(kOn, 1, scale);
    rgb[picture::kSwitchOff - 1] = Switch(kOff, -1, scale);
    std::vector<QImage> frames;
    for (const QImage& f : rgb) frames.push_back(ToIndexed(f));
    return frames;
}

}  // namespace art
