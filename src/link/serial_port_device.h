#pragma once
// The real port: Qt SerialPort, opened exclusively and set to the gateway's line settings.
#include "link/port_device.h"

#include <string>

namespace wb {

// Opens deviceName (a path such as /dev/ttyUSB0 or a Windows device name) at 115200 baud,
// 8 data bits, no parity, two stop bits, no flow control, DTR and RTS held off, and purges both
// queues. A port that is missing or held by another program fails with message 2; a setting
// the port refuses, with message 7. A pseudo-terminal has no modem lines: that is not refused.
PortOpenResult OpenSerialPort(const std::string& deviceName);

// True when deviceName (after links) is the slave side of a pseudo-terminal.
bool IsPseudoTerminal(const std::string& deviceName);

} // namespace wb
