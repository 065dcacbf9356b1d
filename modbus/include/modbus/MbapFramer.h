// Cuts one Modbus TCP connection's byte stream into frames (MBAP header and PDU). A
// partial frame stays buffered until the rest arrives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace modbus {

class MbapFramer {
  public:
    enum class Next { NeedMore, Frame, Broken };

    void append(const uint8_t* data, size_t size);
    // Takes the next complete frame into frame. Broken: the bytes cannot be a Modbus TCP
    // header (protocol id not 0, length outside 2..254); the connection must be dropped.
    Next next(std::vector<uint8_t>& frame);
    // True when next() has something to give: a whole frame, or bytes that are Broken.
    bool ready() const;
    size_t buffered() const { return buffer_.size() - start_; }

  private:
    std::vector<uint8_t> buffer_;
    size_t start_ = 0;
};

}  // namespace modbus
