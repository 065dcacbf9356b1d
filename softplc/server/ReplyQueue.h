// The replies of one connection (or of the serial line) on their way out, in the order of
// their requests. A reply to a request that changed the settings is held until the
// settings are on disk, and every reply behind it waits with it, so an acknowledged
// setting is always a kept one and the master still gets its answers in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace softplc::server {

class ReplyQueue {
  public:
    // Queues a reply. waitFor 0: it goes out as soon as the replies before it have.
    // Otherwise it is held until save generation waitFor is on disk; failed is what goes
    // out instead if saving that generation fails.
    void add(std::vector<uint8_t> reply, uint64_t waitFor = 0, std::vector<uint8_t> failed = {});

    // The state file's progress: generations up to saved are on disk, those up to failed
    // (and not saved) could not be written. Held replies that can go out now move to the
    // output, those whose save failed as their failure reply.
    void release(uint64_t saved, uint64_t failed);

    // Bytes ready to be sent, and taking n of them off as sent.
    const uint8_t* data() const { return out_.data() + start_; }
    size_t size() const { return out_.size() - start_; }
    void sent(size_t n);

    size_t held() const { return held_.size(); }
    void clear();

  private:
    void append(const std::vector<uint8_t>& bytes);

    struct Held {
        uint64_t waitFor;
        std::vector<uint8_t> reply;
        std::vector<uint8_t> failed;
    };
    std::vector<uint8_t> out_;
    size_t start_ = 0;
    std::deque<Held> held_;
};

}  // namespace softplc::server
