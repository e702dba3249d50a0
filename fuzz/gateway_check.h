#pragma once
// The simulator's adapter front ends against any host byte stream, over the demo bus.
//
// Gateway: the front end's packet count matches a packet parser of our own; the replies the
// host takes are never more than the read packets carried out (exactly as many once drained,
// unless the port vanished, which drops what was waiting), in order; every reply to a read-bit
// packet is 0Fh or FFh.
// Passive adapter: one echo per byte written before the port vanished; a reset byte echoes
// itself or, with presence, its upper three bits; a write-0 slot echoes itself; a read slot
// echoes itself or, with a device holding the line, its upper five bits.
//
// Input: byte 0 picks the front end (bit 0: passive), a trace sink (bit 1) and faults (bit 2:
// the next four bytes set them; no stray bytes, which would be replies nobody asked for).
// Then chunks, each a header byte: bits 0-4 the number of bytes to write; bit 5, the clock
// advances by the square of the next byte times 16 us; bit 6, the host reads as many replies
// as the next byte says (FFh: the gateway's takeAll); bit 7, the passive adapter's line speed
// changes to the one the next byte picks. Then the chunk's bytes. At the end the host reads
// everything left.
// Shared by fuzz/gateway_fuzz.cpp and the regression test, which replays saved inputs.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "fuzz/check_text.h"

#include "bus.h"
#include "clock.h"
#include "config.h"
#include "gateway.h"
#include "passive.h"

namespace wbfuzz {

class InputReader {
public:
    explicit InputReader(std::span<const std::uint8_t> input) : input_(input) {}
    bool empty() const { return at_ >= input_.size(); }
    std::uint8_t byte() { return empty() ? 0 : input_[at_++]; }
    std::span<const std::uint8_t> bytes(std::size_t n)
    {
        const std::size_t take = std::min(n, input_.size() - at_);
        const auto part = input_.subspan(at_, take);
        at_ += take;
        return part;
    }

private:
    std::span<const std::uint8_t> input_;
    std::size_t at_ = 0;
};

// The gateway's packets as the host sees them: what each one is and which ones get replies.
class GatewayModel {
public:
    explicit GatewayModel(const sim::FaultPlan& faults) : faults_(faults) {}

    void write(std::span<const std::uint8_t> bytes)
    {
        for (std::uint8_t b : bytes) {
            if (vanished_)
                return;
            if (have_ == 0) {
                need_ = Length(b);
                if (need_ == 0)
                    continue;
                command_ = b;
            }
            if (++have_ < need_)
                continue;
            have_ = 0;
            ++packets_;
            if (command_ == sim::gateway::ReadByte || command_ == sim::gateway::ReadBit) {
                ++reads_;
                if (faults_.dropReplyAt <= 0 || reads_ != static_cast<std::uint64_t>(faults_.dropReplyAt))
                    replyIsBit_.push_back(command_ == sim::gateway::ReadBit);
            }
            if (faults_.vanishAfter > 0 && packets_ == static_cast<std::uint64_t>(faults_.vanishAfter))
                vanished_ = true;
        }
    }

    std::uint64_t packets() const { return packets_; }
    bool vanished() const { return vanished_; }
    const std::vector<bool>& replyIsBit() const { return replyIsBit_; }

private:
    static int Length(std::uint8_t command)
    {
        switch (command) {
        case sim::gateway::Configure: return 3;
        case sim::gateway::WriteByte:
        case sim::gateway::WriteBit: return 2;
        case sim::gateway::Reset:
        case sim::gateway::ReadByte:
        case sim::gateway::ReadBit: return 1;
        default: return 0;
        }
    }

