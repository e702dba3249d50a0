// DS1992/DS1993/DS1995/DS1996 through gateway packets: scratchpad, E/S, copy authorization and
// read memory, for every size.
#include "test_master.h"

#include "chips/chips.h"
#include "map_options.h"

#include <cstdio>
#include <stdexcept>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Button {
    std::uint8_t family;
    const char* name;
    std::size_t size;
};

const Button kButtons[] = {
    {0x08, "DS1992", 128},
    {0x06, "DS1993", 512},
    {0x0A, "DS1995", 2048},
    {0x0C, "DS1996", 8192},
};

sim::Rom romOf(std::uint8_t family)
{
    return sim::makeRom(family, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
}

std::uint8_t lo(unsigned v) { return static_cast<std::uint8_t>(v & 0xFF); }
std::uint8_t hi(unsigned v) { return static_cast<std::uint8_t>(v >> 8); }

// One master speaking to one button by Match ROM.
struct Rig {
    explicit Rig(std::uint8_t family, const simtest::MapOptions& options = {})
        : rom(romOf(family)), device(m.add(sim::makeDs1992(rom, options)))
    {
    }

    void writeScratchpad(unsigned ta, const Bytes& data)
    {
        m.select(rom);
        m.writeBytes({0x0F, lo(ta), hi(ta)});
        m.writeBytes(data);
    }
    // TA1 TA2 E/S and the scratchpad from the start offset, plus `extra` bytes after it.
    Bytes readScratchpad(std::size_t extra)
    {
        m.select(rom);
        m.writeByte(0xAA);
        const Bytes head = m.readBytes(3);
        const Bytes rest = m.readBytes(32 - (head[0] & 0x1F) + extra);
        Bytes all = head;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    }
    std::uint8_t es() { return readScratchpad(0)[2]; }
    // Copy with the given authorization; returns what the bus reads after it.
    Bytes copy(unsigned ta, std::uint8_t es, std::size_t after = 2)
    {
        m.select(rom);
        m.writeBytes({0x55, lo(ta), hi(ta), es});
        return m.readBytes(after);
    }
    Bytes readMemory(unsigned ta, std::size_t n)
    {
        m.select(rom);
        m.writeBytes({0xF0, lo(ta), hi(ta)});
        return m.readBytes(n);
    }

    simtest::TestMaster m;
    sim::Rom rom;
    sim::Device& device;
};

class Ds1992Sizes : public ::testing::TestWithParam<Button> {};

// The whole write / verify / copy / read cycle in the last page, where an address decoding or
// size mistake shows: offset 6, two bytes, as in the data-sheet example.
TEST_P(Ds1992Sizes, ScratchpadCopyAndReadMemoryInTheLastPage)
{
    const Button b = GetParam();
    Rig r(b.family);
    EXPECT_EQ(r.device.typeName(), b.name);
    const unsigned ta = static_cast<unsigned>(b.size) - 32 + 6;
    int saves = 0;
    r.m.bus.setNvListener([&] { ++saves; });

    r.writeScratchpad(ta, {0xA1, 0xB2});
    Bytes expected = {lo(ta), hi(ta), 0x07, 0xA1, 0xB2};
    expected.resize(3 + 26, 0x00);
    expected.insert(expected.end(), {0xFF, 0xFF}); // no CRC: the bus is released
    EXPECT_EQ(r.readScratchpad(2), expected);

    EXPECT_EQ(r.copy(ta, 0x07), (Bytes{0x00, 0x00})) << "0s after an accepted copy";
    EXPECT_EQ(r.es(), 0x87) << "AA set";
    EXPECT_EQ(saves, 1);

    Bytes page(32, 0x00);
    page[6] = 0xA1;
    page[7] = 0xB2;
    page.insert(page.end(), {0xFF, 0xFF}); // the end of memory, then 1s
    EXPECT_EQ(r.readMemory(static_cast<unsigned>(b.size) - 32, 34), page);
    EXPECT_EQ(r.readMemory(static_cast<unsigned>(b.size), 2), (Bytes{0xFF, 0xFF})) << "past the memory";
    EXPECT_EQ(r.readMemory(0, 2), (Bytes{0x00, 0x00})) << "nothing landed in page 0";

    r.writeScratchpad(ta, {0x01});
    EXPECT_EQ(r.es(), 0x06) << "a new write clears AA";
}

INSTANTIATE_TEST_SUITE_P(Families, Ds1992Sizes, ::testing::ValuesIn(kButtons),
                         [](const auto& p) { return std::string(p.param.name); });

struct EsCase {
    const char* name;
    unsigned ta;
    std::size_t bytes; // whole bytes written
    int bits;          // then this many bits of one more byte before the reset
    std::uint8_t es;
};

class Ds1992EndingOffset : public ::testing::TestWithParam<EsCase> {};

TEST_P(Ds1992EndingOffset, ReportsOffsetOverflowAndPartialByte)
{
    const EsCase c = GetParam();
    Rig r(0x06);
    r.writeScratchpad(c.ta, Bytes(c.bytes, 0x5A));
    for (int i = 0; i < c.bits; ++i)
        r.m.writeBit(true);
    EXPECT_EQ(r.es(), c.es);
}

INSTANTIATE_TEST_SUITE_P(Cases, Ds1992EndingOffset,
                         ::testing::Values(EsCase{"full_page", 0x0040, 32, 0, 0x1F},
                                           EsCase{"one_byte_mid_page", 0x0053, 1, 0, 0x13},
                                           EsCase{"no_data_keeps_start", 0x0045, 0, 0, 0x05},
                                           EsCase{"past_offset_31", 0x005E, 3, 0, 0x5F},
                                           EsCase{"one_bit_past_offset_31", 0x0000, 32, 1, 0x5F},
                                           EsCase{"partial_byte", 0x0002, 2, 3, 0x24},
                                           EsCase{"partial_first_byte", 0x0009, 0, 7, 0x29}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Ds1992, PartialByteIsCopiedWholeWithTheBitsThatArrived)
{
    Rig r(0x08);
    r.writeScratchpad(0x0010, {0xFF, 0xFF});
    r.writeScratchpad(0x0010, {0x12});
    for (bool bit : {false, false, true, false}) // 4 bits of the next byte: 0100b
        r.m.writeBit(bit);
    ASSERT_EQ(r.es(), 0x31) << "PF, ending at the partial byte";
    EXPECT_EQ(r.copy(0x0010, 0x31, 1), (Bytes{0x00}));
    EXPECT_EQ(r.readMemory(0x0010, 3), (Bytes{0x12, 0xF4, 0x00}));
}

TEST(Ds1992, CopyWithAWrongAuthorizationWritesNothingAndReleasesTheBus)
{
    struct Wrong {
        const char* name;
        unsigned ta;
        std::uint8_t es;
    };
    for (const Wrong w : {Wrong{"TA1", 0x0021, 0x03}, Wrong{"TA2", 0x0120, 0x03}, Wrong{"E/S offset", 0x0020, 0x02},
                          Wrong{"E/S with AA", 0x0020, 0x83}}) {
        SCOPED_TRACE(w.name);
        Rig r(0x06);
        std::vector<std::string> trace;
        r.m.bus.setTrace([&](std::string_view line) { trace.emplace_back(line); });
        int saves = 0;
        r.m.bus.setNvListener([&] { ++saves; });
        r.writeScratchpad(0x0020, {1, 2, 3, 4});
        EXPECT_EQ(r.copy(w.ta, w.es), (Bytes{0xFF, 0xFF}));
        EXPECT_EQ(r.readMemory(0x0020, 4), (Bytes{0, 0, 0, 0}));
        EXPECT_EQ(r.es(), 0x03) << "AA stays clear";
        EXPECT_EQ(saves, 0);
        ASSERT_FALSE(trace.empty());
        EXPECT_NE(trace.back().find("refused"), std::string::npos) << trace.back();
    }
}

TEST(Ds1992, MemoryOptionMustHoldExactlyTheMemorySize)
{
    Bytes image(512);
    std::string hex;
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i * 7);
        char buf[3];
        std::snprintf(buf, sizeof buf, "%02X", image[i]);
        hex += buf;
    }
    Rig r(0x06, {{"memory", hex}});
    Bytes tail(image.begin() + 0x1F0, image.end());
    tail.push_back(0xFF);
    EXPECT_EQ(r.readMemory(0x01F0, 17), tail);

    try {
        sim::makeDs1992(romOf(0x0A), simtest::MapOptions{{"memory", hex}});
        FAIL() << "a 512-byte image accepted for a DS1995";
    } catch (const std::invalid_argument& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("memory"), std::string::npos) << what;
        EXPECT_NE(what.find("2048"), std::string::npos) << what;
        EXPECT_NE(what.find("512"), std::string::npos) << what;
    }
}

TEST(Ds1992, MemorySurvivesASaveAndLoad)
{
    sim::NvState saved;
    {
        Rig r(0x0C);
        r.writeScratchpad(0x1234, {0xDE, 0xAD});
        r.copy(0x1234, 0x15);
        saved = r.device.saveNv();
    }
    ASSERT_EQ(saved.at("memory").size(), 8192u);
    Rig r(0x0C);
    r.device.loadNv(saved);
    EXPECT_EQ(r.readMemory(0x1233, 4), (Bytes{0x00, 0xDE, 0xAD, 0x00}));
}

} // namespace
