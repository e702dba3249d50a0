#include "bus.h"

namespace sim {

Bus::Bus(const Clock& clock) : clock_(clock) {}

Bus::~Bus() = default;

void Bus::attach(std::unique_ptr<Device> device)
{
    device->attach(this);
    devices_.push_back(std::move(device));
}

Device* Bus::find(const Rom& rom) const
{
    for (const auto& d : devices_)
        if (d->rom() == rom)
            return d.get();
    return nullptr;
}

bool Bus::reset()
{
    if (detached_)
        return false;
    bool presence = false;
    for (auto& d : devices_)
        presence = d->resetPulse() || presence;
    return presence;
}

bool Bus::touchBit(bool master)
{
    if (detached_)
        return master;
    bool line = master;
    for (const auto& d : devices_)
        line = line && d->drive();
    for (auto& d : devices_)
        d->sample(line);
    return line;
}

std::uint8_t Bus::touchByte(std::uint8_t master)
{
    std::uint8_t seen = 0;
    for (int i = 0; i < 8; ++i)
        if (touchBit((master >> i) & 1u))
            seen = static_cast<std::uint8_t>(seen | (1u << i));
    return seen;
}

void Bus::trace(std::string_view line)
{
    if (traceSink_)
        traceSink_(line);
}

bool Bus::takeCrcCorruption()
{
    if (corruptCrcAt_ <= 0)
        return false;
    return ++crcCount_ == corruptCrcAt_;
}

void Bus::nvChanged()
{
    if (nvListener_)
        nvListener_();
}

} // namespace sim
