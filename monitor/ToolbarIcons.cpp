/*
 * Builds the toolbar icons as QIcons backed by an engine that runs a painting function on demand,
 * so each requested size is drawn anew instead of being scaled from one bitmap. Each public
 * function hands a lambda that draws in 23 x 23 units; the engine scales the painter to the
 * requested pixel size, caches the result per size and mode, and lets the application style derive
 * the other looks. Plug is shared by the three connection icons, SimulationLetter by the two
 * simulation-state icons.
 */
#include "monitor/ToolbarIcons.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <functional>
#include <utility>

namespace toolbar_icons {

namespace {

// Side of the design grid: availableSizes reports it and pixmap scales every drawing from it.
constexpr int kSide = 23;

// Paints one icon anew at whatever size the toolbar asks for: 23 x 23 pixels at 100 %,
// 46 x 46 for a picture twice as large, so the icons stay sharp instead of being
// enlarged. The drawing is given in 23 x 23 units. Disabled and other looks come from the
// style, as for an icon made of a single bitmap.
class DrawnIconEngine : public QIconEngine {
  public:
    using Paint = std::function<void(QPainter&)>;
    explicit DrawnIconEngine(Paint paint) : paint_(std::move(paint)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // With a device pixel ratio of 2 and a 23 x 23 rect, a 46 x 46 pixmap is requested and
        // tagged with ratio 2, so it covers the 23 x 23 logical rect at full resolution; without a
        // device the ratio is 1.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
        QPixmap pm = pixmap(rect.size() * ratio, mode, state);
        pm.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), pm);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // The key holds width, height and mode, for example "46x46/" plus the mode's number; the
        // state takes no part, as the drawing ignores it.
        const QString key = QString("%1x%2/%3").arg(size.width()).arg(size.height()).arg(mode);
        if (const auto it = cache_.constFind(key); it != cache_.constEnd()) return *it;
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            // At 46 x 46 both factors are 46 / 23 = 2, so coordinates in 23 x 23 units land on the
            // larger pixmap.
            if (size != QSize(kSide, kSide))
                p.scale(qreal(size.width()) / kSide, qreal(size.height()) / kSide);
            paint_(p);
        }
        // Modes other than Normal are derived from the plain drawing by the style; a null result
        // from the style leaves the plain drawing in place.
        if (mode != QIcon::Normal) {
            QStyleOption option(0);
            option.palette = QGuiApplication::palette();
            const QPixmap styled = QApplication::style()->generatedIconPixmap(mode, pm, &option);
            if (!styled.isNull()) pm = styled;
        }
        cache_.insert(key, pm);
        return pm;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(kSide, kSide)};
    }
    // The clone copies the paint function but starts with an empty cache.
    QIconEngine* clone() const override { return new DrawnIconEngine(paint_); }
    QString key() const override { return "toravel-drawn"; }

  private:
    Paint paint_;
    QHash<QString, QPixmap> cache_;
};

// The icon owns its engine (and the copies it clones).
QIcon Draw(DrawnIconEngine::Paint paint) {
    return QIcon(new DrawnIconEngine(std::move(paint)));
}

// A mains plug with two pins; colour tells the state.
void Plug(QPainter& p, const QColor& body, bool broken) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(body);
    // Body spans x 3..12, the pins stick out to x 0.5 on the left, and the cord runs at y 11.5
    // from x 12 to 22.
    p.drawRoundedRect(QRectF(3, 7, 9, 9), 2, 2);
    p.setBrush(Qt::darkGray);
    p.drawRect(QRectF(0.5, 9, 3, 1.5));
    p.drawRect(QRectF(0.5, 12.5, 3, 1.5));
    p.setPen(QPen(Qt::black, 2));
    // The broken look leaves a gap between x 15 and 18 in the cord and crosses it with a red
    // slash.
    if (broken) {
        p.drawLine(QPointF(12, 11.5), QPointF(15, 11.5));
        p.drawLine(QPointF(18, 11.5), QPointF(22, 11.5));
        p.setPen(QPen(Qt::red, 1.5));
        p.drawLine(QPointF(15, 7), QPointF(18, 16));
    } else {
        p.drawLine(QPointF(12, 11.5), QPointF(22, 11.5));
    }
}

}  // namespace

QIcon Connect() {
    // Green body with an intact cord; Disconnect uses a red body and the broken cord.
    return Draw([](QPainter& p) { Plug(p, QColor(0x20, 0xA0, 0x20), false); });
}

QIcon Disconnect() {
    return Draw([](QPainter& p) { Plug(p, QColor(0xC0, 0x20, 0x20), true); });
}

QIcon ConnectionSettings() {
    return Draw([](QPainter& p) {
        Plug(p, QColor(0x60, 0x80, 0xC0), false);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::yellow);
        // A yellow dot with a black centre at (17, 17) sits over the cord end to set this icon
        // apart from Connect.
        p.drawEllipse(QPointF(17, 17), 4, 4);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(17, 17), 1.2, 1.2);
    });
}

QIcon Settings() {
    return Draw([](QPainter& p) {
        p.setPen(QPen(Qt::darkGray, 2));
        // Three vertical tracks at x 6, 12 and 18, each with a knob at a different height.
        for (int x : {6, 12, 18}) p.drawLine(x, 3, x, 20);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(0x30, 0x60, 0xD0));
        p.drawRect(QRectF(3, 12, 6, 4));
        p.drawRect(QRectF(9, 5, 6, 4));
        p.drawRect(QRectF(15, 14, 6, 4));
    });
}

QIcon SimulationWindow() {
    return Draw([](QPainter& p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(0xE8, 0xF0, 0xFF));
        p.drawRect(QRectF(1.5, 3.5, 20, 14));
        p.drawLine(QPointF(8, 20.5), QPointF(15, 20.5));
        QPainterPath wave;
        // One wave period from x 3 to 20 around y 11, drawn over the screen rectangle.
        wave.moveTo(3, 11);
        wave.cubicTo(7, 3, 9, 3, 11.5, 11);
        wave.cubicTo(14, 19, 16, 19, 20, 11);
        p.setPen(QPen(QColor(0xD0, 0x30, 0x30), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    });
}

namespace {

QIcon SimulationLetter(const QColor& fill) {
    // The fill is captured by value, so the lambda keeps its colour after this call returns; grey
    // means off, orange on.
    return Draw([fill](QPainter& p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(fill);
        p.drawEllipse(QRectF(1.5, 1.5, 20, 20));
        QFont font = p.font();
        font.setPixelSize(14);
        font.setBold(true);
        p.setFont(font);
        // Centred in the same 20 x 20 rect as the circle so the bold 14-pixel letter sits in its
        // middle.
        p.drawText(QRectF(1.5, 1.5, 20, 20), Qt::AlignCenter, "S");
    });
}

}  // namespace

QIcon SimulationOff() {
    return SimulationLetter(QColor(0xC0, 0xC0, 0xC0));
}

QIcon SimulationOn() {
    return SimulationLetter(QColor(0xFF, 0xA0, 0x20));
}

}  // namespace toolbar_icons
