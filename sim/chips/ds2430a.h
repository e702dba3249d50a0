#pragma once
// DS2430A (family 14h): 256-bit EEPROM behind a 32-byte scratchpad, a 64-bit one-time
// programmable application register behind its own 8-byte scratchpad, and a status byte that
// tells whether the register is locked. Each space takes a single address byte, and reads and
// writes wrap inside the space until the next reset; nothing carries a CRC.
#include "chips.h"

namespace sim {

// Options: "memory" (32 bytes, default FFh), "application" (8 bytes, default FFh), "locked"
// (flag, default false). Non-volatile state: "memory", "application", "status".
std::unique_ptr<Device> makeDs2430a(const Rom& rom, const DeviceOptions& options);

} // namespace sim
