// What the node could not send while the broker was away: each entry one tick's changes of
// the device or a few of the node's journal events, kept in the order they happened, with
// their own times. Bounded by the number of values held: when full, the oldest entries go
// first, and the queue counts what it dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plant/SkidImage.h"
#include "plant/Sparkplug.h"

namespace plant {

struct Report {
    enum class Of { Device, Node };
    Of of = Of::Device;
    int64_t utcMs = 0;
    std::vector<std::pair<int, SkidImage::Value>> values;  // the device's changes
    std::vector<JournalEntry> events;                      // the node's journal events
    std::optional<std::string> plcLink;                    // the node's PLC link state
    // The births published before it was made: a report sent after a newer birth is
    // history to the host, not the present.
    uint64_t births = 0;

    size_t size() const { return values.size() + events.size() + (plcLink ? 1 : 0); }
};

class PendingQueue {
  public:
    explicit PendingQueue(size_t maxValues) : max_(maxValues) {}

    // Keeps a report; drops the oldest while more than the bound is held. Returns how
    // many values this push dropped.
    size_t push(Report report);
    bool empty() const { return reports_.empty(); }
    size_t size() const { return reports_.size(); }
    size_t values() const { return values_; }
    uint64_t dropped() const { return dropped_; }

    // Takes out, in order, every report `ready` accepts; the others stay, in order.
    template <typename Ready>
    std::vector<Report> takeIf(Ready ready) {
        std::vector<Report> out;
        std::deque<Report> keep;
        for (Report& r : reports_) {
            if (ready(r)) {
                values_ -= r.size();
                out.push_back(std::move(r));
            } else {
                keep.push_back(std::move(r));
            }
        }
        reports_ = std::move(keep);
        return out;
    }

  private:
    size_t max_;
    std::deque<Report> reports_;
    size_t values_ = 0;
    uint64_t dropped_ = 0;
};

}  // namespace plant
