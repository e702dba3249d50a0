#include "ds1991.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace sim {

namespace {

constexpr std::size_t kIdSize = 8;
constexpr std::size_t kPasswordAt = 0x08;
constexpr std::size_t kDataAt = 0x10;
constexpr int kScratchpadArea = 3; // address bits 7-6 = 11b

using Code = std::array<std::uint8_t, 8>;

// Copy Scratchpad block selector codes: all 64 bytes, then blocks 0-7 of 8 bytes each.
constexpr Code kCopyAll{0x56, 0x56, 0x7F, 0x51, 0x57, 0x5D, 0x5A, 0x7F};
constexpr std::array<Code, 8> kCopyBlock{{
    {0x9A, 0x9A, 0xB3, 0x9D, 0x64, 0x6E, 0x69, 0x4C},
    {0x9A, 0x9A, 0x4C, 0x62, 0x9B, 0x91, 0x69, 0x4C},
    {0x9A, 0x65, 0xB3, 0x62, 0x9B, 0x6E, 0x96, 0x4C},
    {0x6A, 0x6A, 0x43, 0x6D, 0x6B, 0x61, 0x66, 0x43},
    {0x95, 0x95, 0xBC, 0x92, 0x94, 0x9E, 0x99, 0xBC},
    {0x65, 0x9A, 0x4C, 0x9D, 0x64, 0x91, 0x69, 0xB3},
    {0x65, 0x65, 0xB3, 0x9D, 0x64, 0x6E, 0x96, 0xB3},
    {0x65, 0x65, 0x4C, 0x62, 0x9B, 0x91, 0x96, 0xB3},
}};

std::uint64_t seedFrom(const Rom& rom)
{
    std::uint64_t seed = 0;
    for (std::uint8_t b : rom)
        seed = seed << 8 | b;
    return seed;
}

} // namespace

Ds1991::Ds1991(const Rom& rom, const DeviceOptions& options) : Device(rom), random_(seedFrom(rom))
{
    if (const auto subkeys = options.bytes("subkeys")) {
        if (subkeys->size() != kSubkeys * kSubkeySize)
            options.fail("subkeys", "needs exactly 192 bytes (three subkeys of 64: ID, password, secure data), got " +
                                        std::to_string(subkeys->size()));
        for (std::size_t k = 0; k < kSubkeys; ++k)
            std::copy_n(subkeys->begin() + static_cast<std::ptrdiff_t>(k * kSubkeySize), kSubkeySize,
                        subkeys_[k].begin());
    }
}

NvState Ds1991::saveNv() const
{
    NvState state;
    auto& subkeys = state["subkeys"];
    for (const auto& key : subkeys_)
        subkeys.insert(subkeys.end(), key.begin(), key.end());
    state["scratchpad"].assign(scratchpad_.begin(), scratchpad_.end());
    return state;
}

void Ds1991::loadNv(const NvState& state)
{
    // Entries of the wrong size (a state file from another chip type) are left alone.
    if (const auto it = state.find("subkeys"); it != state.end() && it->second.size() == kSubkeys * kSubkeySize)
        for (std::size_t k = 0; k < kSubkeys; ++k)
            std::copy_n(it->second.begin() + static_cast<std::ptrdiff_t>(k * kSubkeySize), kSubkeySize,
                        subkeys_[k].begin());
    if (const auto it = state.find("scratchpad"); it != state.end() && it->second.size() == kSubkeySize)
        std::copy(it->second.begin(), it->second.end(), scratchpad_.begin());
}

bool Ds1991::passwordMatches(int subkey, const std::array<std::uint8_t, 8>& password) const
{
    const Block& key = subkeys_[static_cast<std::size_t>(subkey)];
    return std::equal(password.begin(), password.end(), key.begin() + kPasswordAt);
}

std::uint8_t Ds1991::randomByte()
{
    // splitmix64: tiny, and the same sequence on every platform.
    std::uint64_t z = (random_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint8_t>((z ^ (z >> 31)) >> 56);
}

Task Ds1991::function(std::uint8_t command)
{
    switch (command) {
    case 0x96: case 0x69: case 0x3C: case 0x66: case 0x99: case 0x5A:
        break;
    default:
        unknownCommand(command);
        co_return;
    }
    const std::uint8_t address = co_await recvByte();
    const std::uint8_t check = co_await recvByte();
    if (check != static_cast<std::uint8_t>(~address)) {
        if (tracing()) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "command %02Xh: address %02Xh with complement %02Xh: ignored until reset",
                          command, address, check);
            trace(buf);
        }
        co_return;
    }
    const int area = address >> 6;
    const int offset = address & 0x3F;
    const bool scratchpadCommand = command == 0x96 || command == 0x69;
    if (scratchpadCommand != (area == kScratchpadArea)) {
        if (tracing()) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "command %02Xh: address %02Xh names %s: ignored until reset", command,
                          address, scratchpadCommand ? "a subkey, not the scratchpad" : "the scratchpad, not a subkey");
            trace(buf);
        }
        co_return;
    }
    switch (command) {
    case 0x96:
        co_await writeScratchpad(offset);
        break;
    case 0x69:
        co_await readScratchpad(offset);
        break;
    case 0x3C: // ss000000: only the subkey counts
        co_await copyScratchpad(area);
        break;
    case 0x66:
        co_await readSubkey(area, offset);
        break;
    case 0x99:
        co_await writeSubkey(area, offset);
        break;
    case 0x5A: // ss000000: only the subkey counts
        co_await writePassword(area);
        break;
    }
}

