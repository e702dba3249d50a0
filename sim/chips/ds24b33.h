#pragma once
// DS24B33 (family 23h, shared with the DS2433): 4 Kbit EEPROM in sixteen 32-byte pages behind
// a 32-byte scratchpad. Only the low 9 address bits exist; the chip clears the others as they
// arrive, so addresses wrap inside 0000h-01FFh.
#include "chips.h"

namespace sim {

// Options: "memory", 512 bytes (default FFh). Non-volatile state: "memory".
std::unique_ptr<Device> makeDs24b33(const Rom& rom, const DeviceOptions& options);

} // namespace sim
