#include "link/ds2480b_adapter.h"

#include "link/adapter_commands.h"
#include "link/clock.h"
#include "link/echo_line.h"
#include "link/link_trace.h"

#include <algorithm>
#include <array>
#include <vector>

namespace wb {

namespace {

constexpr std::uint32_t MsgAdapterConfigurationError = 8;
constexpr std::uint32_t MsgDs2480bNotDetected = 320;

constexpr std::uint8_t ToDataMode = 0xE1;
constexpr std::uint8_t ToCommandMode = 0xE3;
// The reset command at standard speed: the one that calibrates the chip after power-up.
constexpr std::uint8_t CalibrationReset = 0xC1;
// Commands at flexible speed (speed bits 3-2 = 01): standard-speed time slots shaped by the
// slew rate, write-1 low time and sample offset set below, which long lines need.
constexpr std::uint8_t ResetCommand = 0xC5;      // the reply's bits 1-0 tell presence
constexpr std::uint8_t BitCommand = 0x85;        // single bit; bit 4 the value written
constexpr std::uint8_t BitValue = 0x10;
constexpr std::uint8_t AcceleratorOn = 0xB5;
constexpr std::uint8_t AcceleratorOff = 0xA5;
// Configuration commands: 0, the parameter code in bits 6-4, the value code in bits 3-1, 1. The
// chip echoes a write with bit 0 cleared. As DS9097U hosts set them: pull-down slew rate
// 1.37 V/us, write-1 low time 10 us, data sample offset 8 us.
constexpr std::array<std::uint8_t, 3> FlexibleTiming{0x17, 0x45, 0x5B};
// Parameter 7 is the RS232 rate, value codes 0 (9600) to 3 (115200); reading it gives the
// value code in bits 3-1 of the reply.
constexpr std::uint8_t ReadBaudParameter = 0x0F;
constexpr std::uint8_t SetBaud115200 = 0x77;
constexpr int BaudCode115200 = 3;

constexpr int PowerUpBaud = 9600;
constexpr int FastBaud = 115200;
// The chip works on one character and holds one more.
constexpr int CharacterWindow = 2;

// A wait the adapter itself needs (a character crossing at a slow rate before the rate
// changes); recorded, since it is really waited.
void Hold(int ms)
{
    TraceLinkPause(ms);
    CurrentClock().Pause(ms);
}

class Ds2480bAdapter final : public Adapter {
public:
    explicit Ds2480bAdapter(std::unique_ptr<Transport> transport) : line_(std::move(transport)) {}

    // A line served over the network may change its speed a little after it said so: each
    // attempt waits longer before it counts on a new speed.
    StartFailure Start() override
    {
        speedsChangeable_ = line_.SetBaudRate(PowerUpBaud);
        bool answered = false;
        for (int settleMs : {3, 10, 30}) {
            if (!MasterReset(settleMs))
                return {MsgAdapterConfigurationError, "the DS2480B's reset could not be written"};
            if (!Answers(0) || !SetFlexibleTiming())
                continue;
            answered = true;
            if (!speedsChangeable_ || MoveToFastBaud(settleMs))
                return {};
        }
        if (answered && line_.SetBaudRate(PowerUpBaud) && MasterReset(30) && Answers(0) && SetFlexibleTiming())
            return {}; // it answers, but only at 9600 baud
        return {MsgDs2480bNotDetected, answered ? "the DS2480B stopped answering when its speed was changed"
                                                : "no DS2480B answered at 9600 baud"};
    }

    bool Send(const GatewayPacket& packet) override
    {
        TraceLinkPacket(packet.data.data(), std::clamp(packet.length, 0, static_cast<std::int32_t>(packet.data.size())));
        if (packet.length < 1)
            return false;
        const std::uint8_t v = packet.data[1];
        std::uint8_t reply = 0;
        switch (packet.data[0]) {
        case 0x0A: // configure: the detection did it
            return true;
        case 0x60:
            Enter(Mode::Command);
            return Exchange({ResetCommand}, reply) == Echo::Came;
        case 0x61:
            Enter(Mode::Data);
            return (v == ToCommandMode ? Exchange({v, v}, reply) : Exchange({v}, reply)) == Echo::Came;
        case 0x62: {
            Enter(Mode::Data);
            const Echo echo = Exchange({0xFF}, reply);
            return Queued(echo, reply);
        }
        case 0x63:
            Enter(Mode::Command);
            return Exchange({BitByte(v & 1u)}, reply) == Echo::Came;
        case 0x64: {
            Enter(Mode::Command);
            const Echo echo = Exchange({BitByte(true)}, reply);
            return Queued(echo, reply, true);
        }
        default:
            return false;
        }
    }

