#include "link/passive_adapter.h"

#include "link/adapter_commands.h"
#include "link/echo_line.h"
#include "link/link_trace.h"
#include "link/passive_search.h"

#include <algorithm>
#include <vector>

namespace wb {

namespace {

constexpr std::uint32_t MsgAdapterConfigurationError = 8;
constexpr std::uint32_t MsgPassiveNoEcho = 321;
constexpr std::uint32_t MsgPassiveNeedsSpeeds = 322;

constexpr int ResetBaud = 9600;
constexpr int SlotBaud = 115200;
constexpr std::uint8_t ResetChar = 0xF0;
void EncodeByte(std::uint8_t value, StreamUnit& unit)
{
    for (int i = 0; i < 8; ++i)
        unit.chars[static_cast<std::size_t>(i)] = PassiveSlotChar((value >> i) & 1u);
    unit.length = unit.replies = 8;
}

std::uint8_t DecodeByte(const std::uint8_t* echoes)
{
    std::uint8_t value = 0;
    for (int i = 0; i < 8; ++i)
        if (echoes[i] & 1u)
            value = static_cast<std::uint8_t>(value | (1u << i));
    return value;
}

class PassiveAdapter final : public Adapter {
public:
    explicit PassiveAdapter(std::unique_ptr<Transport> transport) : line_(std::move(transport)) {}

    StartFailure Start() override
    {
        if (!line_.SetBaudRate(ResetBaud))
            return {MsgPassiveNeedsSpeeds, "the port cannot change its line speed"};
        std::uint8_t echo = 0;
        if (!line_.Put({ResetChar}))
            return {MsgAdapterConfigurationError, "the reset pulse could not be written"};
        if (!line_.Take(echo))
            return {MsgPassiveNoEcho, "no echo of the reset pulse"};
        if (!line_.SetBaudRate(SlotBaud))
            return {MsgPassiveNeedsSpeeds, "the port cannot change its line speed"};
        return {};
    }

    bool Send(const GatewayPacket& packet) override
    {
        TraceLinkPacket(packet.data.data(), std::clamp(packet.length, 0, static_cast<std::int32_t>(packet.data.size())));
        if (packet.length < 1)
            return false;
        const std::uint8_t v = packet.data[1];
        std::uint8_t read = 0;
        switch (packet.data[0]) {
        case 0x0A: // configure: nothing to set on a passive adapter
            return true;
        case 0x60:
            return Reset();
        case 0x61:
            return Byte(v, read) == Echo::Came;
        case 0x62: {
            const Echo echo = Byte(0xFF, read);
            if (echo == Echo::Came)
                replies_.push_back(read);
            return echo != Echo::WriteFailed;
        }
        case 0x63:
            return Slot(v & 1u, read) == Echo::Came;
        case 0x64: {
            const Echo echo = Slot(true, read);
            if (echo == Echo::Came)
                replies_.push_back(read ? 0xFF : ReplyBitZero);
            return echo != Echo::WriteFailed;
        }
        default:
            return false;
        }
    }

    void Receive(GatewayPacket& packet) override { DeliverReplies(replies_, packet); }

    RunEnd ReadRun(std::uint32_t count, const ReadEach& each) override
    {
        return Stream(
            line_, PassiveSlotWindow, count, [](std::uint32_t, StreamUnit& unit) { EncodeByte(0xFF, unit); },
            [&](std::uint32_t j, const std::uint8_t* echoes) {
                const std::uint8_t value = DecodeByte(echoes);
                TraceLinkPacket({0x62});
                TraceLinkReply(value);
                return each(j, value);
            });
    }

    RunEnd WriteRun(std::uint32_t count, const ByteAt& byteAt, const WriteEach& each) override
    {
        return Stream(
            line_, PassiveSlotWindow, count, [&](std::uint32_t j, StreamUnit& unit) { EncodeByte(byteAt(j), unit); },
            [&](std::uint32_t j, const std::uint8_t*) {
                TraceLinkPacket({0x61, byteAt(j)});
                return each(j);
            });
    }

    RunEnd SearchRun(const SearchPath& path, const SearchEach& each) override
    {
        return PassiveSearch(line_, path, each, [this] {
            return Send(CmdReset()) && Send(CmdWriteByte(0xF0)) ? RunEnd::Done : RunEnd::SendFailed;
        });
    }

    bool KeepsPause(int ms) const override { return ms >= ChipWorkPauseMs; }

private:
    enum class Echo { Came, Missing, WriteFailed };

    bool Reset()
    {
        std::uint8_t echo = 0;
        // The speed changes only once every echo is in, so no slot is sent at the wrong rate.
        return line_.SetBaudRate(ResetBaud) && line_.Put({ResetChar}) && line_.Take(echo) &&
               line_.SetBaudRate(SlotBaud);
    }

    Echo Byte(std::uint8_t value, std::uint8_t& read)
    {
        StreamUnit unit;
        EncodeByte(value, unit);
        if (!line_.Put(unit.chars.data(), unit.length))
            return Echo::WriteFailed;
        std::array<std::uint8_t, 8> echoes{};
        for (auto& e : echoes)
            if (!line_.Take(e))
                return Echo::Missing;
        read = DecodeByte(echoes.data());
        return Echo::Came;
    }

    Echo Slot(bool bit, std::uint8_t& level)
    {
        if (!line_.Put({PassiveSlotChar(bit)}))
            return Echo::WriteFailed;
        std::uint8_t echo = 0;
        if (!line_.Take(echo))
            return Echo::Missing;
        level = echo & 1u;
        return Echo::Came;
    }

    EchoLine line_;
    std::vector<std::uint8_t> replies_;
};

} // namespace

std::unique_ptr<Adapter> MakePassiveAdapter(std::unique_ptr<Transport> transport)
{
    return std::make_unique<PassiveAdapter>(std::move(transport));
}

} // namespace wb
