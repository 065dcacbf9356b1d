#include "modbus/RtuFramer.h"

#include <algorithm>

#include "modbus/Crc16.h"

namespace modbus {

namespace {

constexpr size_t kNeedMore = 0;                    // the length is not known from the bytes yet
constexpr size_t kUnknownLength = SIZE_MAX;        // a function whose frame ends at a silence
constexpr size_t kMaxBuffered = 2 * kMaxRtuFrame;  // bound, whatever the caller appends

// Length of the request frame that starts at data, from its function code and byte count.
size_t RequestLength(const uint8_t* data, size_t size) {
    if (size < 2) return kNeedMore;
    switch (data[1]) {
        case 0x01:  // read coils
        case 0x02:  // read discrete inputs
        case 0x03:  // read holding registers
        case 0x04:  // read input registers
        case 0x05:  // write single coil
        case 0x06:  // write single register
        case 0x08:  // diagnostics
            return 8;
        case 0x07:  // read exception status
        case 0x0B:  // get comm event counter
        case 0x0C:  // get comm event log
        case 0x11:  // report server id
            return 4;
        case 0x0F:  // write multiple coils
        case 0x10:  // write multiple registers
            return size < 7 ? kNeedMore : 9u + data[6];
        case 0x16:  // mask write register
            return 10;
        case 0x17:  // read/write multiple registers
            return size < 11 ? kNeedMore : 13u + data[10];
        default:
            return kUnknownLength;
    }
}

}  // namespace

size_t RtuReplyLength(const uint8_t* data, size_t size) {
    if (size < 2) return kNeedMore;
    if (data[1] & 0x80) return 5;  // exception: unit, function, code, CRC
    switch (data[1]) {
        case 0x01:  // read coils
        case 0x02:  // read discrete inputs
        case 0x03:  // read holding registers
        case 0x04:  // read input registers
        case 0x0C:  // get comm event log
        case 0x11:  // report server id
        case 0x17:  // read/write multiple registers
            return size < 3 ? kNeedMore : 5u + data[2];
        case 0x05:  // write single coil
        case 0x06:  // write single register
        case 0x08:  // diagnostics
        case 0x0B:  // get comm event counter
        case 0x0F:  // write multiple coils
        case 0x10:  // write multiple registers
            return 8;
        case 0x07:  // read exception status
            return 5;
        case 0x16:  // mask write register
            return 10;
        default:
            return kUnknownLength;
    }
}

namespace {

// True when a request of known length starts at data, has fully arrived and its CRC checks.
bool SoundFrameAt(const uint8_t* data, size_t size) {
    const size_t length = RequestLength(data, size);
    return length != kNeedMore && length != kUnknownLength && length <= kMaxRtuFrame &&
           size >= length && Crc16(data, length) == 0;
}

}  // namespace

int64_t RtuSilenceUs(int baud, int dataBits, bool parity, int stopBits) {
    if (baud <= 0 || baud > 19200) return 1750;
    const int64_t bits = 1 + dataBits + (parity ? 1 : 0) + stopBits;
    return (35 * bits * 1000000 / baud + 9) / 10;
}

void RtuFramer::append(const uint8_t* data, size_t size, int64_t nowUs) {
    if (size == 0) return;
    buffer_.insert(buffer_.end(), data, data + size);
    if (buffer_.size() > kMaxBuffered) drop(buffer_.size() - kMaxBuffered);
    lastByteUs_ = nowUs;
    silenceSeen_ = false;
}

int64_t RtuFramer::silenceDeadlineUs() const {
    if (buffer_.empty() || silenceSeen_) return -1;
    return lastByteUs_ + silenceUs_;
}

void RtuFramer::drop(size_t count) {
    count = std::min(count, buffer_.size());
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(count));
    discarded_ += count;
}

bool RtuFramer::take(size_t length, std::vector<uint8_t>& frame) {
    frame.assign(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(length - 2));
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(length));
    return true;
}

bool RtuFramer::next(std::vector<uint8_t>& frame, int64_t nowUs) {
    const bool silence = nowUs - lastByteUs_ >= silenceUs_;
    while (!buffer_.empty()) {
        const uint8_t* data = buffer_.data();
        const size_t size = buffer_.size();
        const size_t length = RequestLength(data, size);
        if (length != kNeedMore && length != kUnknownLength) {
            if (length > kMaxRtuFrame) {
                drop(1);  // no request is that long: this byte starts none
                continue;
            }
            if (size >= length) {
                if (Crc16(data, length) == 0) return take(length, frame);
                drop(1);  // noise, or a damaged request: look for the next one behind it
                continue;
            }
        }
        // The front is a request still arriving, or one that only a silence can end.
        if (size > kMaxRtuFrame) {
            drop(1);  // a frame starting here would have ended by now
            continue;
        }
        if (!silence || silenceSeen_) return false;
        if (length == kUnknownLength && size >= 4 && Crc16(data, size) == 0)
            return take(size, frame);
        // The line went quiet: a sound request behind the front means the front was noise.
        size_t start = 1;
        while (start < size && !SoundFrameAt(data + start, size - start)) ++start;
        if (start < size) {
            drop(start);
            continue;
        }
        if (length == kUnknownLength) {
            drop(size);
            return false;
        }
        // A request of known length still short of its end: the rest may yet come (serial
        // adapters and relays deliver in bursts), and noise that never completes is
        // pushed out by the requests that follow it.
        silenceSeen_ = true;
        return false;
    }
    return false;
}

}  // namespace modbus
