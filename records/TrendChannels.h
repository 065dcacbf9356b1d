// What the trends offer: R100..R121 with the names and units of the skid's points, the
// time ranges, and a trend line split into drawable pieces at its gaps.
#pragma once

#include <QPointF>
#include <QString>
#include <QTimeZone>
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

// The channels the trends offer: those the skid's program fills (R118..R121 carry nothing).
std::vector<TrendChannel> ListedTrendChannels();

// Time ticks for an axis over [fromMs, toMs): about `most` of them at round local times
// (minutes, hours, days), each labelled "HH:mm", with the date "dd-MM HH:mm" at the first
// and wherever the day changes, and the offset from UTC ("02:00 +01:00") where the local
// time repeats (the hour the clocks go back). Labels are unique.
struct TimeTick {
    int64_t utcMs;
    QString label;
};
std::vector<TimeTick> TimeTicks(int64_t fromMs, int64_t toMs, int most,
                                const QTimeZone& zone = QTimeZone::systemTimeZone());

// The value nearest to time t on a line, nullopt in a gap or off the line.
std::optional<double> ValueAt(const std::vector<TrendPoint>& points, int divisor, int64_t t);

}  // namespace records
