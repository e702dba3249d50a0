#pragma once
// The one serial link to the gateway adapter: opening it, and the packet exchange that every
// bus action goes through. Single-threaded: each exchange runs to its end before returning.
#include "link/port_device.h"

#include <array>
#include <cstdint>
#include <functional>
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

// A data phase of many bytes as one call, so that an adapter able to stream them does, while
// the gateway keeps one exchange per byte. Each run calls back once per byte, in order; a
// callback returning false ends the run there (the user cancelled), with nothing more sent.
enum class RunEnd { Done, SendFailed, NoReply, Stopped };

// Reads count bytes: `each(j, value)` once byte j arrived. On the gateway each byte is
// CmdReadByte, 1 ms, the reply, then the callback (which paces what follows).
RunEnd ReadRun(std::uint32_t count, const std::function<bool(std::uint32_t, std::uint8_t)>& each);

// Writes count bytes, byte j being `byteAt(j)`: `each(j)` once it went out. On the gateway each
// byte is one CmdWriteByte, then the callback.
RunEnd WriteRun(std::uint32_t count, const std::function<std::uint8_t(std::uint32_t)>& byteAt,
                const std::function<bool(std::uint32_t)>& each);

// The device a port box text names: "COM1".."COM256" are the serial ports of the platform
// (on Linux /dev/ttyS0 onward); any other text is taken as the device's own name.
std::string PortDeviceName(const std::string& portText);

// Tests put the in-process simulator here; nullptr restores the real serial port.
void SetPortOpener(PortOpener opener);
// Closes any port and restores the real opener: one call resets this unit for a test.
void ResetPortState();

} // namespace wb
