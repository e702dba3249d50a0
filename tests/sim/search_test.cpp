// Search ROM through the gateway packets finds exactly the devices on the bus, whatever bits
// their codes first differ at.
#include "test_master.h"

#include "crc.h"

#include <algorithm>

namespace {

sim::Rom romWith(std::uint8_t family, std::uint64_t serial48)
{
    std::array<std::uint8_t, 6> s{};
    for (int i = 0; i < 6; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(serial48 >> (8 * i));
    return sim::makeRom(family, s);
}

std::vector<sim::Rom> sorted(std::vector<sim::Rom> roms)
{
    // The search finds codes in the order of their bits read LSB first: compare bit-reversed.
    auto key = [](const sim::Rom& r) {
        std::string k;
        for (int j = 0; j < 64; ++j)
            k += ((r[static_cast<std::size_t>(j / 8)] >> (j % 8)) & 1) ? '1' : '0';
        return k;
    };
    std::sort(roms.begin(), roms.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    return roms;
}

struct SearchCase {
    const char* name;
    std::vector<sim::Rom> roms;
};

class SearchRom : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchRom, FindsExactlyTheDevicesOnTheBus)
{
    simtest::TestMaster m;
    for (const auto& rom : GetParam().roms)
        m.add(rom);
    const auto found = m.search();
    EXPECT_EQ(found, sorted(GetParam().roms));
    for (const auto& rom : found)
        EXPECT_EQ(sim::crc8(rom), 0) << sim::romText(rom);
}

std::vector<SearchCase> cases()
{
    std::vector<SearchCase> c;
    c.push_back({"empty", {}});
    c.push_back({"one", {romWith(0x28, 0x0000A1B2C3D4)}});
    // Same family, codes first differing at bit 8 (serial bit 0) and in the CRC only.
    c.push_back({"two_differ_at_bit8", {romWith(0x28, 0x10), romWith(0x28, 0x11)}});
    c.push_back({"two_differ_in_family_bit0", {romWith(0x28, 0x55), romWith(0x29, 0x55)}});
    c.push_back({"two_differ_at_bit55", {romWith(0x01, 0x000000000000), romWith(0x01, 0x800000000000)}});
    std::vector<sim::Rom> eight;
    const std::uint8_t fams[] = {0x28, 0x10, 0x05, 0x2C, 0x24, 0x27, 0x3B, 0xFF};
    for (int i = 0; i < 8; ++i)
        eight.push_back(romWith(fams[i], 0x0000DEAD0000ull + static_cast<std::uint64_t>(i)));
    c.push_back({"eight", eight});
    std::vector<sim::Rom> sameFamily;
    for (int i = 0; i < 8; ++i)
        sameFamily.push_back(romWith(0x28, 1ull << (i * 6)));
    c.push_back({"eight_same_family", sameFamily});
    return c;
}

INSTANTIATE_TEST_SUITE_P(Buses, SearchRom, ::testing::ValuesIn(cases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(RomCommands, ReadRomAndMatchRom)
{
    simtest::TestMaster m;
    const auto rom = romWith(0x3B, 0x123456789ABC);
    m.add(rom);
    m.reset();
    m.writeByte(0x33);
    EXPECT_EQ(m.readBytes(8), std::vector<std::uint8_t>(rom.begin(), rom.end()));
    // A ROM-only device selected by Match ROM has no function commands: it releases the bus.
    m.select(rom);
    m.writeByte(0xBE);
    EXPECT_EQ(m.readByte(), 0xFF);
}

TEST(RomCommands, ReadRomOfTwoDevicesIsTheirWiredAnd)
{
    simtest::TestMaster m;
    const auto a = romWith(0x28, 0x0F0F0F0F0F0F), b = romWith(0x10, 0xF0F0F0F0F0F0);
    m.add(a);
    m.add(b);
    m.reset();
    m.writeByte(0x33);
    const auto got = m.readBytes(8);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(got[i], a[i] & b[i]);
}

TEST(RomCommands, UnknownRomCommandReleasesTheBusUntilReset)
{
    simtest::TestMaster m;
    const auto rom = romWith(0x01, 0x42);
    m.add(rom);
    m.reset();
    m.writeByte(0x77);
    m.writeByte(0x33); // not a ROM command any more: the device is deaf until the reset
    EXPECT_EQ(m.readByte(), 0xFF);
    m.reset();
    m.writeByte(0x33);
    EXPECT_EQ(m.readByte(), 0x01);
}

TEST(RomCommands, AlarmSearchWithoutAlarmFindsNothing)
{
    simtest::TestMaster m;
    m.add(romWith(0x01, 0x42)); // no alarm search at all: an unknown ROM command
    EXPECT_TRUE(m.search(true).empty());
}

} // namespace
