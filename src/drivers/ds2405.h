#pragma once
// DS2405 addressable switch (family 05h): no memory and no function commands. A Search ROM
// walk that follows SelectedRom selects the chip without toggling it; a Match ROM toggles its
// output. Either way the chip then answers read slots with its pin level, and both operations
// deliver the byte read then in value byte 0.
#include "drivers/frame.h"

namespace wb {

// Reset, F0h and the 64-bit walk (two bits read, one written per ROM bit), then a byte read.
// The bits read are not judged: the walk follows SelectedRom whatever answers.
OpResult Ds2405ReadState();
// Match ROM with SelectedRom, then a byte read.
OpResult Ds2405Toggle();

} // namespace wb
