#pragma once
// DS2430A (family 14h), 256-bit EEPROM with a 64-bit one-time-programmable application
// register. Every command but the two copies takes one address byte, always 00h; the copies
// take the validation key A5h instead. Every transfer moves a whole area, and the chip sends
// no CRC.
//
// Areas: 1 data memory (32), 2 scratchpad (32), 3 application register (8), all by position.
// Result: byte 0 of a status read; every other operation fills no byte.
#include "drivers/frame.h"

namespace wb {

// Area 1's length of bytes from area 1 or 2 into the scratchpad.
OpResult Ds2430aWriteScratchpad(unsigned area);
OpResult Ds2430aReadScratchpad();   // into area 2
OpResult Ds2430aCopyScratchpad();   // the whole scratchpad into the EEPROM
OpResult Ds2430aReadMemory();       // into area 1
OpResult Ds2430aWriteAppRegister(); // area 3 into the register's scratchpad
OpResult Ds2430aReadStatus();       // the status byte into byte 0
OpResult Ds2430aReadAppRegister();  // into area 3
OpResult Ds2430aLockAppRegister();  // copies the register's scratchpad and locks it, for good

} // namespace wb
