#include "drivers/ds1994.h"

#include "link/clock.h"
#include "model/chipfunctions.h"
#include "model/ui_hooks.h"

namespace wb {

namespace {

constexpr std::uint8_t kWriteScratchpad = 0x0F;
constexpr std::uint8_t kReadScratchpad = 0xAA;
constexpr std::uint8_t kCopyScratchpad = 0x55;
constexpr std::uint8_t kReadMemory = 0xF0;
constexpr std::uint32_t kAuthorizationAccepted = 0x800000; // E/S bit 7 (AA) in an authorization

} // namespace

OpResult Ds1994WriteScratchpad(std::uint16_t address, std::uint32_t count, unsigned area)
{
    DriverOp op(true);
    const AreaIndex index = area == 3 ? AreaIndex::ByPosition : AreaIndex::ByAddress;
    if (!op.AddressSelectedRom() || !op.Command(kWriteScratchpad, 10) || !op.WriteAddress(address) ||
        !op.WriteData(area, address, count, index))
        return op.result;
    return op.Finish();
}

OpResult Ds1994ReadScratchpad()
{
    DriverOp op(true);
    if (!op.AddressSelectedRom() || !op.Command(kReadScratchpad, 10) || !op.ReadScratchpadRegisters())
        return op.result;
    if (!op.ReadData(3, 0, Area(3)->length, AreaIndex::ByPosition) || !op.ReadTrailingByte())
        return op.result;
    return op.Finish();
}

OpResult Ds1994CopyScratchpad(std::uint32_t authorization)
{
    DriverOp op(false);
    if (!op.AddressSelectedRom() || !op.Command(kCopyScratchpad, 1) || !op.WriteAuthorization(authorization, 10))
        return op.result;
    return op.Finish(false);
}

OpResult Ds1994ReadMemory(std::uint16_t address, std::uint32_t count, unsigned area)
{
    DriverOp op(true);
    if (!op.AddressSelectedRom() || !op.Command(kReadMemory, 10) || !op.WriteAddress(address) ||
        !op.ReadMemoryData(area, address, count) || !op.ReadTrailingByte())
        return op.result;
    return op.Finish();
}

OpResult Ds1994CopyProcedure(std::uint32_t authorization, bool threeTimes)
{
    OpResult result = Ds1994CopyScratchpad(authorization);
    if (!threeTimes)
        return result;
    // The first copy set AA; the chip takes the next copies only with it.
    for (int i = 0; i < 2 && result.ok; ++i)
        result = Ds1994CopyScratchpad(authorization | kAuthorizationAccepted);
    return result;
}

std::vector<Ds1994RegisterPass> Ds1994RegisterPasses(unsigned selection)
{
    const MemoryArea& page = *Area(2);
    const auto at = [&](std::uint32_t offset) { return static_cast<std::uint16_t>(page.base + offset); };
    const std::uint32_t length = page.length;
    switch (selection & 7) {
    case 1:
        return {{at(0), 1}};
    case 2:
        return {{at(1), 1}};
    case 3:
        return {{at(0), 2}};
    case 4:
        return {{at(2), length - 2}};
    case 5:
        return {{at(0), 1}, {at(2), length - 2}};
    case 6:
        return {{at(1), length - 1}};
    case 7:
        return {{at(0), length}};
    default:
        return {};
    }
}

} // namespace wb
