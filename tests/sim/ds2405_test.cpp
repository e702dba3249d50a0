// DS2405 switch: Match ROM toggles the output, every selection path then reads the pin, and
// the active-only search sees only switches that hold their pin low.
#include "test_master.h"

#include "chips/ds2405.h"
#include "map_options.h"

#include <stdexcept>

namespace {

const sim::Rom kRomA = sim::makeRom(0x05, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00});
const sim::Rom kRomB = sim::makeRom(0x05, {0x02, 0x00, 0x00, 0x00, 0x00, 0x00});

sim::Ds2405& addSwitch(simtest::TestMaster& m, const sim::Rom& rom, const char* output)
{
    return static_cast<sim::Ds2405&>(
        m.add(sim::makeDs2405(rom, simtest::MapOptions{{"output", std::string(output)}})));
}

TEST(Ds2405, MatchRomTogglesOnlyTheAddressedSwitchThenReadsItsPin)
{
    simtest::TestMaster m;
    auto& a = addSwitch(m, kRomA, "off");
    auto& b = addSwitch(m, kRomB, "off");

    m.select(kRomA);
    EXPECT_TRUE(a.outputOn());
    EXPECT_FALSE(b.outputOn());
    // The transistor holds the pin low for every read slot until the reset.
    EXPECT_EQ(m.readBytes(3), (std::vector<std::uint8_t>{0x00, 0x00, 0x00}));

    m.select(kRomA);
    EXPECT_FALSE(a.outputOn());
    EXPECT_EQ(m.readBytes(2), (std::vector<std::uint8_t>{0xFF, 0xFF}));
    EXPECT_FALSE(b.outputOn());
}

TEST(Ds2405, SearchSelectsWithoutTogglingAndReadsThePin)
{
    for (const char* output : {"on", "off"}) {
        SCOPED_TRACE(output);
        simtest::TestMaster m;
        auto& sw = addSwitch(m, kRomA, output);
        const bool on = sw.outputOn();
        ASSERT_EQ(m.search(), std::vector<sim::Rom>{kRomA});
        // The search left the switch selected: the byte after it is the pin level.
        EXPECT_EQ(m.readByte(), on ? 0x00 : 0xFF);
        EXPECT_EQ(sw.outputOn(), on);
    }
}

TEST(Ds2405, ActiveOnlySearchFindsSwitchesThatAreOn)
{
    simtest::TestMaster m;
    auto& a = addSwitch(m, kRomA, "on");
    auto& b = addSwitch(m, kRomB, "off");
    EXPECT_EQ(m.search(true), std::vector<sim::Rom>{kRomA});
    EXPECT_EQ(m.readByte(), 0x00);
    EXPECT_TRUE(a.outputOn());

    m.select(kRomB); // on
    m.select(kRomA); // off
    EXPECT_EQ(m.search(true), std::vector<sim::Rom>{kRomB});
    EXPECT_FALSE(a.outputOn());
    EXPECT_TRUE(b.outputOn());
}

TEST(Ds2405, SkipRomAndReadRomLeaveTheOutputAndReleaseTheBus)
{
    simtest::TestMaster m;
    auto& sw = addSwitch(m, kRomA, "on");
    m.skip();
    EXPECT_EQ(m.readByte(), 0xFF);
    m.reset();
    m.writeByte(0x33);
    EXPECT_EQ(m.readBytes(8), std::vector<std::uint8_t>(kRomA.begin(), kRomA.end()));
    EXPECT_EQ(m.readByte(), 0xFF);
    EXPECT_TRUE(sw.outputOn());
}

TEST(Ds2405, OutputOptionTakesOnlyOnOrOff)
{
    simtest::TestMaster m;
    EXPECT_FALSE(static_cast<sim::Ds2405&>(m.add(sim::makeDs2405(kRomA, sim::NoOptions()))).outputOn());
    EXPECT_THROW(sim::makeDs2405(kRomA, simtest::MapOptions{{"output", std::string("1")}}), std::invalid_argument);
}

} // namespace
