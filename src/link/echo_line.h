#pragma once
// The line of an adapter that answers character by character (the DS2480B, the passive
// adapter): characters out, reply characters back in order, and the streaming of many units
// with a bounded number of characters unanswered, so the wire stays busy without the adapter
// being sent more than it can hold.
#include "link/exchange.h"
#include "link/transport.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace wb {

class EchoLine {
public:
    explicit EchoLine(std::unique_ptr<Transport> transport) : transport_(std::move(transport)) {}

    // Characters that have no reply of their own (a mode switch): they leave with the next Put.
    void Queue(std::initializer_list<std::uint8_t> chars) { out_.insert(out_.end(), chars); }
    // Writes what was queued and these characters; false when the write failed.
    bool Put(std::initializer_list<std::uint8_t> chars);
    bool Put(const std::uint8_t* chars, int length);
    // The next reply character, waiting at most ReplyTimeoutMs; false when none came.
    bool Take(std::uint8_t& reply);
    // Forgets what was received and not taken.
    void DiscardInput();
    // A new line speed, once the queued characters have left; false when the line cannot.
    bool SetBaudRate(int baud);

private:
    std::unique_ptr<Transport> transport_;
    std::vector<std::uint8_t> out_;
    std::vector<std::uint8_t> in_;
    std::size_t head_ = 0;
};

// A unit of a stream: the characters of one bus action and how many reply characters it has.
struct StreamUnit {
    std::array<std::uint8_t, 8> chars{};
    int length = 0;
    int replies = 0;
};

// Streams `count` units: unit j as encode(j, unit) makes it. Units go out while at most
// `window` characters are unanswered (one unit at least), and done(j, replies) is called as
// unit j's replies are in. When done returns false nothing more is sent, the replies of the
// units already on the wire are taken, and the run ends Stopped.
RunEnd Stream(EchoLine& line, int window, std::uint32_t count,
              const std::function<void(std::uint32_t, StreamUnit&)>& encode,
              const std::function<bool(std::uint32_t, const std::uint8_t*)>& done);

// Hands the replies an echo adapter has gathered for the read-type packets since the last
// Receive over as the gateway's reply packet (as many as it holds), traces it, and forgets them.
void DeliverReplies(std::vector<std::uint8_t>& replies, GatewayPacket& packet);

} // namespace wb
