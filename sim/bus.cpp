#include "bus.h"

namespace sim {

Bus::Bus(const Clock& clock) : clock_(clock) {}

Bus::~Bus() = default;

void Bus::attach(std::unique_ptr<Device> device)
{
    device->attach(this);
    devices_.push_back(std::move(device));
}

std::unique_ptr<Device> Bus::detach(const Rom& rom)
{
    for (auto it = devices_.begin(); it != devices_.end(); ++it) {
        if ((*it)->rom() != rom)
            continue;
        std::unique_ptr<Device> device = std::move(*it);
        devices_.erase(it);
        device->attach(nullptr);
        return device;
    }
    return nullptr;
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
    bool presence = false;
    if (!detached_)
        for (auto& d : devices_)
            presence = d->resetPulse() || presence;
    if (timer_)
        timer_->resetPulse();
    return presence;
}

bool Bus::touchBit(bool master)
{
    bool line = master;
    if (!detached_) {
        for (const auto& d : devices_)
            line = line && d->drive();
        for (auto& d : devices_)
            d->sample(line);
    }
    if (timer_)
        timer_->timeSlot(master);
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
