#pragma once
// The temperatures a polled thermometer gave, oldest first, with the chip's alarm limits: what
// the temperature chart draws and its CSV export writes. The series keeps a bounded number of
// readings (a full one drops its oldest for each new one), so polling left running for days
// cannot use up memory. Also here: the ranges the chart's axes need to show all of it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

namespace wb {

using ReadingTime = std::chrono::system_clock::time_point;

struct TemperatureReading {
    ReadingTime time;
    double celsius;
    friend bool operator==(const TemperatureReading&, const TemperatureReading&) = default;
};

// TH and TL, the alarm limits of a thermometer in whole degrees Celsius; nothing where the
// chip has none (or they are not known yet).
struct AlarmLimits {
    std::optional<int> th;
    std::optional<int> tl;
    friend bool operator==(const AlarmLimits&, const AlarmLimits&) = default;
};

// The limits in a thermometer's scratchpad image (DS18S20, DS18B20, DS1822 alike): TH at byte
// 2 and TL at byte 3, two's complement. Nothing for an image shorter than 4 bytes.
AlarmLimits ScratchpadAlarmLimits(std::span<const std::uint8_t> scratchpad);

// A day of polling at one reading every 4 seconds: the 2-second timer plus the 2-second
// conversion wait of a tick make that the fastest pace polling goes at.
inline constexpr std::size_t kTemperatureReadingCap = 24 * 60 * 60 / 4;

class TemperatureSeries {
public:
    explicit TemperatureSeries(std::size_t capacity = kTemperatureReadingCap);

    // Appends a reading, dropping the oldest from a full series first. A value that is not a
    // finite number (no thermometer gives one) is not kept: false then.
    bool Add(ReadingTime time, double celsius);
    void SetAlarmLimits(const AlarmLimits& limits) { limits_ = limits; }
    // Forgets the readings and the limits: a new chip starts a new series.
    void Clear();

    const std::deque<TemperatureReading>& Readings() const { return readings_; }
    const AlarmLimits& Limits() const { return limits_; }
    std::size_t Capacity() const { return capacity_; }

private:
    std::size_t capacity_;
    std::deque<TemperatureReading> readings_;
    AlarmLimits limits_;
};

struct CelsiusRange {
    double low;
    double high;
    friend bool operator==(const CelsiusRange&, const CelsiusRange&) = default;
};

// The temperature axis: every reading and every limit near them, with a margin of a tenth of
// their span (half a degree at least) on each side, widened to whole degrees so the ticks read
// plainly. A limit far from the readings (a factory TH of 75 °C over a room at 22 °C) would
// squash them into a flat line: it stays off the axis, and the chart names it instead. Without
// readings the limits are all there is to show. Nothing when the series has neither.
std::optional<CelsiusRange> CelsiusAxisRange(const TemperatureSeries& series);

// How far a limit may lie from the readings and still widen the axis.
inline constexpr double kNearLimitCelsius = 10.0;
bool LimitNearReadings(const CelsiusRange& readings, int limit);

struct TimeRange {
    ReadingTime first;
    ReadingTime last;
    friend bool operator==(const TimeRange&, const TimeRange&) = default;
};

// The time axis: from the earliest reading to the latest, a minute at least, so the first few
// readings of a polling run fill the chart from the left instead of spreading over all of it.
// Nothing for a series without readings.
inline constexpr std::chrono::seconds kShortestTimeSpan{60};
std::optional<TimeRange> TimeAxisRange(const TemperatureSeries& series);

} // namespace wb
