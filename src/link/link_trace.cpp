#include "link/link_trace.h"

namespace wb {

namespace {

LinkTrace* activeTrace = nullptr;

} // namespace

void SetLinkTrace(LinkTrace* trace)
{
    activeTrace = trace;
}

void TraceLinkPacket(const std::uint8_t* data, int length)
{
    if (activeTrace)
        activeTrace->push_back({LinkEvent::Kind::Packet, std::vector<std::uint8_t>(data, data + length), 0});
}

void TraceLinkReply(const std::uint8_t* data, int length)
{
    if (activeTrace)
        activeTrace->push_back({LinkEvent::Kind::Reply, std::vector<std::uint8_t>(data, data + length), 0});
}

void TraceLinkPacket(std::initializer_list<std::uint8_t> bytes)
{
    TraceLinkPacket(bytes.begin(), static_cast<int>(bytes.size()));
}

void TraceLinkReply(std::uint8_t reply)
{
    TraceLinkReply(&reply, 1);
}

void TraceLinkPause(int ms)
{
    if (!activeTrace)
        return;
    // Consecutive 1 ms polls are kept one by one: a test counts them.
    activeTrace->push_back({LinkEvent::Kind::Pause, {}, ms});
}

std::int64_t PacingFloorMs(const LinkTrace& trace)
{
    std::int64_t total = 0;
    for (const auto& e : trace)
        if (e.kind == LinkEvent::Kind::Pause)
            total += e.ms;
    return total;
}

} // namespace wb