    void Receive(GatewayPacket& packet) override { DeliverReplies(replies_, packet); }

    RunEnd ReadRun(std::uint32_t count, const ReadEach& each) override
    {
        Enter(Mode::Data);
        return Stream(
            line_, CharacterWindow, count,
            [](std::uint32_t, StreamUnit& unit) {
                unit.chars[0] = 0xFF;
                unit.length = unit.replies = 1;
            },
            [&](std::uint32_t j, const std::uint8_t* reply) {
                TraceLinkPacket({0x62});
                TraceLinkReply(reply[0]);
                return each(j, reply[0]);
            });
    }

    RunEnd WriteRun(std::uint32_t count, const ByteAt& byteAt, const WriteEach& each) override
    {
        Enter(Mode::Data);
        return Stream(
            line_, CharacterWindow, count,
            [&](std::uint32_t j, StreamUnit& unit) {
                const std::uint8_t v = byteAt(j);
                unit.chars = {v, v};
                unit.length = v == ToCommandMode ? 2 : 1;
                unit.replies = 1;
            },
            [&](std::uint32_t j, const std::uint8_t*) {
                TraceLinkPacket({0x61, byteAt(j)});
                return each(j);
            });
    }

    // The accelerator takes the preferred direction of every bit (the bit 1 of each pair of a
    // request character) and answers, per bit, the direction it took and whether the devices
    // disagreed there (or none answered: then it takes 1 from there on).
    RunEnd SearchRun(const SearchPath& path, const SearchEach& each) override
    {
        std::array<std::uint8_t, 16> request{};
        std::array<bool, 64> preferred{};
        for (int j = 0; j < 64; ++j) {
            preferred[static_cast<std::size_t>(j)] = path.choice(j) & 1u;
            if (preferred[static_cast<std::size_t>(j)])
                request[static_cast<std::size_t>(j / 4)] |= static_cast<std::uint8_t>(1u << (2 * (j % 4) + 1));
        }
        Enter(Mode::Command);
        line_.Queue({AcceleratorOn});
        Enter(Mode::Data);
        std::array<std::uint8_t, 16> response{};
        const RunEnd end = Stream(
            line_, CharacterWindow, 16,
            [&](std::uint32_t k, StreamUnit& unit) {
                unit.chars[0] = request[k];
                unit.length = unit.replies = 1;
            },
            [&](std::uint32_t k, const std::uint8_t* reply) {
                response[k] = reply[0];
                return true;
            });
        Enter(Mode::Command);
        line_.Queue({AcceleratorOff});
        if (end != RunEnd::Done)
            return end;

        auto discrepancy = [&](int j) { return (response[static_cast<std::size_t>(j / 4)] >> (2 * (j % 4))) & 1u; };
        auto taken = [&](int j) { return (response[static_cast<std::size_t>(j / 4)] >> (2 * (j % 4) + 1)) & 1u; };
        // Where no device answered: a 1 taken against a preferred 0 can only be that, and so is
        // a run of ones with the flag set up to the last bit, which no two valid codes give.
        int silentFrom = 64;
        for (int j = 0; j < 64 && silentFrom == 64; ++j)
            if (discrepancy(j) && taken(j) && !preferred[static_cast<std::size_t>(j)])
                silentFrom = j;
        int tail = 64;
        while (tail > 0 && discrepancy(tail - 1) && taken(tail - 1))
            --tail;
        if (tail < 64)
            silentFrom = std::min(silentFrom, tail);

        for (int j = 0; j < 64; ++j) {
            SearchBit bit{j, true, true, 0};
            if (j < silentFrom) {
                bit.id = !discrepancy(j) && taken(j);
                bit.complement = !discrepancy(j) && !taken(j);
                bit.direction = discrepancy(j) ? path.choice(j) : static_cast<std::uint8_t>(taken(j));
            }
            for (bool read : {bit.id, bit.complement}) {
                TraceLinkPacket({0x64});
                TraceLinkReply(read ? 0xFF : ReplyBitZero);
            }
            if (j >= silentFrom) {
                each(bit);
                return RunEnd::Stopped;
            }
            TraceLinkPacket({0x63, bit.direction});
            if (!each(bit))
                return RunEnd::Stopped;
        }
        return RunEnd::Done;
    }

