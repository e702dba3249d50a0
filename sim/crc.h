#pragma once
// The conventional 1-Wire CRCs, as the chips compute them: reflected shift registers starting
// at 0. Deliberately independent of the host program's residue-checking steps, so each checks
// the other.
#include <cstddef>
#include <cstdint>
#include <span>

namespace sim {

// x^8+x^5+x^4+1, LSB first (reflected 0x8C).
std::uint8_t crc8(std::span<const std::uint8_t> bytes, std::uint8_t crc = 0);
std::uint8_t crc8Byte(std::uint8_t crc, std::uint8_t byte);

// x^16+x^15+x^2+1, LSB first (reflected 0xA001). Chips send the one's complement.
std::uint16_t crc16(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0);
std::uint16_t crc16Byte(std::uint16_t crc, std::uint8_t byte);

} // namespace sim
