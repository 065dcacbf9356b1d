#include "records/Event.h"

#include <iterator>

namespace records {

namespace {
const char* const kKindNames[kEventKindCount] = {
    "alarm",    "alarm cleared", "connection",  "command",
    "settings", "simulation",    "alarm reset", "recording",
};
}  // namespace

QString KindName(EventKind kind) {
    return QString::fromLatin1(kKindNames[static_cast<int>(kind)]);
}

std::optional<EventKind> KindFromName(const QString& name) {
    for (int i = 0; i < kEventKindCount; ++i)
        if (name == QLatin1String(kKindNames[i])) return static_cast<EventKind>(i);
    return std::nullopt;
}

void Batch::append(Batch&& other) {
    auto move = [](auto& to, auto& from) {
        to.insert(to.end(), std::make_move_iterator(from.begin()),
                  std::make_move_iterator(from.end()));
    };
    move(events, other.events);
    move(samples, other.samples);
    move(logged, other.logged);
    move(minutes, other.minutes);
}

void Batch::clear() {
    events.clear();
    samples.clear();
    logged.clear();
    minutes.clear();
}

}  // namespace records
