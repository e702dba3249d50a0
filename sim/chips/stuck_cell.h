#pragma once
// A worn memory cell: one address of a chip's EEPROM or NV-RAM that no longer takes a write.
// A copy from the scratchpad leaves the cell as it was while every other byte is written, as a
// real worn cell would, so a host's read-back after a write finds the mismatch.
//
// Config (memory chips): "stuck": {"address": "0010"} keeps what the cell holds;
//                        "stuck": {"address": "0010", "value": "00"} holds it at 00h.
// The address is one or two hex bytes, high byte first, as a data sheet writes it.
#include "../device_options.h"

#include <cstdint>
#include <optional>
#include <span>

namespace sim {

class StuckCell {
public:
    // Reads the "stuck" option of a chip whose copies write addresses below memorySize.
    static std::optional<StuckCell> fromOptions(const DeviceOptions& options, std::size_t memorySize);

    std::uint32_t address() const { return address_; }
    bool is(std::uint32_t address) const { return address == address_; }
    // Puts the stuck value into a memory image (at construction, and over a loaded state).
    void applyTo(std::span<std::uint8_t> memory) const;

private:
    StuckCell(std::uint32_t address, std::optional<std::uint8_t> value) : address_(address), value_(value) {}
    std::uint32_t address_;
    std::optional<std::uint8_t> value_;
};

} // namespace sim
