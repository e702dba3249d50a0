#pragma once
// The scratchpad protocol of the 1-Wire EEPROMs that keep a target address (TA1, TA2) and an
// ending offset / data status byte (E/S) beside their scratchpad: Write Scratchpad with its
// inverted CRC16 once the scratchpad end is reached, Read Scratchpad, and Copy Scratchpad,
// which needs the three registers echoed exactly. After a copy the chip programs its EEPROM:
// the line reads 1s until the programming time is over, then the chip drives 0,1,0,1... so
// the master reads AAh bytes until the next reset. A refused copy writes nothing and leaves
// the line released.
//
// A model supplies the geometry, how an incoming byte is loaded (protected pages), its own
// reasons to refuse a copy, and the programming of the EEPROM itself.
#include "../device.h"
#include "../device_options.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// A chip's memory image from a hex-string option: when given it must have exactly the size of
// `defaults` (anything else fails naming the field), otherwise the image is `defaults`.
std::vector<std::uint8_t> imageOption(const DeviceOptions& options, std::string_view field,
                                      std::vector<std::uint8_t> defaults);

// Replaces `image` with the saved bytes of `name` when they have the image's size. A missing
// entry leaves it alone; so does one of the wrong size, which returns false for the caller to
// report.
bool loadImage(const NvState& state, const std::string& name, std::vector<std::uint8_t>& image);

class ScratchpadEeprom : public Device {
protected:
    struct Geometry {
        std::size_t scratchpadSize;  // 8 or 32; a power of two, the offset is TA's low bits
        std::uint16_t addressMask;   // address bits the chip keeps; the others are cleared as they arrive
        bool crcAfterRead;           // Read Scratchpad ends with ~CRC16 when read to the end
        std::int64_t programmingUs;  // tPROG
    };

    static constexpr std::uint8_t kAA = 0x80; // E/S: the last copy was carried out
    static constexpr std::uint8_t kPF = 0x20; // E/S: partial byte or power loss, scratchpad not valid

    ScratchpadEeprom(const Rom& rom, const Geometry& geometry);

    Task writeScratchpad(); // after 0Fh
    Task readScratchpad();  // after AAh
    Task copyScratchpad();  // after 55h

    // The byte the scratchpad takes at `address` when the master writes `incoming` there.
    virtual std::uint8_t loadByte(std::uint16_t address, std::uint8_t incoming) const
    {
        (void)address;
        return incoming;
    }
    // Why an authorised copy may still not happen (empty: it may).
    virtual std::string copyRefusal() const { return {}; }
    // Writes the authorised scratchpad bytes into the EEPROM.
    virtual void program() = 0;

    // A refused copy: why, and the authorization the master sent.
    void traceRefusal(std::string_view why, std::uint8_t ta1, std::uint8_t ta2, std::uint8_t es) const;

    std::uint16_t offsetMask() const { return static_cast<std::uint16_t>(geometry_.scratchpadSize - 1); }
    std::uint16_t startOffset() const { return static_cast<std::uint16_t>(ta_ & offsetMask()); }
    std::uint16_t endOffset() const { return static_cast<std::uint16_t>(es_ & offsetMask()); }

    Geometry geometry_;
    std::vector<std::uint8_t> scratchpad_;
    std::uint16_t ta_ = 0;
    std::uint8_t es_ = kPF; // power-up: the scratchpad holds nothing valid
};

} // namespace sim
