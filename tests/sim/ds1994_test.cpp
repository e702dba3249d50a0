// DS1994/DS1427 through gateway packets: the counters against the bus clock, register writes
// through scratchpad and copy, alarms and the alarm search, write protection, saved state.
#include "test_master.h"

#include "chips/chips.h"
#include "map_options.h"

#include <stdexcept>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int64_t kSecondUs = 1'000'000;

std::uint8_t lo(unsigned v) { return static_cast<std::uint8_t>(v & 0xFF); }
std::uint8_t hi(unsigned v) { return static_cast<std::uint8_t>(v >> 8); }

// A 1/256 s count as the chip stores it: five bytes, fraction first.
Bytes count40(std::uint64_t ticks)
{
    Bytes b;
    for (int i = 0; i < 5; ++i)
        b.push_back(static_cast<std::uint8_t>(ticks >> (8 * i)));
    return b;
}
Bytes seconds40(std::uint64_t s) { return count40(s * 256); }

class Button {
public:
    Button(simtest::TestMaster& m, std::uint8_t serial, const simtest::MapOptions& options = {},
           std::uint8_t family = 0x04)
        : m_(m), rom(sim::makeRom(family, {serial, 0x02, 0x03, 0x04, 0x05, 0x06})),
          device(m.add(sim::makeDs1994(rom, options)))
    {
    }

    // Write scratchpad, read back the E/S the chip reports, copy with it.
    void write(unsigned address, const Bytes& data)
    {
        m_.select(rom);
        m_.writeBytes({0x0F, lo(address), hi(address)});
        m_.writeBytes(data);
        copy(address, es());
    }
    std::uint8_t es()
    {
        m_.select(rom);
        m_.writeByte(0xAA);
        return m_.readBytes(3)[2];
    }
    void copy(unsigned address, std::uint8_t es)
    {
        m_.select(rom);
        m_.writeBytes({0x55, lo(address), hi(address), es});
        ASSERT_EQ(m_.readByte(), 0x00) << "copy refused";
    }
    Bytes read(unsigned address, std::size_t n)
    {
        m_.select(rom);
        m_.writeBytes({0xF0, lo(address), hi(address)});
        return m_.readBytes(n);
    }
    Bytes rtc() { return read(0x0202, 5); }
    Bytes interval() { return read(0x0207, 5); }
    std::uint8_t status() { return read(0x0200, 1)[0]; }
    std::uint8_t control() { return read(0x0201, 1)[0]; }

private:
    simtest::TestMaster& m_;

public:
    sim::Rom rom;
    sim::Device& device;
};

class Ds1994Family : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(Ds1994Family, ClockCountsIn256thsOfASecondWhileTheOscillatorRuns)
{
    simtest::TestMaster m;
    Button b(m, 1, {{"clock", 100.0}}, GetParam());
    EXPECT_EQ(b.device.typeName(), GetParam() == 0x84 ? "DS1427" : "DS1994");
    EXPECT_EQ(b.rtc(), seconds40(100));
    EXPECT_EQ(b.control(), 0x10);

    m.clock.advanceMs(1500);
    EXPECT_EQ(b.rtc(), count40(101 * 256 + 128));
    m.clock.advanceUs(3907); // one more 1/256 s
    EXPECT_EQ(b.rtc(), count40(101 * 256 + 129));

