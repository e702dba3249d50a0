#pragma once
// A record of what went over the link: packets sent, replies taken and pauses, in order. Tests
// install one to check an operation's exchange; benchmarks sum its pauses into the pacing
// floor (the time the protocol itself makes an operation wait).
//
// Whatever the adapter, the packets and replies are the gateway's, as the drivers asked and
// got them, and the pauses are those really waited: an adapter paced by its echoes leaves out
// the gateway's short pauses (and records the waits of its own detection); a blocking wait for
// a reply, as fast reads make it, is no pause.
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace wb {

struct LinkEvent {
    enum class Kind { Packet, Reply, Pause };
    Kind kind;
    std::vector<std::uint8_t> bytes; // Packet: the bytes sent; Reply: the bytes taken (empty: none)
    int ms = 0;                      // Pause
    bool operator==(const LinkEvent&) const = default;
};

using LinkTrace = std::vector<LinkEvent>;

// Starts recording into trace (nullptr stops).
void SetLinkTrace(LinkTrace* trace);

void TraceLinkPacket(const std::uint8_t* data, int length);
void TraceLinkReply(const std::uint8_t* data, int length);
// The same for a packet written out and a one-byte reply.
void TraceLinkPacket(std::initializer_list<std::uint8_t> bytes);
void TraceLinkReply(std::uint8_t reply);
void TraceLinkPause(int ms);

// Sum of the pauses in a trace, in milliseconds.
std::int64_t PacingFloorMs(const LinkTrace& trace);

} // namespace wb
