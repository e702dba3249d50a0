#include "ds2405.h"

namespace sim {

Task Ds2405::selected(Selection how)
{
    switch (how) {
    case Selection::MatchRom:
        outputOn_ = !outputOn_;
        trace(outputOn_ ? "output toggled on" : "output toggled off");
        break;
    case Selection::SearchRom:
    case Selection::AlarmSearch:
        break;
    default:
        co_return; // no function level: Skip ROM and Read ROM leave the bus released
    }
    // The pin only changes on the next Match ROM, which needs a reset first.
    for (;;)
        co_await sendBit(pinLevel());
}

std::unique_ptr<Device> makeDs2405(const Rom& rom, const DeviceOptions& options)
{
    bool on = false;
    if (auto output = options.text("output")) {
        if (*output == "on")
            on = true;
        else if (*output != "off")
            options.fail("output", "must be \"on\" or \"off\"");
    }
    return std::make_unique<Ds2405>(rom, on);
}

} // namespace sim
