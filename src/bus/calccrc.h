#pragma once
// The 1-Wire CRC steps used to check what the chips send. Both divide bit-serially by the
// 1-Wire polynomials with the message entering at the low end, without augmentation, so the
// register is not a CRC value: it is 0 after a whole codeword (data then its CRC in bus
// order), and that zero test is all we use it for. No tables, no allocation: they run once per
// bus bit or byte between adapter packets.
#include <cstdint>

namespace wb {

// Feeds bit 0 of `bit` (higher bits ignored) into the CRC8 register, x^8+x^5+x^4+1.
std::uint8_t Crc8Step(std::uint8_t crc, std::uint8_t bit);

// Feeds the eight bits of `value`, least significant first, into the CRC8 register.
std::uint8_t Crc8Byte(std::uint8_t crc, std::uint8_t value);

// Feeds the eight bits of `value`, least significant first, into the CRC16 register,
// x^16+x^15+x^2+1.
std::uint16_t Crc16Step(std::uint16_t crc, std::uint8_t value);

} // namespace wb
