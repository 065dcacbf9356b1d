/*
 * Builds the settings table once by joining the skid's points with their page places. It derives
 * the Tab order from those places and converts R214 to and from a time of day. It also decides
 * whether shown values may be written back.
 */
#include "settings/SettingsBlock.h"

#include <algorithm>
#include <numeric>

#include "plc/Link.h"

namespace settings {

namespace {

// One cell of the page grid.
struct Place {
    int row;     // 1..6 on the page
    int column;  // 1..5 on the page
};

// Where each setting stands on the page, element i for R(200 + i), under the group
// headings of the process page.
constexpr Place kPlaces[kCount] = {
    {1, 1}, {1, 2}, {2, 2}, {2, 1}, {3, 1}, {4, 1}, {3, 2}, {4, 2}, {5, 1}, {3, 4}, {3, 5},
    {1, 4}, {1, 5}, {2, 5}, {6, 2}, {3, 3}, {5, 2}, {5, 5}, {4, 4}, {4, 5}, {5, 4}, {6, 1},
};

}  // namespace

const std::array<Setting, kCount>& Settings() {
    // Built on the first call and kept, so references returned to callers stay valid.
    static const std::array<Setting, kCount> table = [] {
        std::array<Setting, kCount> out{};
        for (size_t i = 0; i < out.size(); ++i) {
            const skid::Point& p = *skid::kSettingPoints[i];
            out[i] = {p.name,      p.unit, p.minimum,      p.maximum,
                      p.formValue, p.hint, kPlaces[i].row, kPlaces[i].column};
        }
        return out;
    }();
    return table;
}

std::array<int, kCount> ReadingOrder() {
    std::array<int, kCount> order{};
    std::iota(order.begin(), order.end(), 0);
    const auto& table = Settings();
    // Row first, then column. For example, index 3 at (2,1) comes before index 2 at (2,2);
    // stable_sort would keep index order if two settings ever shared a cell.
    std::stable_sort(order.begin(), order.end(), [&table](int a, int b) {
        const Setting& x = table[static_cast<size_t>(a)];
        const Setting& y = table[static_cast<size_t>(b)];
        return x.row != y.row ? x.row < y.row : x.column < y.column;
    });
    return order;
}

std::optional<QTime> DecodeSampleTime(int32_t value) {
    // A negative value becomes huge, e.g. -1 gives 4294967295, so its hours exceed 23 and it
    // fails. 2307 gives 23:07, while 2360 fails.
    const uint32_t raw = static_cast<uint32_t>(value);
    const uint32_t hours = raw / 100;
    const uint32_t minutes = raw % 100;
    if (hours >= 24 || minutes >= 60) return std::nullopt;
    return QTime(static_cast<int>(hours), static_cast<int>(minutes));
}

int32_t EncodeSampleTime(const QTime& time) {
    // 23:07 gives 2307.
    return time.hour() * 100 + time.minute();
}

QString ReadFailedText(LinkResult code) {
    return QString("Reading data from PLC failure: ") + QString::fromLatin1(LinkMessage(code));
}

QString WriteFailedText(LinkResult code) {
    return QString("Writing data to PLC failure: ") + QString::fromLatin1(LinkMessage(code));
}

bool MayWriteSettings(uint64_t readOver, uint64_t open) {
    // Both zero gives false, so a page that was never read cannot write while the link is closed.
    return readOver != 0 && readOver == open;
}

}  // namespace settings
