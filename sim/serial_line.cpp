#include "serial_line.h"

namespace sim {

std::int64_t LineSettings::characterNs() const
{
    if (baud <= 0)
        return 0;
    return static_cast<std::int64_t>(bitsPerCharacter()) * 1'000'000'000 / baud;
}

std::optional<Received> receiveAt(std::uint8_t sent, int txBaud, int rxBaud)
{
    if (txBaud == rxBaud)
        return Received{sent, false};
    if (txBaud <= 0 || rxBaud <= 0)
        return std::nullopt;
    // Line level at a time measured in transmitter bit times from the start edge: start bit low,
    // then the data bits, then the stop bit and idle line high.
    auto level = [&](long long txBit) {
        if (txBit == 0)
            return false;
        if (txBit >= 1 && txBit <= 8)
            return ((sent >> (txBit - 1)) & 1u) != 0;
        return true;
    };
    // The middle of receiver bit i lies at (2i + 1) / (2 rxBaud) seconds, which is
    // (2i + 1) txBaud / (2 rxBaud) transmitter bits.
    auto sample = [&](int i) { return level((static_cast<long long>(2 * i + 1) * txBaud) / (2LL * rxBaud)); };
    if (sample(0))
        return std::nullopt;
    Received r;
    for (int i = 0; i < 8; ++i)
        if (sample(1 + i))
            r.byte = static_cast<std::uint8_t>(r.byte | (1u << i));
    r.framingError = !sample(9);
    return r;
}

} // namespace sim
