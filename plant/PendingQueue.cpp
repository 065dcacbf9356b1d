#include "plant/PendingQueue.h"

namespace plant {

size_t PendingQueue::push(Report report) {
    values_ += report.size();
    reports_.push_back(std::move(report));
    size_t dropped = 0;
    // The newest report stays even when it alone is larger than the bound.
    while (values_ > max_ && reports_.size() > 1) {
        const size_t n = reports_.front().size();
        values_ -= n;
        dropped += n;
        reports_.pop_front();
    }
    dropped_ += dropped;
    return dropped;
}

}  // namespace plant
