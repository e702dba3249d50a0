#pragma once
// The vocabulary between the drivers and whichever adapter is attached: the gateway's packets,
// and the runs (byte runs, a search pass) an adapter may stream.
#include <array>
#include <cstdint>
#include <functional>

namespace wb {

struct GatewayPacket {
    std::array<std::uint8_t, 32> data{}; // outgoing: the command byte first; incoming: bytes received
    std::int32_t length = 0;             // bytes to send, or bytes received (0: no reply)
};

// How a run ended: every byte done, a write that failed, a reply that never came, or a
// callback that asked to stop (what was already on the wire is taken first).
enum class RunEnd { Done, SendFailed, NoReply, Stopped };

using ReadEach = std::function<bool(std::uint32_t, std::uint8_t)>;
using ByteAt = std::function<std::uint8_t(std::uint32_t)>;
using WriteEach = std::function<bool(std::uint32_t)>;

// One bit of a Search ROM pass: the bit and its complement as the devices answered, and the
// direction written (a byte whose bit 0 is the direction; the gateway sends it as it is).
// Both bits 1 means no device answered: then nothing was written.
struct SearchBit {
    int index = 0;
    bool id = false;
    bool complement = false;
    std::uint8_t direction = 0;
};

// The path a search pass takes where both values are present on the bus: choice(j) is the
// direction byte to write at bit j. The bits before `followed` retrace the previous pass, so
// while the bus is as it was their directions are choice(j) whatever is read: an adapter may
// send them before it has read the bits.
struct SearchPath {
    std::function<std::uint8_t(int)> choice;
    int followed = 0;
};
using SearchEach = std::function<bool(const SearchBit&)>;

} // namespace wb