    sim::FaultPlan faults_;
    int have_ = 0;
    int need_ = 0;
    std::uint8_t command_ = 0;
    std::uint64_t packets_ = 0;
    std::uint64_t reads_ = 0;
    std::vector<bool> replyIsBit_;
    bool vanished_ = false;
};

inline sim::FaultPlan ReadFaults(InputReader& in)
{
    sim::FaultPlan plan;
    plan.dropReplyAt = in.byte() % 32;
    plan.corruptCrcAt = in.byte() % 32;
    plan.vanishAfter = in.byte() % 128;
    const std::uint8_t empty = in.byte();
    plan.emptyBusAfter = empty < 0x80 ? -1 : empty % 64;
    return plan;
}

inline std::string CheckGateway(InputReader& in, sim::Bus& bus, sim::ManualClock& clock,
                                const sim::FaultPlan& faults, bool tracing)
{
    sim::GatewayFrontEnd gateway(bus);
    gateway.setFaults(faults);
    std::uint64_t traced = 0;
    if (tracing)
        gateway.setTrace([&traced](std::string_view) { ++traced; });
    GatewayModel model(faults);
    std::vector<std::uint8_t> got;

    const auto take = [&](std::size_t limit) -> std::string {
        const std::size_t before = got.size();
        if (limit == 0xFF) {
            const auto all = gateway.takeAll();
            got.insert(got.end(), all.begin(), all.end());
        } else {
            std::array<std::uint8_t, 256> buffer{};
            const std::size_t waiting = gateway.pending();
            const std::size_t n = gateway.read(std::span(buffer).first(limit));
            if (n != std::min(limit, waiting))
                return "read() took " + std::to_string(n) + " of " + std::to_string(waiting) +
                       " waiting replies with room for " + std::to_string(limit);
            got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
        }
        const auto& expected = model.replyIsBit();
        if (got.size() > expected.size())
            return std::to_string(got.size()) + " replies after " + std::to_string(expected.size()) +
                   " answerable read packets";
        for (std::size_t k = before; k < got.size(); ++k)
            if (expected[k] && got[k] != sim::gateway::BitZero && got[k] != sim::gateway::BitOne)
                return "reply " + std::to_string(k) + " to a read-bit packet is " + Hex2(got[k]) + "h";
        return {};
    };

    while (!in.empty()) {
        const std::uint8_t header = in.byte();
        if (header & 0x20) {
            const std::int64_t step = in.byte();
            clock.advanceUs(step * step * 16);
        }
        if (header & 0x40)
            if (auto failure = take(in.byte()); !failure.empty())
                return failure;
        if (header & 0x80)
            in.byte(); // the passive adapter's line speed: nothing to the gateway
        const auto chunk = in.bytes(header & 0x1F);
        gateway.write(chunk);
        model.write(chunk);
        if (gateway.packets() != model.packets())
            return "the gateway carried out " + std::to_string(gateway.packets()) + " packets, the host sent " +
                   std::to_string(model.packets());
        if (gateway.vanished() != model.vanished())
            return "the port vanished after the wrong packet";
    }
    if (auto failure = take(0xFF); !failure.empty())
        return failure;
    if (!model.vanished() && got.size() != model.replyIsBit().size())
        return std::to_string(got.size()) + " replies to " + std::to_string(model.replyIsBit().size()) +
               " answerable read packets";
    return {};
}

inline constexpr std::array<int, 5> kPassiveSpeeds{sim::PassiveFrontEnd::UnknownBaud, 9600, 115200, 4800, 19200};

inline std::string CheckPassive(InputReader& in, sim::Bus& bus, sim::ManualClock& clock,
                                const sim::FaultPlan& faults, bool tracing)
{
    sim::PassiveFrontEnd passive(bus);
    passive.setFaults(faults);
    std::uint64_t traced = 0;
    if (tracing)
        passive.setTrace([&traced](std::string_view) { ++traced; });

    struct Written {
        std::uint8_t byte;
        bool reset;
    };
    std::vector<Written> written;
    std::uint64_t resets = 0;
    std::vector<std::uint8_t> got;
    int baud = sim::PassiveFrontEnd::UnknownBaud;

    const auto take = [&](std::size_t limit) -> std::string {
        std::vector<std::uint8_t> buffer(limit);
        const std::size_t waiting = passive.pending();
        const std::size_t n = passive.read(buffer);
        if (n != std::min(limit, waiting))
            return "read() took " + std::to_string(n) + " of " + std::to_string(waiting) +
                   " waiting echoes with room for " + std::to_string(limit);
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t index = got.size();
            if (index >= written.size())
                return "an echo for byte " + std::to_string(index) + " of " + std::to_string(written.size()) +
                       " written";
            const std::uint8_t w = written[index].byte;
            const std::uint8_t echo = buffer[k];
            got.push_back(echo);
            const bool fits = written[index].reset ? echo == w || echo == (w & 0xE0)
                              : (w & 1) == 0       ? echo == w
                                                   : echo == w || echo == (w & 0xF8);
            if (!fits)
                return std::string(written[index].reset ? "reset" : "slot") + " byte " + Hex2(w) +
                       "h echoed as " + Hex2(echo) + "h";
        }
        return {};
    };

    while (!in.empty()) {
        const std::uint8_t header = in.byte();
        if (header & 0x20) {
            const std::int64_t step = in.byte();
            clock.advanceUs(step * step * 16);
        }
        if (header & 0x40)
            if (auto failure = take(in.byte()); !failure.empty())
                return failure;
        if (header & 0x80)
            baud = kPassiveSpeeds[in.byte() % kPassiveSpeeds.size()];
        const auto chunk = in.bytes(header & 0x1F);
        passive.write(chunk, baud);
        for (std::uint8_t b : chunk) {
            if (faults.vanishAfter > 0 && written.size() >= static_cast<std::size_t>(faults.vanishAfter))
                break;
            const bool reset = baud == sim::PassiveFrontEnd::UnknownBaud ? b == 0xF0 : baud <= 9600;
            written.push_back({b, reset});
            resets += reset;
        }
        if (passive.resets() != resets)
            return "the adapter saw " + std::to_string(passive.resets()) + " reset pulses, the host sent " +
                   std::to_string(resets);
    }
    if (auto failure = take(passive.pending()); !failure.empty())
        return failure;
    if (got.size() != written.size())
        return std::to_string(got.size()) + " echoes for " + std::to_string(written.size()) + " bytes written";
    return {};
}

// Empty when every invariant holds; otherwise the first one broken. `demoBus` is the config
// the bus is loaded from, fresh for every input.
inline std::string CheckFrontEnd(std::span<const std::uint8_t> input, const std::filesystem::path& demoBus)
{
    InputReader in(input);
    const std::uint8_t mode = in.byte();
    const sim::FaultPlan faults = (mode & 4) ? ReadFaults(in) : sim::FaultPlan{};

    // A clock somewhere in 2024, so the clock chips count from a plausible date.
    sim::ManualClock clock(1'717'000'000'000'000);
    sim::Bus bus(clock);
    sim::LoadedBus loaded = sim::loadBusConfig(demoBus);
    for (auto& device : loaded.devices)
        bus.attach(std::move(device));
    std::uint64_t traced = 0;
    if (mode & 2)
        bus.setTrace([&traced](std::string_view) { ++traced; });

    return (mode & 1) ? CheckPassive(in, bus, clock, faults, mode & 2)
                      : CheckGateway(in, bus, clock, faults, mode & 2);
}

} // namespace wbfuzz
