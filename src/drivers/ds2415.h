#pragma once
// DS2415 (family 24h) and DS2417 (27h) clocks: a device control byte and a 32-bit seconds
// counter, kept in area 1 indices 0 and 1-4 in the order the chip takes and sends them.
// Indices 5-7 never reach the chip. No CRC; the result carries ok alone.
#include "drivers/frame.h"

namespace wb {

OpResult Ds2415WriteClock(); // 99h and area 1 indices 0-4; the chip loads the counter at the closing reset
OpResult Ds2415ReadClock();  // 66h; five bytes into area 1 indices 0-4

} // namespace wb
