#pragma once
// Every chip type the simulator models, by family code: one table, used by the config reader
// and by tests that build buses in code.
#include "../device.h"
#include "../device_options.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace sim {

using MakeDevice = std::unique_ptr<Device> (*)(const Rom& rom, const DeviceOptions& options);

struct ChipType {
    std::uint8_t family;
    std::string_view name;
    MakeDevice make;
};

std::span<const ChipType> chipTypes();
const ChipType* chipTypeByFamily(std::uint8_t family);
const ChipType* chipTypeByName(std::string_view name); // case-insensitive

// A device that answers the ROM commands and nothing else, for families with no model.
std::unique_ptr<Device> makeRomOnly(const Rom& rom, const DeviceOptions& options);

// Builds a device of the modelled type for rom's family, or a ROM-only one.
std::unique_ptr<Device> makeDevice(const Rom& rom, const DeviceOptions& options);

} // namespace sim
