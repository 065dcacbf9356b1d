#include "monitor/ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace toolbar_icons {

namespace {

QIcon Draw(const std::function<void(QPainter&)>& paint) {
    QPixmap pixmap(23, 23);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return QIcon(pixmap);
}

// A mains plug with two pins; colour tells the state.
void Plug(QPainter& p, const QColor& body, bool broken) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(3, 7, 9, 9), 2, 2);
    p.setBrush(Qt::darkGray);
    p.drawRect(QRectF(0.5, 9, 3, 1.5));
    p.drawRect(QRectF(0.5, 12.5, 3, 1.5));
    p.setPen(QPen(Qt::black, 2));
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
        p.drawEllipse(QPointF(17, 17), 4, 4);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(17, 17), 1.2, 1.2);
    });
}

QIcon Settings() {
    return Draw([](QPainter& p) {
        p.setPen(QPen(Qt::darkGray, 2));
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
    return Draw([fill](QPainter& p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(fill);
        p.drawEllipse(QRectF(1.5, 1.5, 20, 20));
        QFont font = p.font();
        font.setPixelSize(14);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(1.5, 1.5, 20, 20), Qt::AlignCenter, "S");
    });
}

}  // namespace

QIcon SimulationOff() { return SimulationLetter(QColor(0xC0, 0xC0, 0xC0)); }

QIcon SimulationOn() { return SimulationLetter(QColor(0xFF, 0xA0, 0x20)); }

}  // namespace toolbar_icons
