#include "ds18s20.h"

#include <cmath>

namespace sim {

namespace {

constexpr std::uint8_t kCountPerC = 0x10;

} // namespace

Ds18s20::Ds18s20(const Rom& rom, const Settings& settings)
    : Thermometer(rom, settings, {static_cast<std::uint8_t>(settings.th), static_cast<std::uint8_t>(settings.tl)},
                  // +85 °C until the first conversion; COUNT_REMAIN 0Ch gives exactly 85 back.
                  {0xAA, 0x00, 0, 0, 0xFF, 0xFF, 0x0C, kCountPerC})
{
}

std::int64_t Ds18s20::conversionUs(std::uint8_t) const
{
    return 750'000;
}

void Ds18s20::storeResult(double celsius, std::uint8_t)
{
    // The reading in 1/16 °C, t16. A host computes T = (raw >> 1) - 0.25 + (16 - CR) / 16, so
    // with raw = t16 / 8 rounded (the nearest half degree) CR = 16 * (raw >> 1) + 12 - t16,
    // which stays within 1..16.
    const int t16 = static_cast<int>(std::floor(celsius * 16.0 + 0.5));
    const int raw = static_cast<int>(std::floor((t16 + 4) / 8.0));
    const int countRemain = 16 * (raw >> 1) + 12 - t16;
    pad_[0] = static_cast<std::uint8_t>(raw & 0xFF);
    pad_[1] = static_cast<std::uint8_t>((raw >> 8) & 0xFF); // all sign bits
    pad_[6] = static_cast<std::uint8_t>(countRemain);
}

bool Ds18s20::alarmCondition() const
{
    // Whole degrees (bits 8-1): at or below TL, or above TH.
    const auto raw = static_cast<std::int16_t>(pad_[0] | (pad_[1] << 8));
    const int whole = raw >> 1;
    return whole <= static_cast<std::int8_t>(pad_[3]) || whole > static_cast<std::int8_t>(pad_[2]);
}

std::unique_ptr<Device> makeDs18s20(const Rom& rom, const DeviceOptions& options)
{
    return std::make_unique<Ds18s20>(rom, Thermometer::readSettings(options));
}

} // namespace sim
