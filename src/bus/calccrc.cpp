#include "bus/calccrc.h"

namespace wb {

std::uint8_t Crc8Step(std::uint8_t crc, std::uint8_t bit)
{
    const bool top = (crc & 0x80) != 0;
    crc = static_cast<std::uint8_t>((crc << 1) | (bit & 1));
    if (top)
        crc ^= 0x31;
    return crc;
}

std::uint8_t Crc8Byte(std::uint8_t crc, std::uint8_t value)
{
    for (int bit = 0; bit < 8; ++bit)
        crc = Crc8Step(crc, static_cast<std::uint8_t>(value >> bit));
    return crc;
}

std::uint16_t Crc16Step(std::uint16_t crc, std::uint8_t value)
{
    for (int i = 0; i < 8; ++i) {
        const bool top = (crc & 0x8000) != 0;
        crc = static_cast<std::uint16_t>((crc << 1) | (value & 1));
        if (top)
            crc ^= 0x8005;
        value >>= 1;
    }
    return crc;
}

} // namespace wb
