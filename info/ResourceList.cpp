#include "info/ResourceList.h"

#include "skid/Points.h"

namespace info {

namespace {

namespace points = skid::points;

// The rule above and below each heading: 51 minus signs.
const QString kRule(51, u'-');

// A line names its point as letter, blank, address and three blanks, a run-time value with
// its simulation twin in brackets ("R 100(600)"); address, twin and text come from the
// skid's points, so the list documents what the station really reads.
QString Line(const skid::Point& p) {
    QString address = QString::number(p.address);
    if (p.twin) address += QStringLiteral("(%1)").arg(p.twin);
    const QChar letter = p.kind == skid::Kind::Flag ? u'F' : u'R';
    return letter + QStringLiteral(" ") + address + QStringLiteral("   ") +
           QString::fromUtf8(p.resourceText);
}

// The listed points from `first` to `last`, in address order.
QStringList Lines(const skid::Point& first, const skid::Point& last) {
    QStringList lines;
    for (int32_t a = first.address; a <= last.address; ++a) {
        const skid::Point* p = skid::Find(first.kind, a);
        if (p && *p->resourceText) lines << Line(*p);
    }
    return lines;
}

QStringList Heading(const char* text) {
    return {kRule, text, kRule};
}

}  // namespace

QStringList ResourceListLines() {
    // The degree marks are the masculine ordinal indicator U+00BA, as the list has always
    // shown them; blanks inside the lines and the one-blank separator lines are part of it.
    return Heading("Flags statussen") + Lines(points::StatusOff, points::AlarmLight) +
           Heading("Flags alarmen") + Lines(points::AlarmLeak, points::AlarmFaBufferLow) +
           QStringList{" "} + Lines(points::AlarmH2o2BufferLow, points::AlarmLowBattery) +
           QStringList{" "} + Lines(points::AlarmNoSewageFlow, points::AlarmReactionHigh) +
           QStringList{" "} + Heading("Registers run-time, simulatie (...)") +
           Lines(points::ReactionTemp, points::SewageFlowRel) + QStringList{" "} +
           Lines(points::H2o2Level, points::FaTransferSetpoint) + QStringList{""} +
           Heading("Registers instellingen") + Lines(points::ConstantFa, points::FaSensorRange) +
           QStringList{" "} + Lines(points::H2o2SensorRange, points::H2o2TankHeight) +
           QStringList{" "} + Lines(points::CoolerHysteresis, points::SewageRange);
}

}  // namespace info