    bool KeepsPause(int ms) const override { return ms >= ChipWorkPauseMs; }

private:
    enum class Mode { Command, Data };
    enum class Echo { Came, Missing, WriteFailed };

    static std::uint8_t BitByte(bool value) { return value ? BitCommand | BitValue : BitCommand; }

    void Enter(Mode mode)
    {
        if (mode_ != mode)
            line_.Queue({mode == Mode::Data ? ToDataMode : ToCommandMode});
        mode_ = mode;
    }

    Echo Exchange(std::initializer_list<std::uint8_t> chars, std::uint8_t& reply)
    {
        if (!line_.Put(chars))
            return Echo::WriteFailed;
        return line_.Take(reply) ? Echo::Came : Echo::Missing;
    }

    // A read-type packet: its reply, as the gateway gives it, waits for Receive.
    bool Queued(Echo echo, std::uint8_t reply, bool bit = false)
    {
        if (echo == Echo::Came)
            replies_.push_back(bit ? ((reply & 1u) ? 0xFF : ReplyBitZero) : reply);
        return echo != Echo::WriteFailed;
    }

    // Reads the RS232 rate parameter and sends one write-1 slot: a DS2480B answers both, the
    // rate's value code in bits 3-1 of the first reply, and the slot's command with the bit
    // read in bits 1-0.
    bool Answers(int baudCode)
    {
        std::uint8_t rate = 0;
        std::uint8_t slot = 0;
        return line_.Put({ReadBaudParameter, BitByte(true)}) && line_.Take(rate) && line_.Take(slot) &&
               rate == static_cast<std::uint8_t>(baudCode << 1) && (slot & 0xFC) == (BitByte(true) & 0xFC);
    }

    bool SetFlexibleTiming()
    {
        if (!line_.Put(FlexibleTiming.data(), static_cast<int>(FlexibleTiming.size())))
            return false;
        for (std::uint8_t parameter : FlexibleTiming) {
            std::uint8_t echo = 0;
            if (!line_.Take(echo) || echo != (parameter & 0xFE))
                return false;
        }
        return true;
    }

    // Back to the power-up state whatever an earlier session left the chip in (a NUL at half
    // its rate keeps the line low where the chip expects the stop bit), where the line's speed
    // can change, then the reset command that calibrates its timing; that has no reply, unless
    // the chip was not reset after all.
    bool MasterReset(int settleMs)
    {
        if (speedsChangeable_) {
            if (!line_.SetBaudRate(PowerUpBaud / 2) || !line_.Put({0x00}))
                return false;
            Hold(settleMs + 2);
            line_.SetBaudRate(PowerUpBaud);
            Hold(settleMs);
        }
        line_.DiscardInput();
        // Without a master reset an earlier session may have left the chip in data mode.
        if (!speedsChangeable_)
            line_.Queue({ToCommandMode});
        if (!line_.Put({CalibrationReset}))
            return false;
        Hold(settleMs + 2);
        line_.DiscardInput();
        mode_ = Mode::Command;
        return true;
    }

    // The chip answers the new rate at that rate already, so its reply is dropped and the rate
    // is checked at the new speed.
    bool MoveToFastBaud(int settleMs)
    {
        if (!line_.Put({SetBaud115200}))
            return false;
        Hold(settleMs); // the character crosses at 9600 before the host's rate changes
        if (!line_.SetBaudRate(FastBaud))
            return false;
        Hold(settleMs);
        line_.DiscardInput();
        return Answers(BaudCode115200);
    }

    EchoLine line_;
    Mode mode_ = Mode::Command;
    bool speedsChangeable_ = false;
    std::vector<std::uint8_t> replies_;
};

} // namespace

std::unique_ptr<Adapter> MakeDs2480bAdapter(std::unique_ptr<Transport> transport)
{
    return std::make_unique<Ds2480bAdapter>(std::move(transport));
}

} // namespace wb
