#include "model/temperature_series.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using namespace std::chrono_literals;
using wb::AlarmLimits;
using wb::CelsiusRange;
using wb::ReadingTime;
using wb::TemperatureSeries;

const ReadingTime kStart = ReadingTime{} + 1'796'000'000s;

TEST(TemperatureSeries, KeepsTheNewestReadingsUpToItsCapAndForgetsAllOnClear)
{
    TemperatureSeries series(3);
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(series.Add(kStart + k * 4s, 20.0 + k));
    // What no thermometer gives is not kept, and does not push a reading out.
    EXPECT_FALSE(series.Add(kStart + 20s, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(series.Add(kStart + 24s, -std::numeric_limits<double>::infinity()));

    const std::vector<wb::TemperatureReading> kept(series.Readings().begin(), series.Readings().end());
    EXPECT_EQ(kept, (std::vector<wb::TemperatureReading>{{kStart + 8s, 22.0}, {kStart + 12s, 23.0}, {kStart + 16s, 24.0}}));

    series.SetAlarmLimits({30, 10});
    series.Clear();
    EXPECT_TRUE(series.Readings().empty());
    EXPECT_EQ(series.Limits(), AlarmLimits{});
    EXPECT_EQ(series.Capacity(), 3u);
}

TEST(TemperatureSeries, TheDefaultCapHoldsADayOfPollingEveryFourSeconds)
{
    TemperatureSeries series;
    EXPECT_EQ(series.Capacity(), 21600u);
    for (std::size_t k = 0; k < series.Capacity() + 10; ++k)
        series.Add(kStart + k * 4s, 21.5);
    EXPECT_EQ(series.Readings().size(), 21600u);
    EXPECT_EQ(series.Readings().front().time, kStart + 10 * 4s);
}

TEST(TemperatureSeries, AlarmLimitsAreTheSignedScratchpadBytesTwoAndThree)
{
    struct Case {
        std::vector<std::uint8_t> pad;
        AlarmLimits limits;
    };
    const Case cases[] = {
        {{0x50, 0x05, 0x4B, 0x46, 0x7F, 0xFF, 0x0C, 0x10}, {75, 70}}, // a DS18B20 at power-up
        {{0xAA, 0x00, 0x7D, 0xC9}, {125, -55}},                      // the measuring range's ends
        {{0x00, 0x00, 0x80, 0xFF}, {-128, -1}},
        {{0x00, 0x00, 0x00}, {}}, // too short to hold TL
    };
    for (std::size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(wb::ScratchpadAlarmLimits(cases[k].pad), cases[k].limits) << "case " << k;
}

TEST(TemperatureSeries, TheCelsiusAxisCoversReadingsAndLimitsWithAMarginInWholeDegrees)
{
    struct Case {
        const char* what;
        std::vector<double> readings;
        AlarmLimits limits;
        std::optional<CelsiusRange> range;
    };
    const Case cases[] = {
        {"nothing to show", {}, {}, std::nullopt},
        {"one reading: half a degree each side at least", {23.0625}, {}, CelsiusRange{22, 24}},
        {"a tenth of the span each side", {20.0, 25.5, 30.0}, {}, CelsiusRange{19, 31}},
        {"below zero", {-10.5, -10.25}, {}, CelsiusRange{-11, -9}},
        {"near limits beyond the readings", {22.0, 24.0}, {30, 15}, CelsiusRange{13, 32}},
        {"one limit only", {22.0, 24.0}, {std::nullopt, 15}, CelsiusRange{14, 25}},
        // The factory limits over a room: they would squash the readings flat.
        {"limits far from the readings stay off", {22.0, 24.0}, {75, 70}, CelsiusRange{21, 25}},
        {"a wide span reaches further", {0.0, 40.0}, {75, -30}, CelsiusRange{-41, 86}},
        {"limits without readings", {}, {125, -55}, CelsiusRange{-73, 143}},
    };
    for (const Case& c : cases) {
        TemperatureSeries series;
        for (std::size_t k = 0; k < c.readings.size(); ++k)
            series.Add(kStart + k * 4s, c.readings[k]);
        series.SetAlarmLimits(c.limits);
        EXPECT_EQ(wb::CelsiusAxisRange(series), c.range) << c.what;
    }
}

TEST(TemperatureSeries, TheTimeAxisSpansTheReadingsAndAMinuteAtLeast)
{
    TemperatureSeries series;
    EXPECT_EQ(wb::TimeAxisRange(series), std::nullopt);
    series.Add(kStart, 20.0);
    EXPECT_EQ(wb::TimeAxisRange(series), (wb::TimeRange{kStart, kStart + 60s}));
    series.Add(kStart + 10min, 21.0);
    EXPECT_EQ(wb::TimeAxisRange(series), (wb::TimeRange{kStart, kStart + 10min}));
    // The clock set back while polling: the earlier reading is still on the chart.
    series.Add(kStart - 1h, 22.0);
    EXPECT_EQ(wb::TimeAxisRange(series), (wb::TimeRange{kStart - 1h, kStart + 10min}));
}

} // namespace
