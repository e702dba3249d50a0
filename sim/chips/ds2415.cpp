#include "ds2415.h"

#include <cmath>
#include <cstdio>

namespace sim {

namespace {

constexpr std::uint8_t kReadClock = 0x66;
constexpr std::uint8_t kWriteClock = 0x99;

constexpr std::int64_t kUsPerSecond = 1'000'000;
constexpr std::int64_t kWrapUs = (std::int64_t{1} << 32) * kUsPerSecond; // the counter is 32 bits

// Bits 3-2 both follow bit 3 of a written byte; bits 1-0 always read 0.
std::uint8_t normalControl(std::uint8_t written)
{
    return static_cast<std::uint8_t>((written & 0xF0) | ((written & 0x08) ? 0x0C : 0x00));
}

std::vector<std::uint8_t> le64(std::int64_t v)
{
    std::vector<std::uint8_t> out(8);
    for (std::size_t i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
    return out;
}

std::optional<std::int64_t> fromLe64(const NvState& state, const char* name)
{
    auto it = state.find(name);
    if (it == state.end() || it->second.size() != 8)
        return {};
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8; ++i)
        v |= std::uint64_t{it->second[i]} << (8 * i);
    return static_cast<std::int64_t>(v);
}

std::int64_t wrapped(std::int64_t us)
{
    us %= kWrapUs;
    return us < 0 ? us + kWrapUs : us;
}

} // namespace

Ds2415::Ds2415(const Rom& rom, std::uint8_t control, std::optional<std::uint32_t> startSeconds)
    : Device(rom), control_(normalControl(control)), startSeconds_(startSeconds)
{
}

std::string_view Ds2415::typeName() const
{
    return family() == 0x27 ? "DS2417" : "DS2415";
}

Ds2415::Counter Ds2415::counterNow() const
{
    const std::int64_t now = nowUs();
    if (unsettled_)
        return {wrapped(startSeconds_ ? std::int64_t{*startSeconds_} * kUsPerSecond : now), now};
    Counter c = counter_;
    if (running())
        c.us = wrapped(c.us + (now - c.atUs));
    c.atUs = now;
    return c;
}

std::uint32_t Ds2415::seconds() const
{
    return static_cast<std::uint32_t>(counterNow().us / kUsPerSecond);
}

void Ds2415::settle()
{
    if (!unsettled_)
        return;
    counter_ = counterNow();
    unsettled_ = false;
}

void Ds2415::setControl(std::uint8_t written)
{
    settle();
    counter_ = counterNow(); // what has run so far counts, whatever the oscillator does next
    control_ = normalControl(written);
    nvChanged();
}

void Ds2415::onReset()
{
    settle();
    if (!timeWritten_)
        return;
    timeWritten_ = false;
    const std::uint32_t s = std::uint32_t{writtenTime_[0]} | std::uint32_t{writtenTime_[1]} << 8 |
                            std::uint32_t{writtenTime_[2]} << 16 | std::uint32_t{writtenTime_[3]} << 24;
    counter_ = {std::int64_t{s} * kUsPerSecond, nowUs()};
    if (tracing()) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "clock loaded with %08Xh", static_cast<unsigned>(s));
        trace(buf);
    }
    nvChanged();
}

Task Ds2415::function(std::uint8_t command)
{
    switch (command) {
    case kReadClock:
        co_await readClock();
        co_return;
    case kWriteClock:
        co_await writeClock();
        co_return;
    default:
        unknownCommand(command);
        co_return;
    }
}

Task Ds2415::readClock()
{
    // The counter is double-buffered: the master reads the value of the moment it asked.
    const std::uint32_t s = seconds();
    const std::array<std::uint8_t, 5> snapshot{control_, static_cast<std::uint8_t>(s),
                                               static_cast<std::uint8_t>(s >> 8),
                                               static_cast<std::uint8_t>(s >> 16),
                                               static_cast<std::uint8_t>(s >> 24)};
    for (;;)
        for (auto b : snapshot)
            co_await sendByte(b);
}

Task Ds2415::writeClock()
{
    setControl(co_await recvByte());
    // Kept in the chip, not in this frame: the reset that ends the command loads them.
    for (auto& b : writtenTime_)
        b = co_await recvByte();
    timeWritten_ = true;
}

NvState Ds2415::saveNv() const
{
    const Counter c = counterNow();
    return {{"control", {control_}}, {"counter_us", le64(c.us)}, {"at_us", le64(c.atUs)}};
}

void Ds2415::loadNv(const NvState& state)
{
    auto control = state.find("control");
    const auto us = fromLe64(state, "counter_us");
    const auto at = fromLe64(state, "at_us");
    if (control == state.end() || control->second.size() != 1 || !us || !at) {
        trace("saved clock state incomplete: ignored");
        return;
    }
    control_ = normalControl(control->second[0]);
    // The battery kept the clock running while the simulator was not. A bus clock behind the
    // saved moment (a fresh manual clock) continues from the saved count.
    const std::int64_t now = nowUs();
    counter_ = {wrapped(*us), *at <= now ? *at : now};
    unsettled_ = false;
}

std::unique_ptr<Device> makeDs2415(const Rom& rom, const DeviceOptions& options)
{
    std::optional<std::uint32_t> seconds;
    if (auto s = options.number("seconds")) {
        if (!(*s >= 0 && *s <= 4294967295.0) || std::floor(*s) != *s)
            options.fail("seconds", "must be a whole number from 0 to 4294967295");
        seconds = static_cast<std::uint32_t>(*s);
    }
    std::uint8_t control = 0x0C; // oscillator running
    if (auto c = options.bytes("control")) {
        if (c->size() != 1)
            options.fail("control", "must be one byte");
        control = (*c)[0];
    }
    return std::make_unique<Ds2415>(rom, control, seconds);
}

} // namespace sim
