/*
 * Keeps outgoing bytes in out_ from offset start_, and held replies in held_ in request order.
 * release lets only the front of held_ out, so a reply still waiting on the disk blocks every
 * reply behind it.
 */
#include "softplc/server/ReplyQueue.h"

namespace softplc::server {

void ReplyQueue::append(const std::vector<uint8_t>& bytes) {
    // The buffer is reset only when fully sent, so unsent bytes never move.
    if (start_ == out_.size()) {
        out_.clear();
        start_ = 0;
    }
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void ReplyQueue::add(std::vector<uint8_t> reply, uint64_t waitFor, std::vector<uint8_t> failed) {
    // A reply that needs no wait still queues behind any held reply to keep the order.
    if (waitFor == 0 && held_.empty()) {
        append(reply);
        return;
    }
    held_.push_back({waitFor, std::move(reply), std::move(failed)});
}

void ReplyQueue::release(uint64_t saved, uint64_t failed) {
    while (!held_.empty()) {
        const Held& front = held_.front();
        // Saved sends the reply. Not saved but at or below failed sends the failure reply.
        // Anything newer stops the loop, even if later entries are ready.
        if (front.waitFor <= saved) {
            append(front.reply);
        } else if (front.waitFor <= failed) {
            append(front.failed);
        } else {
            return;
        }
        held_.pop_front();
    }
}

void ReplyQueue::sent(size_t n) {
    start_ += n;
    if (start_ >= out_.size()) {
        out_.clear();
        start_ = 0;
    }
}

void ReplyQueue::clear() {
    out_.clear();
    start_ = 0;
    held_.clear();
}

}  // namespace softplc::server
