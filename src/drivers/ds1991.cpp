#include "drivers/ds1991.h"

#include "link/clock.h"
#include "model/chipfunctions.h"
#include "model/ui_hooks.h"

#include <array>
#include <cstdint>

namespace wb {

namespace {

constexpr unsigned kScratchpadArea = 4;
constexpr std::uint8_t kScratchpadAddress = 0xC0;
constexpr std::uint32_t kBlock = 8;         // ID, password
constexpr std::uint32_t kScratchpadBytes = 64;
constexpr std::uint32_t kSecureBytes = 48;  // a subkey after its ID and password
constexpr std::uint32_t kPasswordAt = 0x08;
constexpr std::uint32_t kSecureAt = 0x10;

// The selector of Copy Scratchpad that names the whole 64-byte scratchpad.
constexpr std::array<std::uint8_t, 8> kCopyAll{0x56, 0x56, 0x7F, 0x51, 0x57, 0x5D, 0x5A, 0x7F};

bool ValidSubkey(unsigned subkey)
{
    return subkey >= 1 && subkey <= 3;
}

// Address byte of subkey n: bits 7-6 select it.
std::uint8_t SubkeyAddress(unsigned subkey)
{
    return static_cast<std::uint8_t>((subkey - 1) * 0x40);
}

// Where a subkey's secure data starts.
std::uint8_t SecureAddress(unsigned subkey)
{
    return static_cast<std::uint8_t>(SubkeyAddress(subkey) + kSecureAt);
}

// The command, then the address byte and its complement, 1 ms after each.
bool Command(DriverOp& op, std::uint8_t command, int waitMs, std::uint8_t address)
{
    return op.Command(command, waitMs) && op.Write(address) && op.Write(static_cast<std::uint8_t>(~address));
}

void Progress(std::uint32_t j, std::uint32_t n)
{
    ProgressPosition(static_cast<int>((j + 1) * 100 / n));
}

// The subkey's ID as the chip sends it before the password; into `id` when given.
bool ReadId(DriverOp& op, std::array<std::uint8_t, kBlock>* id)
{
    for (std::uint32_t j = 0; j < kBlock; ++j) {
        std::uint8_t b = 0;
        if (!op.Read(b))
            return false;
        if (id)
            (*id)[j] = b;
        Progress(j, kBlock);
        Pause(1);
    }
    return true;
}

// Area n's bytes from `offset` within the subkey.
bool WriteSubkeyBytes(DriverOp& op, unsigned subkey, std::uint32_t offset, std::uint32_t count)
{
    const auto base = static_cast<std::uint16_t>(Area(subkey)->base);
    return op.WriteData(subkey, static_cast<std::uint16_t>(base + offset), count, AreaIndex::ByAddress);
}

} // namespace

OpResult Ds1991WriteScratchpad()
{
    DriverOp op(true);
    if (!op.AddressSelectedRom() || !Command(op, 0x96, 10, kScratchpadAddress) ||
        !op.WriteData(kScratchpadArea, 0, kScratchpadBytes, AreaIndex::ByPosition))
        return op.result;
    return op.Finish();
}

OpResult Ds1991ReadScratchpad()
{
    DriverOp op(true);
    if (!op.AddressSelectedRom() || !Command(op, 0x69, 10, kScratchpadAddress) ||
        !op.ReadData(kScratchpadArea, 0, kScratchpadBytes, AreaIndex::ByPosition))
        return op.result;
    Pause(1);
    if (!op.Read(op.result.value[0])) // past the scratchpad's end: not used
        return op.result;
    Pause(1);
    return op.Finish();
}

OpResult Ds1991CopyScratchpad(unsigned subkey)
{
    if (!ValidSubkey(subkey))
        return {};
    DriverOp op(true);
    if (!op.AddressSelectedRom() || !Command(op, 0x3C, 1, SubkeyAddress(subkey)))
        return op.result;
    for (std::uint8_t b : kCopyAll)
        if (!op.Write(b))
            return op.result;
    if (!WriteSubkeyBytes(op, subkey, kPasswordAt, kBlock))
        return op.result;
    Pause(10);
    return op.Finish(false);
}

OpResult Ds1991ReadSubkey(unsigned subkey)
{
    if (!ValidSubkey(subkey))
        return {};
    DriverOp op(true);
    const auto base = static_cast<std::uint16_t>(Area(subkey)->base);
    if (!op.AddressSelectedRom() || !Command(op, 0x66, 1, SecureAddress(subkey)) ||
        !ReadId(op, nullptr) || !WriteSubkeyBytes(op, subkey, kPasswordAt, kBlock) ||
        !op.ReadData(subkey, static_cast<std::uint16_t>(base + kSecureAt), kSecureBytes, AreaIndex::ByAddress) ||
        !op.Read(op.result.value[0])) // past the subkey's end: not used
        return op.result;
    Pause(1);
    return op.Finish(false);
}

OpResult Ds1991WriteSubkey(unsigned subkey)
{
    if (!ValidSubkey(subkey))
        return {};
    DriverOp op(true);
    if (!op.AddressSelectedRom() || !Command(op, 0x99, 1, SecureAddress(subkey)) ||
        !ReadId(op, nullptr) || !WriteSubkeyBytes(op, subkey, kPasswordAt, kBlock) ||
        !WriteSubkeyBytes(op, subkey, kSecureAt, kSecureBytes))
        return op.result;
    Pause(10);
    return op.Finish(false);
}

OpResult Ds1991WritePassword(unsigned subkey)
{
    if (!ValidSubkey(subkey))
        return {};
    DriverOp op(true);
    std::array<std::uint8_t, kBlock> id{};
    if (!op.AddressSelectedRom() || !Command(op, 0x5A, 1, SubkeyAddress(subkey)) || !ReadId(op, &id))
        return op.result;
    // The ID sent back proves to the chip that we read it; no old password is asked.
    for (std::uint32_t j = 0; j < kBlock; ++j) {
        if (!op.Write(id[j], 0))
            return op.result;
        Progress(j, kBlock);
        Pause(1);
    }
    Pause(10);
    if (!WriteSubkeyBytes(op, subkey, 0, kBlock) || !WriteSubkeyBytes(op, subkey, kPasswordAt, kBlock))
        return op.result;
    Pause(10);
    return op.Finish(false);
}

} // namespace wb
