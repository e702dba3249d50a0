#include "drivers/ds1992.h"

#include "link/clock.h"
#include "model/chipfunctions.h"
#include "model/ui_hooks.h"

namespace wb {

namespace {

constexpr std::uint8_t kWriteScratchpad = 0x0F;
constexpr std::uint8_t kReadScratchpad = 0xAA;
constexpr std::uint8_t kCopyScratchpad = 0x55;
constexpr std::uint8_t kReadMemory = 0xF0;

std::uint32_t AreaLength(unsigned area)
{
    const MemoryArea* a = Area(area);
    return a ? a->length : 0;
}

bool SendAddress(DriverOp& op, std::uint16_t address)
{
    return op.Write(static_cast<std::uint8_t>(address & 0xFF)) && op.Write(static_cast<std::uint8_t>(address >> 8));
}

} // namespace

OpResult Ds1992WriteScratchpad(std::uint16_t address, std::uint32_t count, unsigned area)
{
    DriverOp op(true);
    const AreaIndex index = area == 1 ? AreaIndex::ByAddress : AreaIndex::ByPosition;
    if (!op.AddressSelectedRom() || !op.Command(kWriteScratchpad, 10) || !SendAddress(op, address) ||
        !op.WriteData(area, address, count, index))
        return op.result;
    return op.Finish();
}

OpResult Ds1992ReadScratchpad()
{
    DriverOp op(true);
    if (!op.AddressSelectedRom() || !op.Command(kReadScratchpad, 10))
        return op.result;
    for (int i = 0; i < 3; ++i) {
        if (!op.Read(op.result.value[static_cast<std::size_t>(i)]))
            return op.result;
        Pause(1);
    }
    if (!op.ReadData(2, 0, AreaLength(2), AreaIndex::ByPosition) || !op.ReadTrailingByte())
        return op.result;
    return op.Finish();
}

OpResult Ds1992CopyScratchpad(std::uint32_t authorization)
{
    DriverOp op(false);
    if (!op.AddressSelectedRom() || !op.Command(kCopyScratchpad, 1) ||
        !SendAddress(op, static_cast<std::uint16_t>(authorization)) ||
        !op.Write(static_cast<std::uint8_t>(authorization >> 16), 10) || !op.ReadTrailingByte())
        return op.result;
    return op.Finish(false);
}

OpResult Ds1992ReadMemory(std::uint16_t address)
{
    DriverOp op(true);
    if (!op.AddressSelectedRom() || !op.Command(kReadMemory, 10) || !SendAddress(op, address))
        return op.result;
    MemoryArea* memory = Area(1);
    const std::uint32_t count = memory->length;
    for (std::uint32_t j = 0; j < count; ++j) {
        std::uint8_t value = 0;
        if (!op.Read(value))
            return op.result;
        // The index follows the full 16-bit address; the progress step has a pause on each side.
        const std::uint32_t i = address - memory->base + j;
        if (i < memory->bytes.size())
            memory->bytes[i] = value;
        Pause(1);
        ProgressPosition(static_cast<int>((j + 1) * 100u / count));
        Pause(1);
    }
    if (!op.ReadTrailingByte())
        return op.result;
    return op.Finish();
}

} // namespace wb
