#include "drivers/ds24b33.h"

#include "link/clock.h"
#include "model/chipfunctions.h"
#include "model/ui_hooks.h"

namespace wb {

namespace {

constexpr std::uint8_t kWriteScratchpad = 0x0F;
constexpr std::uint8_t kReadScratchpad = 0xAA;
constexpr std::uint8_t kCopyScratchpad = 0x55;
constexpr std::uint8_t kReadMemory = 0xF0;

constexpr int kBlockPauseMs = 10;   // the chip prepares a block transfer
constexpr int kProgramPauseMs = 10; // covers tPROG (5 ms) of a copy: the line must stay idle

constexpr unsigned kMemoryArea = 1;
constexpr unsigned kScratchpadArea = 2;

std::uint8_t Low(std::uint16_t address) { return static_cast<std::uint8_t>(address & 0xFF); }
std::uint8_t High(std::uint16_t address) { return static_cast<std::uint8_t>(address >> 8); }

} // namespace

OpResult Ds24b33WriteScratchpad(std::uint16_t address, std::uint32_t count, unsigned area)
{
    const AreaIndex index = area == kScratchpadArea ? AreaIndex::ByPosition : AreaIndex::ByAddress;
    DriverOp op(true);
    if (!op.AddressSelectedRom() || !op.Command(kWriteScratchpad, kBlockPauseMs, true) || !op.Write(Low(address)) ||
        !op.Write(High(address)) || !op.WriteData(area, address, count, index) || !op.CheckCrc16() ||
        !op.ReadTrailingByte())
        return op.result;
    return op.Finish();
}

OpResult Ds24b33ReadScratchpad()
{
    DriverOp op(true);
    if (!op.AddressSelectedRom() || !op.Command(kReadScratchpad, kBlockPauseMs))
        return op.result;
    for (int i = 0; i < 3; ++i) { // TA1, TA2, E/S
        if (!op.Read(op.result.value[i]))
            return op.result;
        Pause(1);
    }
    if (!op.ReadData(kScratchpadArea, 0, Area(kScratchpadArea)->length, AreaIndex::ByPosition) ||
        !op.ReadTrailingByte())
        return op.result;
    return op.Finish();
}

OpResult Ds24b33CopyScratchpad(std::uint32_t authorization)
{
    DriverOp op(false);
    // The pause after E/S outlasts the programming, so the byte read next is the chip's verdict
    // on the copy (AAh once done) rather than the idle line of a copy in progress.
    if (!op.AddressSelectedRom() || !op.Command(kCopyScratchpad, 1) ||
        !op.Write(static_cast<std::uint8_t>(authorization)) || !op.Write(static_cast<std::uint8_t>(authorization >> 8)) ||
        !op.Write(static_cast<std::uint8_t>(authorization >> 16), kProgramPauseMs) || !op.ReadTrailingByte())
        return op.result;
    return op.Finish(false);
}

OpResult Ds24b33ReadMemory(std::uint16_t address)
{
    MemoryArea& memory = *Area(kMemoryArea);
    const std::uint32_t count = memory.length;
    DriverOp op(true);
    if (!op.AddressSelectedRom() || !op.Command(kReadMemory, kBlockPauseMs) || !op.Write(Low(address)) ||
        !op.Write(High(address)))
        return op.result;
    for (std::uint32_t j = 0; j < count; ++j) {
        std::uint8_t value = 0;
        if (!op.Read(value))
            return op.result;
        const std::uint32_t i = std::uint32_t{address} - memory.base + j;
        if (i < memory.bytes.size())
            memory.bytes[i] = value;
        Pause(1);
        ProgressPosition(static_cast<int>((j + 1) * 100u / count));
        Pause(1);
    }
    if (!op.ReadTrailingByte())
        return op.result;
    return op.Finish();
}

} // namespace wb
