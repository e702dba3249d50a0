#pragma once
// The function commands the battery-backed memory buttons share (DS1992/3/5/6, DS1994/DS1427):
// a 32-byte scratchpad written with 0Fh, checked with AAh and copied with 55h after the master
// echoes the authorization (TA1 TA2 E/S), and F0h to read the memory. None of them sends a CRC.
// A chip model supplies its address space through the hooks below.
#include "../device.h"

#include <array>
#include <cstdint>

namespace sim {

class NvramScratchpadDevice : public Device {
public:
    using Device::Device;

protected:
    // E/S register bits.
    static constexpr std::uint8_t kAuthorized = 0x80; // AA: the last copy was accepted
    static constexpr std::uint8_t kOverflow = 0x40;   // OF: the master wrote past offset 31
    static constexpr std::uint8_t kPartial = 0x20;    // PF: the last byte written was incomplete
    static constexpr std::uint8_t kOffsetMask = 0x1F;

    Task function(std::uint8_t command) override;
    // Finishes a Write Scratchpad the reset cut short; a model overriding it calls it first.
    void onReset() override;

    // One past the last address F0h reads; beyond it the chip sends 1s.
    virtual std::uint32_t addressEnd() const = 0;
    // F0h: called once per command before the first byte, then per byte just before and just
    // after it goes out (a model with live registers takes its snapshot or clears flags there).
    virtual void beginMemoryRead() {}
    virtual std::uint8_t memoryByte(std::uint16_t address) = 0;
    virtual void memoryByteSent(std::uint16_t address) { (void)address; }
    // 55h accepted: scratchpad offsets first..last go to pageAddress + offset. Returns false
    // when nothing could be kept (the chip still answers as after any accepted copy).
    virtual bool copyToMemory(std::uint16_t pageAddress, std::uint8_t first, std::uint8_t last) = 0;

    std::uint8_t scratchpad(std::uint8_t offset) const { return scratchpad_[offset & kOffsetMask]; }

private:
    Task writeScratchpad();
    Task readScratchpad();
    Task copyScratchpad();
    Task readMemory();

    std::array<std::uint8_t, 32> scratchpad_{};
    std::uint16_t ta_ = 0;
    std::uint8_t es_ = 0;
    // A Write Scratchpad in progress: the offset being filled and how many of its bits arrived,
    // so that a reset in the middle of a byte can set PF.
    bool writing_ = false;
    std::uint8_t writeOffset_ = 0;
    int bitsInByte_ = 0;
};

} // namespace sim
