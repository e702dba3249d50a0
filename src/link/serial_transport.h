#pragma once
// A local serial port through Qt SerialPort, opened exclusively.
#include "link/transport.h"

#include <string>

namespace wb {

// Opens deviceName (a path such as /dev/ttyUSB0 or a Windows device name) with the line's
// settings, 8 data bits, no parity, no flow control, DTR and RTS as the line asks, and purges
// both queues. A port that is missing or held by another program fails with message 2; a
// setting the port refuses, with message 7. A pseudo-terminal has no modem lines: that is not
// refused.
PortOpenResult OpenSerialPort(const std::string& deviceName, const LineSettings& line);

// True when deviceName (after links) is the slave side of a pseudo-terminal.
bool IsPseudoTerminal(const std::string& deviceName);

} // namespace wb
