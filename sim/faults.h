#pragma once
// Faults a user or a test can inject, to see how the host copes with a misbehaving gateway.
// Counts are 1-based; 0 means the fault is off.
#include <cstdint>

namespace sim {

struct FaultPlan {
    int dropReplyAt = 0;        // the Nth read-type packet (62h or 64h) is carried out but not answered
    int corruptCrcAt = 0;       // the Nth CRC a chip sends (ROM code byte 7, CRC8, CRC16) is inverted
    int strayByteAfter = 0;     // after the Nth packet an unsolicited byte is queued
    std::uint8_t strayByte = 0x00;
    int vanishAfter = 0;        // after the Nth packet the port disappears
    int emptyBusAfter = -1;     // from the packet after the Nth on, no device answers; 0 = from the start

    bool any() const
    {
        return dropReplyAt || corruptCrcAt || strayByteAfter || vanishAfter || emptyBusAfter >= 0;
    }
};

} // namespace sim
