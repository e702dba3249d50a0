#pragma once
// The passive serial adapter (DS9097 class): the UART's TX and RX are tied to the 1-Wire line,
// so every character written comes back as an echo shaped by the devices. A reset is F0h at
// 9600 baud (an echo other than F0h means presence); at 115200 baud each character is one time
// slot: FFh a write-1 or read slot, 00h a write-0 slot, the echo's bit 0 the line level.
// Paced by its echoes alone: many slots go out per write, a bounded number unanswered.
#include "link/adapter.h"

#include <memory>

namespace wb {

std::unique_ptr<Adapter> MakePassiveAdapter(std::unique_ptr<Transport> transport);

} // namespace wb
