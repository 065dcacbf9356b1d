// Modbus RTU on the slave's side of a serial line: cutting the received byte stream
// into request frames. Time is a parameter (microseconds on any
// steady clock), so the framing is tested without a line and without waiting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace modbus {

// Longest RTU frame: unit, 253 bytes of PDU, CRC.
constexpr size_t kMaxRtuFrame = 256;

// How long the line must stay quiet to end a frame: 3.5 characters, and 1750 us above
// 19200 baud, where the character time gets too short for a timer to see it.
int64_t RtuSilenceUs(int baud, int dataBits, bool parity, int stopBits);

// Length of the reply frame (unit, PDU, CRC) that starts at data, as a master reading the
// line needs it: from the function code, and from the byte count for replies that have
// one (reads, report server id). 0 while too few bytes are there to tell; SIZE_MAX for a
// function whose reply length is not known here.
size_t RtuReplyLength(const uint8_t* data, size_t size);

// Cuts a serial line's bytes into request frames. A request of a known function is
// complete as soon as its length, from the function code and byte count, has arrived
// and its CRC checks; other functions end at a silence. A frame whose CRC fails is
// dropped silently and the search for the next frame goes on from its second byte, so
// line noise in front of a request costs no more than that noise. The buffer never holds
// much more than one frame, whatever arrives.
class RtuFramer {
  public:
    explicit RtuFramer(int64_t silenceUs) : silenceUs_(silenceUs) {}

    void append(const uint8_t* data, size_t size, int64_t nowUs);
    // Takes the next complete frame, unit id and PDU without the CRC, into frame.
    bool next(std::vector<uint8_t>& frame, int64_t nowUs);
    // When the line's silence will end the bytes waiting now, or -1 when nothing waits
    // on a silence.
    int64_t silenceDeadlineUs() const;

    size_t buffered() const { return buffer_.size(); }
    // Bytes thrown away as noise or as frames with a bad CRC, since the start.
    uint64_t discarded() const { return discarded_; }

  private:
    void drop(size_t count);
    bool take(size_t length, std::vector<uint8_t>& frame);

    int64_t silenceUs_;
    std::vector<uint8_t> buffer_;
    int64_t lastByteUs_ = 0;
    bool silenceSeen_ = true;  // the bytes buffered now were already looked at after a silence
    uint64_t discarded_ = 0;
};

}  // namespace modbus
