// DS2890 potentiometer: writes are echoed and take effect only on the 96h release, the control
// register takes only its two valid values, and the wiper stops at both ends.
#include "test_master.h"

#include "chips/ds2890.h"
#include "map_options.h"

#include <stdexcept>

namespace {

const sim::Rom kRom = sim::makeRom(0x2C, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
const sim::Rom kRom2 = sim::makeRom(0x2C, {0x12, 0x22, 0x33, 0x44, 0x55, 0x66});

sim::Ds2890& addPot(simtest::TestMaster& m, const sim::Rom& rom, double position = 0)
{
    return static_cast<sim::Ds2890&>(
        m.add(sim::makeDs2890(rom, simtest::MapOptions{{"position", position}})));
}

using Bytes = std::vector<std::uint8_t>;

TEST(Ds2890, WritePositionAppliesOnReleaseAndReadsBack)
{
    simtest::TestMaster m;
    auto& pot = addPot(m, kRom);
    m.select(kRom);
    m.writeBytes({0x0F, 0x80});
    EXPECT_EQ(m.readByte(), 0x80); // echo
    EXPECT_EQ(pot.position(), 0x00);
    m.writeByte(0x96);
    EXPECT_EQ(m.readByte(), 0x00);
    EXPECT_EQ(pot.position(), 0x80);

    m.select(kRom);
    m.writeByte(0xF0);
    EXPECT_EQ(m.readBytes(4), (Bytes{0x0C, 0x80, 0x00, 0x00}));

    // Resume reaches the pot last addressed.
    m.reset();
    m.writeBytes({0xA5, 0xF0});
    EXPECT_EQ(m.readBytes(2), (Bytes{0x0C, 0x80}));
}

TEST(Ds2890, WritePositionWithoutReleaseChangesNothing)
{
    simtest::TestMaster m;
    auto& pot = addPot(m, kRom, 0x20);
    m.select(kRom);
    m.writeBytes({0x0F, 0x80});
    EXPECT_EQ(m.readByte(), 0x80);
    m.writeByte(0x69);
    EXPECT_EQ(m.readByte(), 0xFF);
    EXPECT_EQ(pot.position(), 0x20);
}

struct ControlCase {
    std::uint8_t value;
    std::uint8_t release;
    std::uint8_t answer;   // the byte read after the release
    std::uint8_t control;  // the register afterwards
};

class Ds2890Control : public ::testing::TestWithParam<ControlCase> {};

TEST_P(Ds2890Control, WriteControlThenReadControl)
{
    const auto& c = GetParam();
    simtest::TestMaster m;
    auto& pot = addPot(m, kRom);
    m.select(kRom);
    m.writeBytes({0x55, c.value});
    EXPECT_EQ(m.readByte(), c.value); // echoed even when invalid
    m.writeByte(c.release);
    EXPECT_EQ(m.readByte(), c.answer);
    EXPECT_EQ(pot.control(), c.control);

    m.select(kRom);
    m.writeByte(0xAA);
    EXPECT_EQ(m.readBytes(4), (Bytes{0xF3, c.control, 0x00, 0x00}));
}

INSTANTIATE_TEST_SUITE_P(Values, Ds2890Control,
                         ::testing::Values(ControlCase{0x4C, 0x96, 0x00, 0x4C},  // charge pump on
                                           ControlCase{0x0C, 0x96, 0x00, 0x0C},
                                           ControlCase{0x0D, 0x96, 0xFF, 0x0C},  // wiper 1 does not exist
                                           ControlCase{0xCC, 0x96, 0xFF, 0x0C},  // bit 7 must be 0
                                           ControlCase{0x4C, 0x95, 0xFF, 0x0C})); // no release

struct StepCase {
    std::uint8_t start;
    Bytes commands;
    Bytes answers;
};

class Ds2890Steps : public ::testing::TestWithParam<StepCase> {};

TEST_P(Ds2890Steps, StepsFollowEachOtherAndStopAtTheEnds)
{
    const auto& c = GetParam();
    simtest::TestMaster m;
    auto& pot = addPot(m, kRom, c.start);
    m.select(kRom);
    Bytes answers;
    for (auto cmd : c.commands) {
        m.writeByte(cmd);
        answers.push_back(m.readByte());
    }
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(pot.position(), c.answers.back());
    m.writeByte(0xF0); // not a step: the chip lets go of the bus
    EXPECT_EQ(m.readByte(), 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Sequences, Ds2890Steps,
                         ::testing::Values(StepCase{0x10, {0xC3, 0x99, 0x99}, {0x11, 0x10, 0x0F}},
                                           StepCase{0xFE, {0xC3, 0xC3, 0xC3}, {0xFF, 0xFF, 0xFF}},
                                           StepCase{0x01, {0x99, 0x99, 0xC3}, {0x00, 0x00, 0x01}}));

TEST(Ds2890, AlarmSearchFindsWipersAtZero)
{
    simtest::TestMaster m;
    addPot(m, kRom, 0);
    auto& second = addPot(m, kRom2, 1);
    EXPECT_EQ(m.search(true), std::vector<sim::Rom>{kRom});

    m.select(kRom2);
    m.writeByte(0x99);
    EXPECT_EQ(m.readByte(), 0x00);
    EXPECT_EQ(second.position(), 0x00);
    EXPECT_EQ(m.search(true).size(), 2u);
}

TEST(Ds2890, PositionOptionIsAWiperStep)
{
    for (double bad : {-1.0, 256.0, 2.5})
        EXPECT_THROW(sim::makeDs2890(kRom, simtest::MapOptions{{"position", bad}}), std::invalid_argument) << bad;
}

} // namespace
