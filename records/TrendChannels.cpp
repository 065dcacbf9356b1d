#include "records/TrendChannels.h"

#include <QStringList>
#include <algorithm>

#include "skid/Points.h"

namespace records {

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

QStringList TrendRangeNames() {
    return {"10 min", "1 h", "8 h", "24 h", "7 days", "Custom"};
}

int64_t TrendRangeMs(int rangeIndex) {
    constexpr int64_t kMinute = 60'000;
    const int64_t lengths[] = {10 * kMinute, 60 * kMinute, 8 * 60 * kMinute, 24 * 60 * kMinute,
                               7 * 24 * 60 * kMinute};
    if (rangeIndex < 0 || rangeIndex >= 5) return 0;
    return lengths[rangeIndex];
}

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
    if (after == points.end()) after = points.end() - 1;
    auto nearest = after;
    if (after != points.begin() && t - (after - 1)->utcMs < after->utcMs - t) nearest = after - 1;
    // Between a value and a gap marker the line is broken: no value there.
    if (!nearest->value) return std::nullopt;
    if (after != points.begin() && (!after->value || !(after - 1)->value) &&
        t > (after - 1)->utcMs && t < after->utcMs)
        return std::nullopt;
    return divisor > 1 ? static_cast<double>(*nearest->value) / divisor
                       : static_cast<double>(*nearest->value);
}

}  // namespace records
