#include "stuck_cell.h"

#include <string>

namespace sim {

std::optional<StuckCell> StuckCell::fromOptions(const DeviceOptions& options, std::size_t memorySize)
{
    const DeviceOptions* stuck = options.object("stuck");
    if (!stuck) {
        if (options.has("stuck"))
            options.fail("stuck", "must be an object: {\"address\": \"0010\", \"value\": \"00\"}");
        return std::nullopt;
    }
    const auto address = stuck->bytes("address");
    if (!address || address->empty() || address->size() > 2)
        stuck->fail("address", "one or two hex bytes, high byte first, e.g. \"0010\"");
    const std::uint32_t at = address->size() == 2 ? ((*address)[0] << 8) | (*address)[1] : (*address)[0];
    if (at >= memorySize)
        stuck->fail("address", "beyond the memory a copy writes (" + std::to_string(memorySize) + " bytes)");
    std::optional<std::uint8_t> value;
    if (const auto v = stuck->bytes("value")) {
        if (v->size() != 1)
            stuck->fail("value", "one hex byte, e.g. \"00\"");
        value = (*v)[0];
    }
    return StuckCell(at, value);
}

void StuckCell::applyTo(std::span<std::uint8_t> memory) const
{
    if (value_ && address_ < memory.size())
        memory[address_] = *value_;
}

} // namespace sim
