#include "crc.h"

namespace sim {

std::uint8_t crc8Byte(std::uint8_t crc, std::uint8_t byte)
{
    crc ^= byte;
    for (int i = 0; i < 8; ++i)
        crc = (crc & 1) ? static_cast<std::uint8_t>((crc >> 1) ^ 0x8C) : static_cast<std::uint8_t>(crc >> 1);
    return crc;
}

std::uint8_t crc8(std::span<const std::uint8_t> bytes, std::uint8_t crc)
{
    for (std::uint8_t b : bytes)
        crc = crc8Byte(crc, b);
    return crc;
}

std::uint16_t crc16Byte(std::uint16_t crc, std::uint8_t byte)
{
    crc ^= byte;
    for (int i = 0; i < 8; ++i)
        crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    return crc;
}

std::uint16_t crc16(std::span<const std::uint8_t> bytes, std::uint16_t crc)
{
    for (std::uint8_t b : bytes)
        crc = crc16Byte(crc, b);
    return crc;
}

} // namespace sim
