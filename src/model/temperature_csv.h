#pragma once
// The temperature chart's "Export CSV...": a series as comma-separated text that reads the
// same in every spreadsheet and under every locale.
//
//   time,celsius
//   2026-12-12T21:38:31+01:00,23.0625
//   2026-12-12T21:38:35+01:00,-0.5
//
// A header line, then one row per reading, oldest first, each line ended by CR LF (RFC 4180).
// The time is ISO 8601: the local date and time of the reading to the second, with the offset
// from UTC in force at that moment, always as +hh:mm or -hh:mm (+00:00 where the local time is
// UTC): a person reads their own clock, and the hour repeated when daylight saving ends is
// still told apart. The temperature is in degrees Celsius with a full stop for the decimal separator and
// at most four decimals, enough for the thermometers' finest step of 1/16 degree, without
// trailing zeros.
#include "model/temperature_series.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wb {

// The offset from UTC of local time at a moment.
using UtcOffsetAt = std::function<std::chrono::seconds(ReadingTime)>;
// The system's time zone (TZ, or the machine's own).
std::chrono::seconds LocalUtcOffset(ReadingTime time);

std::string IsoTimestamp(ReadingTime time, std::chrono::seconds utcOffset);
std::string CelsiusText(double celsius);

std::string TemperatureCsv(const TemperatureSeries& series, const UtcOffsetAt& offsetAt = LocalUtcOffset);

// The CSV written through a temporary file renamed over the target (ReplaceFile): nothing on
// success, the failure's text for an error box otherwise.
std::optional<std::string> SaveTemperatureCsv(std::string_view fileName, const TemperatureSeries& series,
                                              const UtcOffsetAt& offsetAt = LocalUtcOffset);

} // namespace wb
