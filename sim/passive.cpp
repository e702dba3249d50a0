#include "passive.h"

#include <cstdio>

namespace sim {

void PassiveFrontEnd::setFaults(const FaultPlan& plan)
{
    faults_ = plan;
    bus_.setCorruptCrcAt(plan.corruptCrcAt);
    if (plan.emptyBusAfter == 0)
        bus_.setDetached(true);
}

void PassiveFrontEnd::write(std::span<const std::uint8_t> bytes, int baud)
{
    for (std::uint8_t b : bytes) {
        if (vanished_)
            return;
        if (head_ == echo_.size()) {
            echo_.clear();
            head_ = 0;
        }
        echo_.push_back(slot(b, baud));
        ++bytes_;
        // The byte counts of the gateway's faults apply to bytes here: there are no packets.
        if (faults_.emptyBusAfter > 0 && bytes_ == static_cast<std::uint64_t>(faults_.emptyBusAfter))
            bus_.setDetached(true);
        if (faults_.vanishAfter > 0 && bytes_ == static_cast<std::uint64_t>(faults_.vanishAfter)) {
            vanished_ = true;
            if (trace_)
                trace_("fault: the port vanished");
        }
    }
}

std::uint8_t PassiveFrontEnd::slot(std::uint8_t written, int baud)
{
    const bool resetPulse = baud == UnknownBaud ? written == 0xF0 : baud <= 9600;
    if (resetPulse) {
        ++resets_;
        const bool presence = bus_.reset();
        if (trace_)
            trace_(presence ? "reset: presence" : "reset: no presence");
        // A presence pulse pulls the echo's upper data bits low.
        return presence ? static_cast<std::uint8_t>(written & 0xE0) : written;
    }
    // The low time of a slot is the start bit plus the zero bits from bit 0 upward: with bit 0
    // clear it outlasts the devices' sampling point, so it is a write-0 slot.
    const bool releases = written & 1u;
    const bool line = bus_.touchBit(releases);
    if (!releases)
        return written;
    // A device that holds the line low covers the first few bit times of the byte.
    return line ? written : static_cast<std::uint8_t>(written & 0xF8);
}

std::size_t PassiveFrontEnd::read(std::span<std::uint8_t> out)
{
    std::size_t n = 0;
    while (n < out.size() && head_ < echo_.size())
        out[n++] = echo_[head_++];
    return n;
}

} // namespace sim
