#pragma once
// Family codes (byte 0 of a ROM code) and the description the device list shows for each.
#include <cstdint>
#include <span>
#include <string_view>

namespace wb {

struct FamilyEntry {
    std::uint8_t family;
    std::string_view description;
};

// The whole table, in ascending family order.
std::span<const FamilyEntry> FamilyTable();

// The description of `family`, or "Unknown Device" for a code not in the table.
std::string_view FamilyDescription(std::uint8_t family);

} // namespace wb
