#pragma once
// A serial port served over telnet with the COM-PORT option of RFC 2217 (ser2net's
// "telnet(rfc2217)" accepter): the line's settings travel in the stream, and every data byte
// FFh is doubled, since FFh starts a telnet command.
#include "link/transport.h"

#include <cstdint>
#include <string>

namespace wb {

// Connects, negotiates binary transmission and the COM-PORT option, and sets the line: its
// speed, 8 data bits, no parity, its stop bits, no flow control, DTR and RTS. A refused or lost
// connection fails with message 2; a server that will not take the settings, with message 7.
PortOpenResult OpenRfc2217(const std::string& host, std::uint16_t port, const LineSettings& line);

} // namespace wb