    b.write(0x0201, {0x00}); // oscillator off: both counters stop
    const Bytes interval = b.interval();
    m.clock.advanceMs(10'000);
    EXPECT_EQ(b.rtc(), count40(101 * 256 + 129));
    EXPECT_EQ(b.interval(), interval);

    b.write(0x0201, {0x10});
    m.clock.advanceMs(1000);
    EXPECT_EQ(b.rtc(), count40(102 * 256 + 129));
}

INSTANTIATE_TEST_SUITE_P(Families, Ds1994Family, ::testing::Values(std::uint8_t{0x04}, std::uint8_t{0x84}),
                         [](const auto& p) { return p.param == 0x84 ? std::string("DS1427") : std::string("DS1994"); });

TEST(Ds1994, ClockStartsFromTheBusClockUnlessGiven)
{
    simtest::TestMaster m;
    m.clock.setUs(1'700'000'000 * kSecondUs + kSecondUs / 2);
    Button b(m, 1);
    EXPECT_EQ(b.rtc(), count40(1'700'000'000ull * 256 + 128));
}

TEST(Ds1994, ClockTakesACopiedValueAndCountsOnFromIt)
{
    simtest::TestMaster m;
    m.clock.setUs(5000 * kSecondUs);
    Button b(m, 1);
    const Bytes set = {0x40, 0x10, 0x20, 0x30, 0x40};
    b.write(0x0202, set);
    EXPECT_EQ(b.rtc(), set);
    m.clock.advanceMs(2000);
    EXPECT_EQ(b.rtc(), (Bytes{0x40, 0x12, 0x20, 0x30, 0x40}));
}

struct IntervalCase {
    const char* name;
    std::uint8_t control;
    bool runs;
};

class Ds1994Interval : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(Ds1994Interval, RunsWithTheOscillatorInAutoModeOrWhenStarted)
{
    const IntervalCase c = GetParam();
    simtest::TestMaster m;
    Button b(m, 1, {{"clock", 0.0}});
    Bytes page = {c.control};
    page.resize(11, 0x00); // control, then RTC and interval timer cleared
    b.write(0x0201, page);
    EXPECT_EQ(b.control(), c.control);
    m.clock.advanceMs(2000);
    EXPECT_EQ(b.interval(), c.runs ? seconds40(2) : seconds40(0));
}

INSTANTIATE_TEST_SUITE_P(Controls, Ds1994Interval,
                         ::testing::Values(IntervalCase{"manual_started", 0x10, true},
                                           IntervalCase{"manual_stopped", 0x50, false},
                                           IntervalCase{"auto_ignores_stop", 0x70, true},
                                           IntervalCase{"auto_without_oscillator", 0x60, false},
                                           IntervalCase{"oscillator_off", 0x00, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Two buttons reach the same clock alarm; only the one whose RTE\ is 0 joins the alarm search,
// and reading a status byte acknowledges the flags it showed.
TEST(Ds1994, AlarmFlagDrivesTheAlarmSearchUntilTheStatusIsRead)
{
    simtest::TestMaster m;
    Button enabled(m, 1, {{"clock", 1000.0}});
    Button disabled(m, 2, {{"clock", 1000.0}});
    for (auto [button, status] : {std::pair{&enabled, std::uint8_t{0x30}}, std::pair{&disabled, std::uint8_t{0x38}}}) {
        button->write(0x0200, {status});
        button->write(0x0210, seconds40(1002));
    }

    m.clock.advanceMs(1000);
    EXPECT_TRUE(m.search(true).empty());
    EXPECT_EQ(enabled.status(), 0x30);

    m.clock.advanceMs(1000);
    EXPECT_EQ(m.search(true), std::vector<sim::Rom>{enabled.rom});
    EXPECT_EQ(enabled.read(0x0201, 31)[0], 0x10) << "a read that skips the status leaves the flag";
    EXPECT_EQ(m.search(true), std::vector<sim::Rom>{enabled.rom});
    EXPECT_EQ(enabled.status(), 0x31);
    EXPECT_EQ(enabled.status(), 0x30);
    EXPECT_TRUE(m.search(true).empty());

    EXPECT_EQ(disabled.status(), 0x39) << "the flag is set whether or not it is enabled";
    EXPECT_EQ(disabled.status(), 0x38);
    EXPECT_EQ(m.search().size(), 2u);
}

TEST(Ds1994, WriteProtectionNeedsThreeControlCopiesAndThenRefusesWrites)
{
    simtest::TestMaster m;
    Button b(m, 1, {{"clock", 500.0}});
    m.select(b.rom);
    m.writeBytes({0x0F, 0x01, 0x02, 0x11}); // WPR with the oscillator running
    b.copy(0x0201, 0x01);
    EXPECT_EQ(b.control(), 0x10);
    b.copy(0x0201, 0x81); // AA stays set from the first copy
    EXPECT_EQ(b.control(), 0x10);
    b.copy(0x0201, 0x81);
    EXPECT_EQ(b.control(), 0x11);

    b.write(0x0202, seconds40(7));
    b.write(0x0210, seconds40(9));
    m.clock.advanceMs(1000);
    EXPECT_EQ(b.rtc(), seconds40(501)) << "refused, still counting";
    EXPECT_EQ(b.read(0x0210, 5), seconds40(0));

    for (int i = 0; i < 3; ++i)
        b.write(0x0201, {0x02}); // WPI, oscillator off
    EXPECT_EQ(b.control(), 0x11) << "no further protect bits, the oscillator cannot be stopped";

    b.write(0x0207, seconds40(3)); // the interval timer is not protected
    EXPECT_EQ(b.interval(), seconds40(3));
}

TEST(Ds1994, WriteProtectionCountsOnlyCopiesInARow)
{
    simtest::TestMaster m;
    Button b(m, 1);
    b.write(0x0201, {0x14});
    b.write(0x0201, {0x14});
    b.write(0x0000, {0xAB}); // another copy breaks the row
    b.write(0x0201, {0x14});
    EXPECT_EQ(b.control(), 0x10);
    b.write(0x0201, {0x14});
    b.write(0x0201, {0x14});
    EXPECT_EQ(b.control(), 0x14);
}

TEST(Ds1994, ReadMemoryRunsThroughTheRegisterPageThenReleasesTheBus)
{
    simtest::TestMaster m;
    std::string image(1024, '0');
    image.replace(1022, 2, "EE");
    Button b(m, 1, {{"memory", image}, {"clock", 1.0}, {"control", std::string("00")}});
    EXPECT_EQ(b.read(0x01FF, 8), (Bytes{0xEE, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(b.read(0x021E, 4), (Bytes{0x00, 0x00, 0xFF, 0xFF}));
}

TEST(Ds1994, OptionsWithWrongValuesFailNamingTheField)
{
    struct Bad {
        const char* field;
        simtest::MapOptions options;
    };
    const Bad cases[] = {
        {"memory", {{"memory", std::string(2 * 128, '0')}}},
        {"control", {{"control", std::string("1010")}}},
        {"clock", {{"clock", -1.0}}},
        {"clock", {{"clock", 4294967296.0}}},
    };
    for (const auto& c : cases) {
        try {
            sim::makeDs1994(sim::makeRom(0x04, {1, 2, 3, 4, 5, 6}), c.options);
            ADD_FAILURE() << c.field << " accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.field, 0), 0u) << e.what();
        }
    }
}

// The state saved in one run carries the memory, the registers and the counters into the next,
// where the clock has gone on meanwhile and an alarm reached while off is pending.
TEST(Ds1994, SavedStateContinuesTheCountersInTheNextRun)
{
    sim::NvState saved;
    {
        simtest::TestMaster m;
        m.clock.setUs(1000 * kSecondUs);
        Button b(m, 1, {{"clock", 5000.0}});
        b.write(0x0100, {0x5A, 0xA5});
        b.write(0x0200, {0x30});
        b.write(0x0207, seconds40(0));
        b.write(0x0210, seconds40(5000 + 10 + 100));
        m.clock.advanceMs(10'000);
        saved = b.device.saveNv();
    }
    simtest::TestMaster m;
    m.clock.setUs((1000 + 10 + 3600) * kSecondUs);
    Button b(m, 1);
    b.device.loadNv(saved);
    EXPECT_EQ(b.read(0x0100, 2), (Bytes{0x5A, 0xA5}));
    EXPECT_EQ(b.rtc(), seconds40(5000 + 10 + 3600));
    EXPECT_EQ(b.interval(), seconds40(10 + 3600));
    EXPECT_EQ(m.search(true), std::vector<sim::Rom>{b.rom});
    EXPECT_EQ(b.status(), 0x31);
}

} // namespace
