// What the trends offer: R100..R121 with the names and units of the skid's points, the
// time ranges, and a trend line split into drawable pieces at its gaps.
#pragma once

#include <QPointF>
#include <QString>
#include <vector>

#include "records/Queries.h"

namespace records {

struct TrendChannel {
    int index;     // 0..21: R100..R121
    QString name;  // "R100 Water temperature in reaction tank"
    QString unit;  // "°C"; empty for the unused registers
    int divisor;   // the scale the picture shows it at
};
std::vector<TrendChannel> TrendChannels();

// "10 min", "1 h", "8 h", "24 h", "7 days", "Custom".
QStringList TrendRangeNames();
// Length of a preset range in ms; 0 for "Custom".
int64_t TrendRangeMs(int rangeIndex);

// The line's pieces between gaps, x in ms since 1970 (local display is the axis's job), y
// scaled as on the picture.
std::vector<std::vector<QPointF>> TrendPieces(const std::vector<TrendPoint>& points, int divisor);

// The value nearest to time t on a line, nullopt in a gap or off the line.
std::optional<double> ValueAt(const std::vector<TrendPoint>& points, int divisor, int64_t t);

}  // namespace records
