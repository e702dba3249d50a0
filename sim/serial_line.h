#pragma once
// The serial line between a host and an adapter: the character format each side has set, how
// long a character takes on the wire, and what a UART running at one speed makes of a character
// sent at another (an adapter whose baud rate the host has not followed sees garbage, a framing
// error, or nothing at all).
#include <cstdint>
#include <optional>

namespace sim {

struct LineSettings {
    int baud = 115200;
    int dataBits = 8;
    bool parity = false;
    int stopBits = 1;

    // Start bit, data bits, parity bit and stop bits: the wire time of one character.
    int bitsPerCharacter() const { return 1 + dataBits + (parity ? 1 : 0) + stopBits; }
    std::int64_t characterNs() const;

    bool operator==(const LineSettings&) const = default;
};

// What a receiver at rxBaud takes from one character sent at txBaud (8 data bits, LSB first,
// the line idle after it). The receiver samples each bit in its middle, counted from the falling
// edge of the start bit.
struct Received {
    std::uint8_t byte = 0;
    bool framingError = false; // the stop bit was sampled low: a break, as far as the receiver knows
};
// Nothing when the start bit is not low at its middle: the receiver takes the edge for a glitch.
std::optional<Received> receiveAt(std::uint8_t sent, int txBaud, int rxBaud);

} // namespace sim
