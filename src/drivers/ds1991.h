#pragma once
// DS1991 (family 02h) and DS1425 (82h) secure iButtons: three subkeys of 64 bytes in areas 1 to
// 3 (bytes 0-7 ID, 8-15 password, 16-63 secure data) and the 64-byte scratchpad in area 4.
// Every command carries an address byte and its complement; there is no CRC, and the chip
// alone judges a password: a wrong one reads random data and writes nothing.
//
// subkey is 1, 2 or 3; any other number sends nothing and returns ok false.
#include "drivers/frame.h"

namespace wb {

OpResult Ds1991WriteScratchpad();                  // 96h C0h 3Fh, area 4
OpResult Ds1991ReadScratchpad();                   // 69h C0h 3Fh, into area 4
OpResult Ds1991CopyScratchpad(unsigned subkey);    // 3Ch: the whole scratchpad, password from area n
OpResult Ds1991ReadSubkey(unsigned subkey);        // 66h: secure data into area n bytes 16-63
OpResult Ds1991WriteSubkey(unsigned subkey);       // 99h: secure data from area n bytes 16-63
OpResult Ds1991WritePassword(unsigned subkey);     // 5Ah: new ID and password from area n bytes 0-15

} // namespace wb
