#include "model/temperature_series.h"

#include <algorithm>
#include <cmath>

namespace wb {

AlarmLimits ScratchpadAlarmLimits(std::span<const std::uint8_t> scratchpad)
{
    if (scratchpad.size() < 4)
        return {};
    return {static_cast<std::int8_t>(scratchpad[2]), static_cast<std::int8_t>(scratchpad[3])};
}

TemperatureSeries::TemperatureSeries(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

bool TemperatureSeries::Add(ReadingTime time, double celsius)
{
    if (!std::isfinite(celsius))
        return false;
    if (readings_.size() == capacity_)
        readings_.pop_front();
    readings_.push_back({time, celsius});
    return true;
}

void TemperatureSeries::Clear()
{
    readings_.clear();
    limits_ = {};
}

bool LimitNearReadings(const CelsiusRange& readings, int limit)
{
    // Near: within ten degrees, or within the readings' own span if that is wider.
    const double reach = std::max(kNearLimitCelsius, readings.high - readings.low);
    return limit >= readings.low - reach && limit <= readings.high + reach;
}

std::optional<CelsiusRange> CelsiusAxisRange(const TemperatureSeries& series)
{
    std::optional<CelsiusRange> span;
    const auto cover = [&span](double value) {
        if (!span)
            span = CelsiusRange{value, value};
        span->low = std::min(span->low, value);
        span->high = std::max(span->high, value);
    };
    for (const TemperatureReading& r : series.Readings())
        cover(r.celsius);
    const std::optional<CelsiusRange> readings = span;
    for (const auto& limit : {series.Limits().th, series.Limits().tl})
        if (limit && (!readings || LimitNearReadings(*readings, *limit)))
            cover(*limit);
    if (!span)
        return std::nullopt;
    const double margin = std::max(0.5, (span->high - span->low) / 10);
    return CelsiusRange{std::floor(span->low - margin), std::ceil(span->high + margin)};
}

std::optional<TimeRange> TimeAxisRange(const TemperatureSeries& series)
{
    const auto& readings = series.Readings();
    if (readings.empty())
        return std::nullopt;
    const auto [earliest, latest] = std::ranges::minmax(readings, {}, &TemperatureReading::time);
    return TimeRange{earliest.time, std::max(latest.time, earliest.time + kShortestTimeSpan)};
}

} // namespace wb
