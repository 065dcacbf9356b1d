#include "resources/picture/ProcessDrawing.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <initializer_list>

#include "resources/picture/PictureLayout.h"

namespace art {

namespace {

using picture::kAnims;
using picture::kBars;
using picture::kEquipment;
using picture::kLevelSwitches;
using picture::Rect;

// Line colours by medium, so the operator can follow each liquid from tank to tank.
const QColor kOutline(0x30, 0x36, 0x3D);
const QColor kWater(0x2E, 0x6D, 0xB4);
const QColor kPeroxide(0x1F, 0x8F, 0x82);
const QColor kAcid(0xC0, 0x74, 0x12);
const QColor kSewage(0x6B, 0x4F, 0x2A);
const QColor kProduct(0x7B, 0x3F, 0xA0);
const QColor kCooling(0x6C, 0xA8, 0xD8);
const QColor kTankFill(0xFF, 0xFF, 0xFF);
const QColor kSteel(0x9A, 0xA4, 0xAE);

constexpr int kPipe = 3;

class Drawer {
  public:
    explicit Drawer(QImage& image) : p_(&image) {
        p_.setRenderHint(QPainter::Antialiasing, true);
        // Panel coordinates: the elements' places are given on the panel.
        p_.translate(-picture::kImageArea.x, -picture::kImageArea.y);
    }

    void pipe(std::initializer_list<QPointF> points, const QColor& colour, int width = kPipe) {
        QPen pen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        p_.setPen(pen);
        p_.setBrush(Qt::NoBrush);
        p_.drawPolyline(QPolygonF(QList<QPointF>(points)));
    }

    // A filled arrowhead at `tip` pointing along (dx, dy).
    void arrow(QPointF tip, int dx, int dy, const QColor& colour, double size = 6) {
        const QPointF back = tip - QPointF(dx * size, dy * size);
        const QPointF side(-dy * size * 0.6, dx * size * 0.6);
        p_.setPen(Qt::NoPen);
        p_.setBrush(colour);
        p_.drawPolygon(QPolygonF({tip, back + side, back - side}));
    }

    void junction(QPointF at, const QColor& colour) {
        p_.setPen(Qt::NoPen);
        p_.setBrush(colour);
        p_.drawEllipse(at, 3.5, 3.5);
    }

    // A vertical tank whose inside is exactly `inner` (where a level bar lies), with a
    // 3-pixel wall and a dished top.
    void tank(const Rect& inner, int dish) {
        const QRectF body(inner.x - 3, inner.y - 3, inner.w + 6, inner.h + 6);
        p_.setPen(Qt::NoPen);
        p_.setBrush(kOutline);
        if (dish > 0) {
            p_.drawChord(QRectF(body.left(), body.top() - dish, body.width(), 2.0 * dish + 4), 0,
                         180 * 16);
        }
        p_.drawRoundedRect(body, 2, 2);
        p_.setBrush(kTankFill);
        if (dish > 0) {
            p_.drawChord(QRectF(inner.x, inner.y - dish, inner.w, 2.0 * dish + 2), 0, 180 * 16);
        }
        p_.drawRect(inner.x, inner.y, inner.w, inner.h);
    }

    // A level switch: a short socket on the tank wall behind the switch panel.
    void switchSocket(const Rect& panel, int towardsX) {
        p_.setPen(QPen(kOutline, 2));
        p_.drawLine(QPointF(panel.right(), panel.centerY()), QPointF(towardsX, panel.centerY()));
    }

    // An instrument bubble in the ISA style with its tag letters.
    void instrument(QPointF centre, const QString& tag, QPointF tap) {
        p_.setPen(QPen(kOutline, 1));
        p_.drawLine(centre, tap);
        p_.setBrush(Qt::white);
        p_.drawEllipse(centre, 8.5, 8.5);
        QFont f("DejaVu Sans");
        f.setPixelSize(7);
        f.setBold(true);
        p_.setFont(f);
        p_.drawText(QRectF(centre.x() - 9, centre.y() - 9, 18, 18), Qt::AlignCenter, tag);
    }

    void note(QPointF at, const QString& text, const QColor& colour) {
        QFont f("DejaVu Sans");
        f.setPixelSize(9);
        f.setItalic(true);
        p_.setFont(f);
        p_.setPen(colour);
        p_.drawText(at, text);
    }

    QPainter& painter() { return p_; }

