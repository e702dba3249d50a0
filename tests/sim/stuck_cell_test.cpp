// A worn cell in a memory chip: a copy from the scratchpad writes every byte but that one, on
// every chip whose memory is written by copy.
#include "test_master.h"

#include "config.h"

#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Case {
    const char* type;
    const char* stuckAddress;
    std::uint8_t copyCommand; // 0 for the DS2430A's own copy (55h A5h, the whole scratchpad)
    std::int64_t programmingUs;
};

class StuckCell : public ::testing::TestWithParam<Case> {};

TEST_P(StuckCell, CopyWritesEveryByteButTheStuckOne)
{
    const Case& c = GetParam();
    simtest::TestMaster m;
    auto loaded = sim::parseBusConfig(std::string(R"({"devices": [{"type": ")") + c.type +
                                          R"(", "serial": "010203040506", "stuck": {"address": ")" + c.stuckAddress +
                                          R"(", "value": "5A"}}]})",
                                      "bus.json");
    const sim::Rom rom = loaded.devices[0]->rom();
    m.add(std::move(loaded.devices[0]));
    const Bytes data{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}; // for 0010h-0017h
    const bool twoByteAddress = c.copyCommand != 0;

    m.select(rom);
    m.writeByte(0x0F);
    m.writeBytes(twoByteAddress ? Bytes{0x10, 0x00} : Bytes{0x10});
    m.writeBytes(data);
    if (twoByteAddress) {
        m.select(rom);
        m.writeByte(0xAA);
        const Bytes authorization = m.readBytes(3);
        m.select(rom);
        m.writeByte(c.copyCommand);
        m.writeBytes(authorization);
    } else {
        m.select(rom);
        m.writeBytes({0x55, 0xA5});
    }
    m.clock.advanceUs(c.programmingUs);
    m.reset();

    m.select(rom);
    m.writeByte(0xF0);
    m.writeBytes(twoByteAddress ? Bytes{0x10, 0x00} : Bytes{0x10});
    Bytes expected = data;
    expected[2] = 0x5A; // 0012h
    EXPECT_EQ(m.readBytes(8), expected) << c.type;
}

INSTANTIATE_TEST_SUITE_P(MemoryChips, StuckCell,
                         ::testing::Values(Case{"DS2431", "0012", 0x55, 10'000}, Case{"DS24B33", "0012", 0x55, 5'000},
                                           Case{"DS2430A", "12", 0, 10'000}, Case{"DS1992", "0012", 0x55, 100},
                                           Case{"DS1996", "0012", 0x55, 100}, Case{"DS1994", "0012", 0x55, 100},
                                           Case{"DS1963L", "0012", 0x5A, 100}, Case{"DS2423", "0012", 0x5A, 100}),
                         [](const auto& p) { return std::string(p.param.type); });

} // namespace
