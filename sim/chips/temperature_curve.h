#pragma once
// What a simulated thermometer measures over time: a constant, a ramp from one temperature to
// another over some seconds (then holding the last), or a sine wave around a mean. A curve
// starts at the first conversion the chip is told to make, so a host polling the chip sees
// it move from its starting value.
//
// Config: "temperature": 21.5
//         "temperature": {"ramp": {"from": 20, "to": 30, "seconds": 600}}
//         "temperature": {"wave": {"mean": 22.5, "amplitude": 3, "period": 120}}
#include "../device_options.h"

#include <cstdint>
#include <optional>

namespace sim {

class TemperatureCurve {
public:
    enum class Kind { Constant, Ramp, Wave };

    static TemperatureCurve constant(double celsius) { return {Kind::Constant, celsius, celsius, 1.0}; }
    static TemperatureCurve ramp(double from, double to, double seconds) { return {Kind::Ramp, from, to, seconds}; }
    static TemperatureCurve wave(double mean, double amplitude, double period) { return {Kind::Wave, mean, amplitude, period}; }

    // The "temperature" option (absent: `fallback`); refuses malformed values through fail().
    static TemperatureCurve fromOptions(const DeviceOptions& options, double minCelsius, double maxCelsius,
                                        double fallback);

    Kind kind() const { return kind_; }
    // The temperature at a moment, the curve starting at the first call to sample().
    double at(std::int64_t nowUs) const;
    double sample(std::int64_t nowUs);

private:
    TemperatureCurve(Kind kind, double a, double b, double seconds) : kind_(kind), a_(a), b_(b), seconds_(seconds) {}

    Kind kind_;
    double a_;        // constant, ramp start, wave mean
    double b_;        // ramp end, wave amplitude
    double seconds_;  // ramp duration, wave period
    std::optional<std::int64_t> startUs_;
};

} // namespace sim
