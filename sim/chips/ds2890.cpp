#include "ds2890.h"

#include <cstdio>

namespace sim {

namespace {

constexpr std::uint8_t kFeatures = 0xF3; // linear, volatile, one pot, 256 positions, 100 kOhm
constexpr std::uint8_t kRelease = 0x96;  // the master's go-ahead after checking the echo

constexpr std::uint8_t kReadPosition = 0xF0;
constexpr std::uint8_t kWritePosition = 0x0F;
constexpr std::uint8_t kReadControl = 0xAA;
constexpr std::uint8_t kWriteControl = 0x55;
constexpr std::uint8_t kIncrement = 0xC3;
constexpr std::uint8_t kDecrement = 0x99;

// Wiper 0 (bits 1-0) with its complement in bits 3-2, charge pump (bit 6) off or on; the
// register takes nothing else.
bool validControl(std::uint8_t c)
{
    return c == 0x0C || c == 0x4C;
}

} // namespace

Task Ds2890::function(std::uint8_t command)
{
    switch (command) {
    case kReadPosition:
        co_await sendByte(control_);
        co_await sendByte(position_);
        for (;;)
            co_await sendByte(0x00);
    case kReadControl:
        co_await sendByte(kFeatures);
        co_await sendByte(control_);
        for (;;)
            co_await sendByte(0x00);
    case kWritePosition:
        co_await writePosition();
        co_return;
    case kWriteControl:
        co_await writeControl();
        co_return;
    case kIncrement:
    case kDecrement:
        co_await stepWiper(command);
        co_return;
    default:
        unknownCommand(command);
        co_return;
    }
}

Task Ds2890::writePosition()
{
    const std::uint8_t p = co_await recvByte();
    co_await sendByte(p);
    const std::uint8_t release = co_await recvByte();
    if (release != kRelease) {
        if (tracing()) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "write position: release byte %02Xh, not 96h: no change", release);
            trace(buf);
        }
        co_return;
    }
    position_ = p;
    co_await sendByte(0x00);
}

Task Ds2890::writeControl()
{
    const std::uint8_t c = co_await recvByte();
    co_await sendByte(c);
    const std::uint8_t release = co_await recvByte();
    if (release != kRelease) {
        if (tracing()) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "write control: release byte %02Xh, not 96h: no change", release);
            trace(buf);
        }
        co_return;
    }
    if (!validControl(c)) {
        if (tracing()) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "write control: invalid value %02Xh: no change", c);
            trace(buf);
        }
        co_return; // released: the master reads FFh instead of the 00h acknowledgement
    }
    control_ = c;
    co_await sendByte(0x00);
}

Task Ds2890::stepWiper(std::uint8_t command)
{
    // Steps may follow each other without a reset; the wiper stops at either end.
    while (command == kIncrement || command == kDecrement) {
        if (command == kIncrement && position_ < 0xFF)
            ++position_;
        else if (command == kDecrement && position_ > 0x00)
            --position_;
        co_await sendByte(position_);
        command = co_await recvByte();
    }
    if (tracing()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%02Xh after a wiper step: bus released until reset", command);
        trace(buf);
    }
}

std::unique_ptr<Device> makeDs2890(const Rom& rom, const DeviceOptions& options)
{
    std::uint8_t position = 0;
    if (auto p = options.number("position")) {
        if (!(*p >= 0 && *p <= 255) || *p != static_cast<double>(static_cast<int>(*p)))
            options.fail("position", "must be a whole number from 0 to 255");
        position = static_cast<std::uint8_t>(*p);
    }
    return std::make_unique<Ds2890>(rom, position);
}

} // namespace sim
