// The CRC of Modbus RTU frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace modbus {

// CRC-16/Modbus (polynomial 0xA001 reflected, start 0xFFFF). It travels low byte first,
// so the CRC over a whole sound frame, its own two bytes included, is 0.
uint16_t Crc16(const uint8_t* data, size_t size);

// The frame with its CRC appended, as it goes on the line.
std::vector<uint8_t> WithCrc(std::vector<uint8_t> frame);

}  // namespace modbus