Task Ds1991::writeScratchpad(int offset)
{
    for (auto i = static_cast<std::size_t>(offset); i < kSubkeySize; ++i) {
        scratchpad_[i] = co_await recvByte();
        nvChanged();
    }
}

Task Ds1991::readScratchpad(int offset)
{
    for (auto i = static_cast<std::size_t>(offset); i < kSubkeySize; ++i)
        co_await sendByte(scratchpad_[i]);
}

Task Ds1991::copyScratchpad(int subkey)
{
    Code code{};
    for (auto& b : code)
        b = co_await recvByte();
    std::array<std::uint8_t, 8> password{};
    for (auto& b : password)
        b = co_await recvByte();

    std::size_t from = 0;
    std::size_t size = kSubkeySize;
    if (code != kCopyAll) {
        const auto it = std::find(kCopyBlock.begin(), kCopyBlock.end(), code);
        if (it == kCopyBlock.end()) {
            trace("copy scratchpad: unknown block selector code: nothing copied");
            co_return;
        }
        size = 8;
        from = static_cast<std::size_t>(it - kCopyBlock.begin()) * size;
    }
    if (!passwordMatches(subkey, password)) {
        trace("copy scratchpad: wrong password: nothing copied");
        co_return;
    }
    Block& key = subkeys_[static_cast<std::size_t>(subkey)];
    std::copy_n(scratchpad_.begin() + static_cast<std::ptrdiff_t>(from), size,
                key.begin() + static_cast<std::ptrdiff_t>(from));
    std::fill_n(scratchpad_.begin() + static_cast<std::ptrdiff_t>(from), size, std::uint8_t{0});
    nvChanged();
}

Task Ds1991::readSubkey(int subkey, int offset)
{
    if (static_cast<std::size_t>(offset) < kDataAt) {
        trace("read subkey: start address below 10h (ID and password are not readable): ignored until reset");
        co_return;
    }
    const Block& key = subkeys_[static_cast<std::size_t>(subkey)];
    for (std::size_t i = 0; i < kIdSize; ++i)
        co_await sendByte(key[i]);
    std::array<std::uint8_t, 8> password{};
    for (auto& b : password)
        b = co_await recvByte();
    const bool granted = passwordMatches(subkey, password);
    if (!granted)
        trace("read subkey: wrong password: sending random data");
    for (auto i = static_cast<std::size_t>(offset); i < kSubkeySize; ++i)
        co_await sendByte(granted ? key[i] : randomByte());
}

Task Ds1991::writeSubkey(int subkey, int offset)
{
    if (static_cast<std::size_t>(offset) < kDataAt) {
        trace("write subkey: start address below 10h (ID and password change only by Write Password): "
              "ignored until reset");
        co_return;
    }
    Block& key = subkeys_[static_cast<std::size_t>(subkey)];
    for (std::size_t i = 0; i < kIdSize; ++i)
        co_await sendByte(key[i]);
    std::array<std::uint8_t, 8> password{};
    for (auto& b : password)
        b = co_await recvByte();
    if (!passwordMatches(subkey, password)) {
        trace("write subkey: wrong password: data ignored");
        co_return;
    }
    for (auto i = static_cast<std::size_t>(offset); i < kSubkeySize; ++i) {
        key[i] = co_await recvByte();
        nvChanged();
    }
}

Task Ds1991::writePassword(int subkey)
{
    Block& key = subkeys_[static_cast<std::size_t>(subkey)];
    for (std::size_t i = 0; i < kIdSize; ++i)
        co_await sendByte(key[i]);
    // Echoing the ID proves the master reads this chip; no old password is needed.
    std::array<std::uint8_t, kIdSize> echo{};
    for (auto& b : echo)
        b = co_await recvByte();
    if (!std::equal(echo.begin(), echo.end(), key.begin())) {
        trace("write password: ID echo differs: ignored until reset");
        co_return;
    }
    // New ID then new password; nothing changes unless both arrive whole.
    std::array<std::uint8_t, kDataAt> fresh{};
    for (auto& b : fresh)
        b = co_await recvByte();
    std::copy(fresh.begin(), fresh.end(), key.begin());
    std::fill(key.begin() + kDataAt, key.end(), std::uint8_t{0}); // a new password wipes the secrets
    nvChanged();
}

std::unique_ptr<Device> makeDs1991(const Rom& rom, const DeviceOptions& options)
{
    return std::make_unique<Ds1991>(rom, options);
}

} // namespace sim
