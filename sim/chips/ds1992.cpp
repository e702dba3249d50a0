#include "ds1992.h"

#include "chips.h"

#include <string>

namespace sim {

namespace {

struct Variant {
    std::uint8_t family;
    std::string_view name;
    std::size_t size;
};

constexpr Variant kVariants[] = {
    {0x08, "DS1992", 128},
    {0x06, "DS1993", 512},
    {0x0A, "DS1995", 2048},
    {0x0C, "DS1996", 8192},
};

} // namespace

Ds1992::Ds1992(const Rom& rom, std::string_view name, std::vector<std::uint8_t> memory, std::optional<StuckCell> stuck)
    : NvramScratchpadDevice(rom), name_(name), memory_(std::move(memory)), stuck_(stuck)
{
    if (stuck_)
        stuck_->applyTo(memory_);
}

bool Ds1992::copyToMemory(std::uint16_t pageAddress, std::uint8_t first, std::uint8_t last)
{
    // Addresses past the memory are not decoded: nothing is kept there.
    if (pageAddress >= memory_.size()) {
        trace("copy scratchpad: target page outside the memory, nothing written");
        return false;
    }
    for (unsigned offset = first; offset <= last; ++offset) {
        if (stuck_ && stuck_->is(pageAddress + offset)) {
            trace("copy scratchpad: the stuck cell keeps its value");
            continue;
        }
        memory_[pageAddress + offset] = scratchpad(static_cast<std::uint8_t>(offset));
    }
    return true;
}

NvState Ds1992::saveNv() const
{
    return {{"memory", memory_}};
}

void Ds1992::loadNv(const NvState& state)
{
    auto it = state.find("memory");
    if (it == state.end())
        return;
    if (it->second.size() != memory_.size()) {
        trace("saved memory has the wrong size: ignored");
        return;
    }
    memory_ = it->second;
    if (stuck_)
        stuck_->applyTo(memory_);
}

std::unique_ptr<Device> makeDs1992(const Rom& rom, const DeviceOptions& options)
{
    const Variant* variant = nullptr;
    for (const auto& v : kVariants)
        if (v.family == rom[0])
            variant = &v;
    if (!variant)
        options.fail("family", "the DS1992 model covers families 08h (DS1992), 06h (DS1993), 0Ah (DS1995) and 0Ch (DS1996)");

    std::vector<std::uint8_t> memory(variant->size, 0x00);
    if (auto bytes = options.bytes("memory")) {
        if (bytes->size() != variant->size)
            options.fail("memory", std::string(variant->name) + " holds " + std::to_string(variant->size) +
                                       " bytes; " + std::to_string(bytes->size()) + " given");
        memory = std::move(*bytes);
    }
    auto stuck = StuckCell::fromOptions(options, variant->size);
    return std::make_unique<Ds1992>(rom, variant->name, std::move(memory), stuck);
}

} // namespace sim
