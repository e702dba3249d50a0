// DS2415 / DS2417 clocks: the seconds counter runs with the bus clock while the oscillator
// runs, a Write Clock loads its time at the next reset, and the battery-backed count carries
// over between runs.
#include "test_master.h"

#include "chips/ds2415.h"
#include "map_options.h"

#include <optional>
#include <stdexcept>

namespace {

const sim::Rom kDs2415 = sim::makeRom(0x24, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
const sim::Rom kDs2417 = sim::makeRom(0x27, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06});

constexpr std::int64_t kS = 1'000'000;

sim::Ds2415& addClock(simtest::TestMaster& m, const sim::Rom& rom, std::optional<double> seconds,
                      const char* control = "0C")
{
    simtest::MapOptions options{{"control", std::string(control)}};
    if (seconds)
        options = simtest::MapOptions{{"control", std::string(control)}, {"seconds", *seconds}};
    return static_cast<sim::Ds2415&>(m.add(sim::makeDs2415(rom, options)));
}

struct ClockRead {
    std::uint8_t control;
    std::uint32_t seconds;
};

ClockRead readClock(simtest::TestMaster& m, const sim::Rom& rom)
{
    m.select(rom);
    m.writeByte(0x66);
    const auto b = m.readBytes(5);
    return {b[0], std::uint32_t{b[1]} | std::uint32_t{b[2]} << 8 | std::uint32_t{b[3]} << 16 |
                      std::uint32_t{b[4]} << 24};
}

// Write Clock with the control byte and as many time bytes as given, then the reset.
void writeClock(simtest::TestMaster& m, const sim::Rom& rom, std::uint8_t control,
                std::vector<std::uint8_t> time = {})
{
    m.select(rom);
    m.writeBytes({0x99, control});
    m.writeBytes(time);
    m.reset();
}

struct CountCase {
    const char* name;
    sim::Rom rom;
    const char* type;
    std::int64_t busStartUs;
    std::optional<double> seconds;
    std::uint32_t first;
    std::uint32_t tenSecondsLater;
};

class ClockCounting : public ::testing::TestWithParam<CountCase> {};

TEST_P(ClockCounting, CounterRunsWithTheBusClock)
{
    const auto& c = GetParam();
    simtest::TestMaster m;
    m.clock.setUs(c.busStartUs);
    auto& chip = addClock(m, c.rom, c.seconds);
    EXPECT_EQ(chip.typeName(), c.type);
    const ClockRead r = readClock(m, c.rom);
    EXPECT_EQ(r.control, 0x0C);
    EXPECT_EQ(r.seconds, c.first);
    m.clock.advanceMs(10'000);
    EXPECT_EQ(readClock(m, c.rom).seconds, c.tenSecondsLater);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, ClockCounting,
    ::testing::Values(
        CountCase{"bus_seconds_from_zero", kDs2415, "DS2415", 0, std::nullopt, 0, 10},
        CountCase{"bus_seconds_wall_time", kDs2417, "DS2417", 1'700'000'000 * kS + 500'000, std::nullopt,
                  1'700'000'000, 1'700'000'010},
        CountCase{"configured_start_on_wall_time", kDs2415, "DS2415", 1'700'000'000 * kS, 1000.0, 1000, 1010},
        CountCase{"wraps_at_32_bits", kDs2417, "DS2417", 0, 4294967294.0, 0xFFFFFFFE, 8}),
    [](const auto& p) { return std::string(p.param.name); });

struct OscCase {
    std::uint8_t written;
    std::uint8_t readBack;
    bool runs;
};

class ClockOscillator : public ::testing::TestWithParam<OscCase> {};

TEST_P(ClockOscillator, ControlByteStartsAndStopsTheCount)
{
    const auto& c = GetParam();
    simtest::TestMaster m;
    addClock(m, kDs2417, 500.0);
    EXPECT_EQ(readClock(m, kDs2417).seconds, 500u);
    m.clock.advanceMs(2'000);
    writeClock(m, kDs2417, c.written); // no time bytes: the control byte alone
    EXPECT_EQ(readClock(m, kDs2417).control, c.readBack);
    m.clock.advanceMs(5'000);
    EXPECT_EQ(readClock(m, kDs2417).seconds, c.runs ? 507u : 502u);

    // Restarted, the counter goes on from where it stood.
    writeClock(m, kDs2417, 0x0C);
    m.clock.advanceMs(3'000);
    EXPECT_EQ(readClock(m, kDs2417).seconds, c.runs ? 510u : 505u);
}

INSTANTIATE_TEST_SUITE_P(Bits, ClockOscillator,
                         ::testing::Values(OscCase{0x00, 0x00, false},
                                           OscCase{0x08, 0x0C, true},   // bit 3 decides
                                           OscCase{0x04, 0x00, false},
                                           OscCase{0xF7, 0xF0, false},  // flags kept, bits 1-0 read 0
                                           OscCase{0xAB, 0xAC, true}));

TEST(ClockChip, WrittenTimeIsLoadedAtTheNextReset)
{
    simtest::TestMaster m;
    int nvSaves = 0;
    m.bus.setNvListener([&] { ++nvSaves; });
    auto& chip = addClock(m, kDs2415, 100.0);
    m.select(kDs2415);
    m.writeBytes({0x99, 0x8C, 0x78, 0x56, 0x34, 0x12});
    EXPECT_EQ(chip.control(), 0x8C); // at once
    m.clock.advanceMs(2'000);
    EXPECT_EQ(chip.seconds(), 102u); // the old count until the reset
    const int savesBeforeReset = nvSaves;
    EXPECT_GE(savesBeforeReset, 1);
    m.reset();
    EXPECT_EQ(chip.seconds(), 0x12345678u);
    EXPECT_GT(nvSaves, savesBeforeReset);
    m.clock.advanceMs(3'000);
    EXPECT_EQ(readClock(m, kDs2415).seconds, 0x1234567Bu);
}

TEST(ClockChip, ShortWriteChangesOnlyTheControlByte)
{
    simtest::TestMaster m;
    addClock(m, kDs2415, 100.0);
    writeClock(m, kDs2415, 0x00, {0x11, 0x22, 0x33});
    const ClockRead r = readClock(m, kDs2415);
    EXPECT_EQ(r.control, 0x00);
    EXPECT_EQ(r.seconds, 100u);
}

TEST(ClockChip, FurtherReadsRepeatTheSnapshot)
{
    simtest::TestMaster m;
    addClock(m, kDs2415, 0x01020304);
    m.select(kDs2415);
    m.writeByte(0x66);
    const std::vector<std::uint8_t> snapshot{0x0C, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(m.readBytes(5), snapshot);
    m.clock.advanceMs(5'000);
    EXPECT_EQ(m.readBytes(5), snapshot);
    EXPECT_EQ(m.readBytes(5), snapshot);
}

struct NvCase {
    const char* name;
    const char* control;
    std::int64_t nextBusStartUs; // the bus clock of the next run
    std::uint32_t atLoad;
    std::uint32_t fourSecondsLater;
};

class ClockNv : public ::testing::TestWithParam<NvCase> {};

TEST_P(ClockNv, CountCarriesOverToTheNextRun)
{
    const auto& c = GetParam();
    sim::NvState saved;
    {
        simtest::TestMaster m;
        m.clock.setUs(1000 * kS);
        auto& chip = addClock(m, kDs2417, 100.0, c.control);
        EXPECT_EQ(readClock(m, kDs2417).seconds, 100u);
        m.clock.advanceMs(20'000);
        saved = chip.saveNv();
    }
    simtest::TestMaster m;
    m.clock.setUs(c.nextBusStartUs);
    auto& chip = addClock(m, kDs2417, 7.0); // the saved state wins over the configured start
    chip.loadNv(saved);
    const ClockRead r = readClock(m, kDs2417);
    EXPECT_EQ(r.control, static_cast<std::uint8_t>(std::stoi(c.control, nullptr, 16)));
    EXPECT_EQ(r.seconds, c.atLoad);
    m.clock.advanceMs(4'000);
    EXPECT_EQ(readClock(m, kDs2417).seconds, c.fourSecondsLater);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ClockNv,
    ::testing::Values(NvCase{"ran_on_battery_30s", "AC", 1050 * kS, 150, 154},
                      NvCase{"fresh_manual_clock", "0C", 0, 120, 124},
                      NvCase{"stopped", "70", 1050 * kS, 100, 100}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ClockChip, OptionsAreChecked)
{
    for (double bad : {-1.0, 4294967296.0, 1.5})
        EXPECT_THROW(sim::makeDs2415(kDs2415, simtest::MapOptions{{"seconds", bad}}), std::invalid_argument) << bad;
    EXPECT_THROW(sim::makeDs2415(kDs2415, simtest::MapOptions{{"control", std::string("0C 0C")}}),
                 std::invalid_argument);
}

} // namespace
