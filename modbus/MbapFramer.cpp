/*
 * Buffers one TCP byte stream and hands out whole MBAP frames. append adds bytes; next copies one
 * frame starting at start_ and moves start_ past it; ready tells whether next would return
 * anything other than NeedMore. Bytes already handed out stay in the buffer until the next append.
 * That call clears the buffer when every byte has been consumed, or erases the consumed front once
 * it passes 4096 bytes.
 */
#include "modbus/MbapFramer.h"

#include "modbus/Bytes.h"
#include "modbus/ModbusMap.h"

namespace modbus {

void MbapFramer::append(const uint8_t* data, size_t size) {
    // Bytes already handed out are dropped before the buffer grows.
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > 4096) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

bool MbapFramer::ready() const {
    const size_t have = buffer_.size() - start_;
    if (have < 6) return false;
    const uint8_t* p = buffer_.data() + start_;
    const uint16_t length = Get16(p + 4);
    // The same test next() uses for Broken. The length covers the unit id and the PDU, so it is at
    // least 2 and at most kMaxPdu + 1.
    const bool broken = Get16(p + 2) != 0 || length < 2 || length > kMaxPdu + 1;
    return broken || have >= 6u + length;
}

MbapFramer::Next MbapFramer::next(std::vector<uint8_t>& frame) {
    const size_t have = buffer_.size() - start_;
    if (have < 6) return Next::NeedMore;
    const uint8_t* p = buffer_.data() + start_;
    const uint16_t protocol = Get16(p + 2);
    const uint16_t length = Get16(p + 4);  // unit id and PDU
    if (protocol != 0 || length < 2 || length > kMaxPdu + 1) return Next::Broken;
    if (have < 6u + length) return Next::NeedMore;
    frame.assign(p, p + 6 + length);
    start_ += 6u + length;
    return Next::Frame;
}

}  // namespace modbus
