#pragma once
// What a port box text names: a local serial port, or a serial port served over the network
// as a raw TCP stream ("tcp://HOST:PORT") or by telnet with RFC 2217 ("rfc2217://HOST:PORT").
#include "link/transport.h"

#include <cstdint>
#include <optional>
#include <string>

namespace wb {

struct PortAddress {
    enum class Kind { Serial, Tcp, Rfc2217 };
    Kind kind = Kind::Serial;
    std::string device;      // Serial: the platform's device name
    std::string host;        // Tcp, Rfc2217: a name or an address (IPv6 in brackets)
    std::uint16_t port = 0;
};

// The address a text names; nothing for a network address without a host or a port number
// from 1 to 65535.
std::optional<PortAddress> ParsePortText(const std::string& text);

// The device a serial port text names: "COM1".."COM256" are the serial ports of the platform
// (on Linux /dev/ttyS0 onward); any other text is taken as the device's own name.
std::string PortDeviceName(const std::string& portText);

// Opens the line a port box text names with the line settings an adapter needs.
PortOpenResult OpenTransport(const std::string& portText, const LineSettings& line);

} // namespace wb
