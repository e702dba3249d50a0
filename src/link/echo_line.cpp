#include "link/echo_line.h"

#include "link/adapter.h"
#include "link/link_trace.h"

#include <deque>

namespace wb {

bool EchoLine::Put(std::initializer_list<std::uint8_t> chars)
{
    return Put(chars.begin(), static_cast<int>(chars.size()));
}

bool EchoLine::Put(const std::uint8_t* chars, int length)
{
    bool ok = true;
    if (out_.empty()) {
        ok = length == 0 || transport_->Write(chars, length, ReplyTimeoutMs);
    } else {
        out_.insert(out_.end(), chars, chars + length);
        ok = transport_->Write(out_.data(), static_cast<int>(out_.size()), ReplyTimeoutMs);
        out_.clear();
    }
    return ok;
}

bool EchoLine::Take(std::uint8_t& reply)
{
    if (head_ == in_.size()) {
        in_.clear();
        head_ = 0;
        int waiting = transport_->BytesWaiting();
        if (waiting == 0) {
            if (!transport_->WaitForBytes(ReplyTimeoutMs))
                return false;
            waiting = transport_->BytesWaiting();
        }
        in_.resize(static_cast<std::size_t>(waiting));
        in_.resize(static_cast<std::size_t>(transport_->Read(in_.data(), waiting)));
        if (in_.empty())
            return false;
    }
    reply = in_[head_++];
    return true;
}

void EchoLine::DiscardInput()
{
    in_.clear();
    head_ = 0;
    transport_->DiscardInput();
}

bool EchoLine::SetBaudRate(int baud)
{
    return Put(nullptr, 0) && transport_->SetBaudRate(baud);
}

RunEnd Stream(EchoLine& line, int window, std::uint32_t count,
              const std::function<void(std::uint32_t, StreamUnit&)>& encode,
              const std::function<bool(std::uint32_t, const std::uint8_t*)>& done)
{
    struct InFlight {
        int length;
        int replies;
    };
    std::deque<InFlight> inFlight;
    int unanswered = 0;
    std::uint32_t sent = 0;
    std::uint32_t finished = 0;
    bool stopping = false;
    StreamUnit next;
    bool haveNext = false;
    std::vector<std::uint8_t> out;
    std::array<std::uint8_t, 8> replies{};
    while (finished < sent || (!stopping && sent < count)) {
        out.clear();
        while (!stopping && sent < count) {
            if (!haveNext) {
                next = StreamUnit{};
                encode(sent, next);
                haveNext = true;
            }
            if (unanswered > 0 && unanswered + next.length > window)
                break;
            out.insert(out.end(), next.chars.begin(), next.chars.begin() + next.length);
            unanswered += next.length;
            inFlight.push_back({next.length, next.replies});
            haveNext = false;
            ++sent;
        }
        if (!line.Put(out.data(), static_cast<int>(out.size())))
            return RunEnd::SendFailed;
        const InFlight unit = inFlight.front();
        for (int i = 0; i < unit.replies; ++i)
            if (!line.Take(replies[static_cast<std::size_t>(i)]))
                return RunEnd::NoReply;
        inFlight.pop_front();
        unanswered -= unit.length;
        if (!stopping && !done(finished, replies.data()))
            stopping = true;
        ++finished;
    }
    return stopping ? RunEnd::Stopped : RunEnd::Done;
}

void DeliverReplies(std::vector<std::uint8_t>& replies, GatewayPacket& packet)
{
    packet.length = 0;
    for (std::uint8_t r : replies)
        if (packet.length < static_cast<std::int32_t>(packet.data.size()))
            packet.data[static_cast<std::size_t>(packet.length++)] = r;
    replies.clear();
    TraceLinkReply(packet.data.data(), packet.length);
}

} // namespace wb
