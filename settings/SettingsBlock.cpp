#include "settings/SettingsBlock.h"

#include <algorithm>
#include <numeric>

#include "plc/Link.h"

namespace settings {

const std::array<Setting, kCount>& Settings() {
    static const std::array<Setting, kCount> table = {{
        {"Constant FA", "0.1%", 0, 1000, 600, "0-1000", 1, 1},
        {"Constant H2O2", "0.1%", 0, 1000, 600, "0-1000", 1, 2},
        {"Setpoint H2O2", "0.1%", 0, 1000, 600, "0-1000", 2, 2},
        {"Setpoint FA", "0.1%", 0, 1000, 600, "0-1000", 2, 1},
        {"Temperature to high", "0.1°C", 0, 1000, 600, "0-1000 (10-1°C)", 3, 1},
        {"Setpoint temperature", "0.1°C", 0, 1000, 600, "0-1000 (10-1°C)", 4, 1},
        {"Temperature to low", "0.1°C", 0, 1000, 600, "0-1000 (10-1°C)", 3, 2},
        {"Low pressure supply", "0.1Bar", 10, 1000, 600, "0-100 (10-1Bar)", 4, 2},
        {"Temp. hysteresis", "0.1°C", 5, 30, 10, "5-30 (0.5-3.0Bar)", 5, 1},
        {"Max. level FA", "0.1m", 0, 100, 40, "0-100", 3, 4},
        {"Max. level H2O2", "0.1m", 0, 100, 40, "0-100", 3, 5},
        {"Ful dossing", "sec", 0, 600, 30, "0-600sec", 1, 4},
        {"Time span", "sec", 0, 600, 10, "0-600sec", 1, 5},
        {"Every time span", "sec", 0, 600, 20, "0-600sec", 2, 5},
        {"Sample time", "HH:MM", 0, 23 * 60 + 59, 23 * 60 + 7, "", 6, 2},
        {"Rinse valve", "sec", 0, 1000, 600, "Time rinse water valve is open", 3, 3},
        {"Delay switching", "sec", 0, 100, 50, "Time delay for switching heater on and off", 5, 2},
        {"Delay switching", "sec", 0, 100, 50, "Time delay for switching cooler on and off", 5, 5},
        {"Height of the FA", "0.1m", 0, 100, 40, "0-100", 4, 4},
        {"Height of the H2O2", "0.1m", 0, 100, 40, "0-100", 4, 5},
        {"Temp. hysteresis", "0.1°C", 5, 30, 10, "5-30 (0.5-3.0Bar)", 5, 4},
        {"Max.  range", "m3/h", 0, 10001, 1000, "0-10000 (m3/h)", 6, 1},
    }};
    return table;
}

std::array<int, kCount> ReadingOrder() {
    std::array<int, kCount> order{};
    std::iota(order.begin(), order.end(), 0);
    const auto& table = Settings();
    std::stable_sort(order.begin(), order.end(), [&table](int a, int b) {
        const Setting& x = table[static_cast<size_t>(a)];
        const Setting& y = table[static_cast<size_t>(b)];
        return x.row != y.row ? x.row < y.row : x.column < y.column;
    });
    return order;
}

std::optional<QTime> DecodeSampleTime(int32_t value) {
    const uint32_t raw = static_cast<uint32_t>(value);
    const uint32_t hours = raw / 100;
    const uint32_t minutes = raw % 100;
    if (hours >= 24 || minutes >= 60) return std::nullopt;
    return QTime(static_cast<int>(hours), static_cast<int>(minutes));
}

int32_t EncodeSampleTime(const QTime& time) {
    return time.hour() * 100 + time.minute();
}

QString ReadFailedText(LinkResult code) {
    return QString("Reading data from PLC failure: ") + QString::fromLatin1(LinkMessage(code));
}

QString WriteFailedText(LinkResult code) {
    return QString("Writing data to PLC failure: ") + QString::fromLatin1(LinkMessage(code));
}

bool MayWriteSettings(uint64_t readOver, uint64_t open) {
    return readOver != 0 && readOver == open;
}

}  // namespace settings
