#pragma once
// The one serial link to the gateway adapter: opening it, and the packet exchange that every
// bus action goes through. Single-threaded: each exchange runs to its end before returning.
#include "link/port_device.h"

#include <array>
#include <cstdint>
#include <string>

namespace wb {

struct GatewayPacket {
    std::array<std::uint8_t, 32> data{}; // outgoing: the command byte first; incoming: bytes received
    std::int32_t length = 0;             // bytes to send, or bytes received (0: no reply)
};

constexpr int MaxPortNameLength = 99;
constexpr int WriteTimeoutMs = 30000;
constexpr int ReplyPolls = 1000;

// True while a connection is open (the port handle is valid).
bool PortIsOpen();

// Opens and configures the port and sends CmdConfigure (no reply is read). On failure exactly
// one message is logged (2, 7 or 8) and no port is open; the caller tests PortIsOpen().
void OpenPort(const std::string& deviceName);
// Closes the port if open; the connection state is then "no port".
void ClosePort();

// Writes the packet's first length bytes; true when the write completed.
bool SendPacket(GatewayPacket packet);
// Polls up to 1000 times, 1 ms apart, and at the first poll that finds bytes takes them, at
// most 32 (the rest stays queued for the next call); length 0 when nothing came.
void ReceivePacket(GatewayPacket& packet);

// The device a port box text names: "COM1".."COM256" are the serial ports of the platform
// (on Linux /dev/ttyS0 onward); any other text is taken as the device's own name.
std::string PortDeviceName(const std::string& portText);

// Tests put the in-process simulator here; nullptr restores the real serial port.
void SetPortOpener(PortOpener opener);
// Closes any port and restores the real opener: one call resets this unit for a test.
void ResetPortState();

} // namespace wb
