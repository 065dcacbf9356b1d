/*
 * Builds the list of value registers the trends can show, the preset time ranges, and the round
 * local-time ticks for the time axis. It also turns a recorded line into drawable pieces and finds
 * the value under a time. A TrendPoint without a value marks a gap. TrendPieces and ValueAt both
 * treat such a point as a break in the line.
 */
#include "records/TrendChannels.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "records/Csv.h"

#include "skid/Points.h"

namespace records {

// Channel i sits at position i of the result, so a channel's index can be used directly to look it
// up in the vector. A register with no known point keeps the bare "R<address>" name, an empty unit
// and divisor 1.
std::vector<TrendChannel> TrendChannels() {
    std::vector<TrendChannel> out;
    for (int i = 0; i < kValueCount; ++i) {
        const int32_t address = skid::blocks::Values.first + i;
        TrendChannel channel{i, QString("R%1").arg(address), QString(), 1};
        // The name the picture shows for the value, without its stray blanks.
        if (const skid::Point* p = skid::FindRegister(address)) {
            channel.name += " " + QString::fromUtf8(p->name).simplified();
            channel.unit = QString::fromUtf8(p->unit);
            channel.divisor = p->divisor;
        }
        out.push_back(channel);
    }
    return out;
}

// Keeps only the channels whose point has a unit, in index order; the list that TrendChannels
// returns is unchanged.
std::vector<TrendChannel> ListedTrendChannels() {
    std::vector<TrendChannel> out;
    for (TrendChannel& c : TrendChannels())
        if (!c.unit.isEmpty()) out.push_back(std::move(c));
    return out;
}

std::vector<TimeTick> TimeTicks(int64_t fromMs, int64_t toMs, int most, const QTimeZone& zone) {
    std::vector<TimeTick> ticks;
    if (toMs <= fromMs || most < 1) return ticks;
    constexpr int64_t kMinute = 60'000, kHour = 60 * kMinute, kDay = 24 * kHour;
    const int64_t steps[] = {kMinute,      2 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute,
                             30 * kMinute, kHour,       2 * kHour,   3 * kHour,    6 * kHour,
                             12 * kHour,   kDay,        2 * kDay,    7 * kDay,     30 * kDay};
    // The smallest step whose tick count fits within `most` wins. For example, 8 h with most = 7
    // gives 8 ticks at 1 h, so the step is 2 h with 4 ticks. Spans too long even for 30 days fall
    // back to 30-day steps.
    int64_t step = steps[std::size(steps) - 1];
    for (int64_t s : steps)
        if ((toMs - fromMs) / s <= most) {
            step = s;
            break;
        }
    auto offsetMs = [&zone](int64_t t) {
        return static_cast<int64_t>(
                   zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(t, Qt::UTC))) *
               1000;
    };
    auto local = [&zone](int64_t t) { return QDateTime::fromMSecsSinceEpoch(t, zone); };
    // The first round local time at or after fromMs.
    int64_t t;
    if (step >= kDay) {
        QDateTime day(local(fromMs).date(), QTime(0, 0), zone);
        while (day.toMSecsSinceEpoch() < fromMs) day = day.addDays(1);
        t = day.toMSecsSinceEpoch();
    } else {
        // Rounds up in local wall time, then goes back to UTC. With a +1 h offset and a 2 h step,
        // 10:20 local becomes the 12:00 local tick.
        const int64_t wall = fromMs + offsetMs(fromMs);
        t = (wall + step - 1) / step * step - offsetMs(fromMs);
        if (t < fromMs) t += step;
    }
    QDate lastDate;
    QStringList used;
    // The cap of twice `most` bounds the loop even when rounding after a clock change adds extra
    // ticks.
    while (t < toMs && ticks.size() < static_cast<size_t>(most) * 2) {
        const QDateTime at = local(t);
        QString label = at.toString("HH:mm");
        if (at.date() != lastDate || step >= kDay) label = at.toString("dd-MM ") + label;
        if (LocalTimeRepeats(t, zone))
            label += " " + OffsetText(static_cast<int>(offsetMs(t) / 1000));
        // A label already used, such as the same "HH:mm" on two days, gets its date in front.
        if (used.contains(label)) label = at.toString("dd-MM ") + label;
        used << label;
        lastDate = at.date();
        ticks.push_back({t, label});
        if (step >= kDay) {
            t = QDateTime(at.date().addDays(step / kDay), QTime(0, 0), zone).toMSecsSinceEpoch();
        } else {
            // Round again after the clocks changed: ticks stay on round local times.
            const int64_t next = t + step;
            // The wall-time remainder of next is taken off when that still lies after t, so a
            // shift in the offset does not leave later ticks off their round times.
            const int64_t off = (next + offsetMs(next)) % step;
            t = off != 0 && next - off > t ? next - off : next;
        }
    }
    return ticks;
}

QStringList TrendRangeNames() {
    return {"10 min", "1 h", "8 h", "24 h", "7 days", "Custom"};
}

// Indexes 0..4 match the first five names of TrendRangeNames. Index 5 ("Custom") and any index out
// of range give 0, which callers read as "custom".
int64_t TrendRangeMs(int rangeIndex) {
    constexpr int64_t kMinute = 60'000;
    const int64_t lengths[] = {10 * kMinute, 60 * kMinute, 8 * 60 * kMinute, 24 * 60 * kMinute,
                               7 * 24 * 60 * kMinute};
    if (rangeIndex < 0 || rangeIndex >= 5) return 0;
    return lengths[rangeIndex];
}

// Each unbroken run of valued points becomes one piece. Values 5, gap, 7, 8 give the pieces [5]
// and [7, 8]. Gaps at the start, at the end or in a row make no empty pieces.
std::vector<std::vector<QPointF>> TrendPieces(const std::vector<TrendPoint>& points, int divisor) {
    std::vector<std::vector<QPointF>> pieces;
    bool open = false;
    for (const TrendPoint& p : points) {
        if (!p.value) {
            open = false;
            continue;
        }
        if (!open) pieces.emplace_back();
        open = true;
        pieces.back().emplace_back(
            static_cast<double>(p.utcMs),
            divisor > 1 ? static_cast<double>(*p.value) / divisor : static_cast<double>(*p.value));
    }
    return pieces;
}

std::optional<double> ValueAt(const std::vector<TrendPoint>& points, int divisor, int64_t t) {
    if (points.empty() || t < points.front().utcMs || t > points.back().utcMs) return std::nullopt;
    auto after = std::lower_bound(points.begin(), points.end(), t,
                                  [](const TrendPoint& p, int64_t at) { return p.utcMs < at; });
    // This line is never reached, because t <= back().utcMs was checked above.
    if (after == points.end()) after = points.end() - 1;
    auto nearest = after;
    // The earlier point wins only when it is strictly closer; a tie goes to the later one.
    if (after != points.begin() && t - (after - 1)->utcMs < after->utcMs - t) nearest = after - 1;
    // Between a value and a gap marker the line is broken: no value there.
    if (!nearest->value) return std::nullopt;
    // Even a valued nearest point is refused between a value and a gap marker. With a value at 0
    // and a gap at 100, t = 30 picks the point at 0, yet the result is nullopt.
    if (after != points.begin() && (!after->value || !(after - 1)->value) &&
        t > (after - 1)->utcMs && t < after->utcMs)
        return std::nullopt;
    return divisor > 1 ? static_cast<double>(*nearest->value) / divisor
                       : static_cast<double>(*nearest->value);
}

}  // namespace records
