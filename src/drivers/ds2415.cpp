#include "drivers/ds2415.h"

#include "link/clock.h"
#include "model/chipfunctions.h"
#include "model/ui_hooks.h"

#include <cstdint>

namespace wb {

namespace {

constexpr std::uint32_t kClockBytes = 5; // control, then the counter low byte first

// The bar is set after each byte to the share done before it: 0 to 80, never 100.
void Progress(std::uint32_t j)
{
    ProgressPosition(static_cast<int>(j * 100 / kClockBytes));
}

} // namespace

OpResult Ds2415WriteClock()
{
    const auto& clock = Area(1)->bytes;
    DriverOp op(true);
    if (!op.AddressSelectedRom() || !op.Command(0x99, 1))
        return op.result;
    for (std::uint32_t j = 0; j < kClockBytes; ++j) {
        if (!op.Write(clock[j]))
            return op.result;
        Progress(j);
    }
    return op.Finish();
}

OpResult Ds2415ReadClock()
{
    auto& clock = Area(1)->bytes;
    DriverOp op(true);
    if (!op.AddressSelectedRom() || !op.Command(0x66, 10))
        return op.result;
    for (std::uint32_t j = 0; j < kClockBytes; ++j) {
        if (!op.Read(clock[j]))
            return op.result;
        Progress(j);
        Pause(1);
    }
    return op.Finish();
}

} // namespace wb
