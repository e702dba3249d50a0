#include "temperature_curve.h"

#include <cmath>
#include <numbers>
#include <string>

namespace sim {

namespace {

double field(const DeviceOptions& o, std::string_view name)
{
    const auto v = o.number(name);
    if (!v)
        o.fail(name, "missing");
    if (!std::isfinite(*v))
        o.fail(name, "must be a finite number");
    return *v;
}

} // namespace

TemperatureCurve TemperatureCurve::fromOptions(const DeviceOptions& options, double minCelsius, double maxCelsius,
                                               double fallback)
{
    const std::string range = "must be from " + std::to_string(static_cast<int>(minCelsius)) + " to " +
                              std::to_string(static_cast<int>(maxCelsius)) + " (degrees C)";
    auto inRange = [&](double t) { return t >= minCelsius && t <= maxCelsius; };

    const DeviceOptions* curve = options.object("temperature");
    if (!curve) {
        const auto t = options.number("temperature");
        if (!t)
            return constant(fallback);
        if (!inRange(*t))
            options.fail("temperature", range);
        return constant(*t);
    }
    const DeviceOptions* ramp = curve->object("ramp");
    const DeviceOptions* wave = curve->object("wave");
    if (ramp && wave)
        curve->fail("ramp", "give either a ramp or a wave, not both");
    if (!ramp && !wave)
        options.fail("temperature", "must be a number, {\"ramp\": {...}} or {\"wave\": {...}}");
    if (ramp) {
        const double from = field(*ramp, "from");
        const double to = field(*ramp, "to");
        const double seconds = field(*ramp, "seconds");
        if (!inRange(from))
            ramp->fail("from", range);
        if (!inRange(to))
            ramp->fail("to", range);
        if (!(seconds > 0))
            ramp->fail("seconds", "must be more than 0");
        return TemperatureCurve::ramp(from, to, seconds);
    }
    const double mean = field(*wave, "mean");
    const double amplitude = field(*wave, "amplitude");
    const double period = field(*wave, "period");
    if (!(amplitude >= 0))
        wave->fail("amplitude", "must be 0 or more");
    if (!inRange(mean - amplitude) || !inRange(mean + amplitude))
        wave->fail("mean", "the wave (mean plus or minus amplitude) " + range);
    if (!(period > 0))
        wave->fail("period", "must be more than 0 (seconds)");
    return TemperatureCurve::wave(mean, amplitude, period);
}

double TemperatureCurve::at(std::int64_t nowUs) const
{
    const double t = startUs_ ? static_cast<double>(nowUs - *startUs_) / 1e6 : 0.0;
    switch (kind_) {
    case Kind::Ramp:
        return t >= seconds_ ? b_ : a_ + (b_ - a_) * t / seconds_;
    case Kind::Wave:
        return a_ + b_ * std::sin(2 * std::numbers::pi * t / seconds_);
    case Kind::Constant:
        break;
    }
    return a_;
}

double TemperatureCurve::sample(std::int64_t nowUs)
{
    if (!startUs_)
        startUs_ = nowUs;
    return at(nowUs);
}

} // namespace sim
