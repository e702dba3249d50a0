#include "drivers/ds2430a.h"

#include "link/clock.h"
#include "model/chipfunctions.h"

#include <cstdint>

namespace wb {

namespace {

constexpr std::uint8_t kWriteScratchpad = 0x0F;
constexpr std::uint8_t kReadScratchpad = 0xAA;
constexpr std::uint8_t kCopyScratchpad = 0x55;
constexpr std::uint8_t kReadMemory = 0xF0;
constexpr std::uint8_t kWriteAppRegister = 0x99;
constexpr std::uint8_t kReadStatus = 0x66;
constexpr std::uint8_t kReadAppRegister = 0xC3;
constexpr std::uint8_t kLockAppRegister = 0x5A;

constexpr std::uint8_t kAddress = 0x00; // every transfer starts at the first byte
constexpr std::uint8_t kCopyKey = 0xA5;

constexpr int kLongPauseMs = 10; // a block the chip prepares, or tPROG after a copy

constexpr unsigned kMemoryArea = 1;
constexpr unsigned kScratchpadArea = 2;
constexpr unsigned kAppRegisterArea = 3;

std::uint32_t Length(unsigned area) { return Area(area)->length; }

// Command, address, a whole area written. The chip would take bytes until the reset, which ends
// the write; it comes 10 ms after the last byte.
OpResult WriteArea(std::uint8_t command, unsigned area, std::uint32_t count)
{
    DriverOp op(true);
    if (!op.AddressSelectedRom() || !op.Command(command, 1) || !op.Write(kAddress) ||
        !op.WriteData(area, 0, count, AreaIndex::ByPosition))
        return op.result;
    Pause(kLongPauseMs);
    return op.Finish();
}

// Command and address with their pauses, then a whole area read.
OpResult ReadArea(std::uint8_t command, int commandPauseMs, int addressPauseMs, unsigned area)
{
    DriverOp op(true);
    if (!op.AddressSelectedRom() || !op.Command(command, commandPauseMs) || !op.Write(kAddress, addressPauseMs) ||
        !op.ReadData(area, 0, Length(area), AreaIndex::ByPosition))
        return op.result;
    return op.Finish();
}

// Command and key; the pause after the key is the chip's programming time, during which the
// line must stay idle, so the closing reset comes only after it.
OpResult Copy(std::uint8_t command, bool pauseAfterReset)
{
    DriverOp op(false);
    if (!op.AddressSelectedRom() || !op.Command(command, 1) || !op.Write(kCopyKey, kLongPauseMs))
        return op.result;
    return op.Finish(pauseAfterReset);
}

} // namespace

OpResult Ds2430aWriteScratchpad(unsigned area)
{
    return WriteArea(kWriteScratchpad, area, Length(kMemoryArea));
}

OpResult Ds2430aReadScratchpad()
{
    return ReadArea(kReadScratchpad, kLongPauseMs, 1, kScratchpadArea);
}

OpResult Ds2430aCopyScratchpad()
{
    return Copy(kCopyScratchpad, false);
}

OpResult Ds2430aReadMemory()
{
    return ReadArea(kReadMemory, kLongPauseMs, 1, kMemoryArea);
}

OpResult Ds2430aWriteAppRegister()
{
    return WriteArea(kWriteAppRegister, kAppRegisterArea, Length(kAppRegisterArea));
}

OpResult Ds2430aReadStatus()
{
    DriverOp op(false);
    if (!op.AddressSelectedRom() || !op.Command(kReadStatus, 1) || !op.Write(kAddress) || !op.Read(op.result.value[0]))
        return op.result;
    Pause(1);
    return op.Finish(false);
}

OpResult Ds2430aReadAppRegister()
{
    return ReadArea(kReadAppRegister, 1, kLongPauseMs, kAppRegisterArea);
}

OpResult Ds2430aLockAppRegister()
{
    return Copy(kLockAppRegister, true);
}

} // namespace wb
