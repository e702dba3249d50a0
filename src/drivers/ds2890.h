#pragma once
// DS2890 digital potentiometer (family 2Ch): wiper position, control and feature registers,
// no memory areas. The two register writes check the chip's echo before sending the release
// code 96h; the byte after the release (value byte 3) is 00h when the chip took the value.
//
// value bytes: 0 position, 1 control register, 2 feature register, 3 the byte after the
// registers or after the release.
#include "drivers/frame.h"

#include <cstdint>

namespace wb {

OpResult Ds2890ReadPosition();                      // F0h: control, position, one more byte
OpResult Ds2890WritePosition(std::uint8_t position); // 0Fh; an echo that differs logs 27 and fails
OpResult Ds2890Increment();                          // C3h: the new position in byte 0
OpResult Ds2890Decrement();                          // 99h: the new position in byte 0
OpResult Ds2890WriteControl(std::uint8_t control);   // 55h; echo FFh logs 28, another mismatch 27
OpResult Ds2890ReadControl();                        // AAh: feature, control, one more byte

} // namespace wb