  private:
    QPainter p_;
};

double PumpX(picture::Anim a) {
    const Rect& r = kAnims[a].rect;
    return r.x + picture::FrameOffsetX(r) + picture::kFrameWidth / 2 + 0.5;
}
double PumpY(picture::Anim a) {
    return picture::PumpPipeY(a) + 0.5;
}
double ValveY(picture::Anim a) {
    return picture::ValvePipeY(a) + 0.5;
}

void DrawWaterSystem(Drawer& d) {
    const Rect& water = kBars[picture::kBarW].rect;
    d.tank(water, 9);
    d.switchSocket(kLevelSwitches[picture::kWtankHL].rect, water.x);
    d.switchSocket(kLevelSwitches[picture::kWtankLL].rect, water.x);

    // Mains water through AnimKlep1 into the top of the water tank.
    const double mainsY = ValveY(picture::kKlep1);
    d.pipe({{132, 100}, {132, mainsY}, {water.right() + 3.0, mainsY}}, kWater);
    d.arrow({132, 104}, 0, 1, kWater);
    d.arrow({water.right() + 4.0, mainsY}, -1, 0, kWater);
    d.note({138, 106}, "mains", kWater);

    // The water pump AnimPompW sucks from the tank bottom and makes the skid's water
    // pressure, measured by R103 and led to the reaction tank through AnimKlep2 and to
    // the dosing lines through the rinse valve.
    const double pumpY = PumpY(picture::kPompW);
    const double pressureY = ValveY(picture::kKlep2);
    const double rinseY = ValveY(picture::kRinse);
    const double rinseX = 302.5;
    d.pipe({{water.right() + 3.0, pumpY}, {PumpX(picture::kPompW), pumpY}}, kWater);
    d.pipe({{PumpX(picture::kPompW), pumpY},
            {150.5, pumpY},
            {150.5, pressureY},
            {401.5, pressureY},
            {401.5, 212}},
           kWater);
    d.arrow({401.5, 216}, 0, 1, kWater);
    d.instrument({180.5, 186.5}, "PT", {180.5, pressureY});
    d.pipe({{240.5, pressureY}, {240.5, rinseY}, {rinseX, rinseY}, {rinseX, 527.5}}, kWater);
    d.junction({240.5, pressureY}, kWater);
}

void DrawChemicalLine(Drawer& d, picture::Bar storageBar, picture::Bar bufferBar,
                      picture::Anim transfer, picture::Anim dosing, const QColor& colour,
                      int supplyY) {
    const Rect& storage = kBars[storageBar].rect;
    const Rect& buffer = kBars[bufferBar].rect;
    d.tank(storage, 9);
    d.tank(buffer, 0);

    // Storage tank -> transfer pump -> top of the buffer tank.
    const double ty = PumpY(transfer);
    const double riserX = 152.5;
    const double bufferX = buffer.centerX() + 0.5;
    d.pipe({{storage.right() + 3.0, ty}, {PumpX(transfer), ty}}, colour);
    d.pipe({{PumpX(transfer), ty},
            {riserX, ty},
            {riserX, supplyY + 0.5},
            {bufferX, supplyY + 0.5},
            {bufferX, buffer.y - 4.0}},
           colour);
    d.arrow({bufferX, buffer.y - 3.0}, 0, 1, colour);

    // Buffer tank bottom -> dosing pump.
    const double dy = PumpY(dosing);
    d.pipe({{bufferX, buffer.bottom() + 3.0}, {bufferX, dy}, {PumpX(dosing), dy}}, colour);
}

void DrawReactionTank(Drawer& d) {
    QPainter& p = d.painter();
    const QRectF inner(360, 211, 229, 171);  // wall 357..359 left, lid 208..210
    p.setPen(Qt::NoPen);
    p.setBrush(kOutline);
    p.drawRoundedRect(inner.adjusted(-3, -3, 3, 3), 3, 3);
    p.setBrush(QColor(0xF7, 0xFB, 0xFF));
    p.drawRect(inner);
    for (picture::LevelSwitch s : {picture::kRtankHHL, picture::kRtankHL, picture::kRtankLL})
        d.switchSocket(kLevelSwitches[s].rect, 360);

    // Heater: the element hangs from the heater block on the lid.
    const Rect& heater = kEquipment[picture::kHeater].rect;
    p.setPen(QPen(QColor(0xA0, 0x30, 0x30), 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath coil;
    coil.moveTo(heater.x + 6, heater.bottom());
    coil.lineTo(heater.x + 6, 330);
    coil.arcTo(QRectF(heater.x + 6, 321, heater.w - 12, 18), 180, 180);
    coil.lineTo(heater.right() - 6, heater.bottom());
    p.drawPath(coil);

    // PT100 temperature probe beside the heater, its reading L100 next to it.
    p.setPen(QPen(kSteel, 3));
    p.drawLine(QPointF(490, 204), QPointF(490, 290));
    p.setPen(Qt::NoPen);
    p.setBrush(kOutline);
    p.drawRect(QRectF(485, 200, 10, 8));
    p.setPen(QPen(kOutline, 1, Qt::DotLine));
    p.drawLine(QPointF(479, 178), QPointF(487, 199));

    // Agitator: motor on the lid, shaft and impeller.
    const Rect& motor = kEquipment[picture::kAgitator].rect;
    const double shaftX = motor.centerX();
    p.setPen(Qt::NoPen);
    p.setBrush(kOutline);
    p.drawRect(QRectF(shaftX - 4, motor.bottom(), 8, 208 - motor.bottom()));
    p.setPen(QPen(kSteel, 3));
    p.drawLine(QPointF(shaftX, 211), QPointF(shaftX, 340));
    p.setPen(QPen(kOutline, 1));
    p.setBrush(kSteel);
    p.drawEllipse(QPointF(shaftX - 10, 340), 10, 3.5);
    p.drawEllipse(QPointF(shaftX + 10, 340), 10, 3.5);

    // Level marks of the switches on the inside wall.
    p.setPen(QPen(QColor(0x9C, 0xB4, 0xCC), 1, Qt::DashLine));
    for (picture::LevelSwitch s : {picture::kRtankHHL, picture::kRtankHL, picture::kRtankLL}) {
        const double y = kLevelSwitches[s].rect.centerY() + 0.5;
        p.drawLine(QPointF(362, y), QPointF(400, y));
    }

    // Outlet through the cooler into the sewage line.
    const Rect& cooler = kEquipment[picture::kCooler].rect;
    const double outX = cooler.centerX() + 0.5;
    d.pipe({{outX, 385}, {outX, 436}}, kProduct);
    d.arrow({outX, 437}, 0, 1, kProduct);
    d.pipe({{cooler.x - 18.0, cooler.centerY() + 0.5}, {double(cooler.x), cooler.centerY() + 0.5}},
           kCooling, 2);
    d.arrow({double(cooler.x), cooler.centerY() + 0.5}, 1, 0, kCooling, 5);
    d.pipe({{double(cooler.right()), cooler.centerY() + 0.5},
            {cooler.right() + 18.0, cooler.centerY() + 0.5}},
           kCooling, 2);
    d.arrow({cooler.right() + 19.0, cooler.centerY() + 0.5}, 1, 0, kCooling, 5);
}

void DrawDosingLines(Drawer& d) {
    // Both dosing pumps feed the reaction tank low on its wall; the rinse line from the
    // rinse valve joins both dosing lines.
    const double wall = 357;
    const double hy = PumpY(picture::kPompH2);
    d.pipe({{PumpX(picture::kPompH2), hy}, {wall, hy}}, kPeroxide);
    d.arrow({wall, hy}, 1, 0, kPeroxide);
    const double fy = PumpY(picture::kPompF2);
    d.pipe({{PumpX(picture::kPompF2), fy}, {314.5, fy}, {314.5, 372.5}, {wall, 372.5}}, kAcid);
    d.arrow({wall, 372.5}, 1, 0, kAcid);
    d.junction({302.5, hy}, kWater);
    d.junction({302.5, fy}, kWater);
}

void DrawSewageLine(Drawer& d) {
    const double y = 440.5;
    d.pipe({{326, y}, {603, y}}, kSewage, 5);
    d.arrow({607, y}, 1, 0, kSewage, 8);
    d.arrow({334, y}, 1, 0, QColor(Qt::white), 5);
    // Flow meter upstream, redox before and after the injection of the reaction tank.
    d.instrument({360.5, 426.5}, "FT", {360.5, y});
    d.instrument({410.5, 426.5}, "AT", {410.5, y});
    d.instrument({580.5, 426.5}, "AT", {580.5, y});
}

}  // namespace

QImage DrawSkid(qreal scale) {
    QImage image(qRound(picture::kBitmapWidth * scale), qRound(picture::kBitmapHeight * scale),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(QColor(QRgb(picture::kPanelColor)));
    Drawer d(image);
    DrawWaterSystem(d);
    DrawChemicalLine(d, picture::kBarH, picture::kBarH2, picture::kPompH1, picture::kPompH2,
                     kPeroxide, 254);
    DrawChemicalLine(d, picture::kBarF, picture::kBarF2, picture::kPompF1, picture::kPompF2, kAcid,
                     422);
    DrawReactionTank(d);
    DrawDosingLines(d);
    DrawSewageLine(d);
    return image;
}

}  // namespace art
