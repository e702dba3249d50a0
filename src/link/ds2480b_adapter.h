#pragma once
// The DS2480B serial 1-Wire line driver (DS9097U class). It powers up in command mode at 9600
// baud and takes its first reset command only to calibrate its timing. In command mode it
// takes resets, single bits and its configuration; in data mode every character is a bus byte
// and comes back as the byte the line carried (E3h switches back, so a data byte E3h is sent
// twice). A Search ROM pass runs through its search accelerator: 16 characters out, 16 back.
// Once detected it is moved to 115200 baud where the line allows. Paced by its replies alone,
// with at most two characters unanswered: one in work and one in its one-character buffer.
#include "link/adapter.h"

#include <memory>

namespace wb {

std::unique_ptr<Adapter> MakeDs2480bAdapter(std::unique_ptr<Transport> transport);

} // namespace wb
