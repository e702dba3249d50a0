#include "gateway.h"

#include <cstdio>
#include <string>

namespace sim {

namespace {

// Bytes in a packet that starts with this command byte; 0 for a byte that starts none.
int packetLength(std::uint8_t command)
{
    switch (command) {
    case gateway::Configure: return 3;
    case gateway::Reset: return 1;
    case gateway::WriteByte: return 2;
    case gateway::ReadByte: return 1;
    case gateway::WriteBit: return 2;
    case gateway::ReadBit: return 1;
    default: return 0;
    }
}

} // namespace

void GatewayFrontEnd::armFaultsFromNow(const FaultPlan& plan)
{
    setFaults(plan);
    packetsBeforeFaults_ = packets_;
    readsBeforeFaults_ = reads_;
}

void GatewayFrontEnd::setFaults(const FaultPlan& plan)
{
    faults_ = plan;
    packetsBeforeFaults_ = 0;
    readsBeforeFaults_ = 0;
    bus_.setCorruptCrcAt(plan.corruptCrcAt);
    if (plan.emptyBusAfter == 0)
        bus_.setDetached(true);
}

void GatewayFrontEnd::write(std::span<const std::uint8_t> bytes)
{
    for (std::uint8_t b : bytes) {
        if (vanished_)
            return;
        if (have_ == 0) {
            need_ = packetLength(b);
            if (need_ == 0) {
                if (trace_) {
                    char buf[64];
                    std::snprintf(buf, sizeof buf, "protocol error: byte %02Xh starts no packet, ignored", b);
                    trace_(buf);
                }
                continue;
            }
        }
        partial_[static_cast<std::size_t>(have_++)] = b;
        if (have_ == need_) {
            have_ = 0;
            execute(partial_.data());
        }
    }
}

void GatewayFrontEnd::receive(std::uint8_t byte, const LineSettings& host)
{
    hostLine_ = host;
    write(std::span<const std::uint8_t>(&byte, 1));
}

void GatewayFrontEnd::execute(const std::uint8_t* packet)
{
    ++packets_;
    const std::uint64_t sinceArmed = packets_ - packetsBeforeFaults_;
    if (faults_.emptyBusAfter > 0 && sinceArmed == static_cast<std::uint64_t>(faults_.emptyBusAfter) + 1) {
        bus_.setDetached(true);
        if (trace_)
            trace_("fault: every device left the bus");
    }
    int answer = -1;
    switch (packet[0]) {
    case gateway::Configure:
        break;
    case gateway::Reset:
        bus_.reset();
        break;
    case gateway::WriteByte:
        bus_.writeByte(packet[1]);
        break;
    case gateway::ReadByte:
        answer = bus_.readByte();
        break;
    case gateway::WriteBit:
        bus_.writeBit(packet[1] & 1u);
        break;
    case gateway::ReadBit:
        answer = bus_.readBit() ? gateway::BitOne : gateway::BitZero;
        break;
    }
    const int length = packetLength(packet[0]);
    if (answer >= 0) {
        ++reads_;
        if (faults_.dropReplyAt > 0 && reads_ - readsBeforeFaults_ == static_cast<std::uint64_t>(faults_.dropReplyAt)) {
            if (trace_) {
                tracePacket(packet, length, answer);
                trace_("fault: that reply was dropped");
            }
            answer = -2;
        } else {
            reply(static_cast<std::uint8_t>(answer));
        }
    }
    if (trace_ && answer != -2)
        tracePacket(packet, length, answer);
    if (faults_.strayByteAfter > 0 && sinceArmed == static_cast<std::uint64_t>(faults_.strayByteAfter)) {
        reply(faults_.strayByte);
        if (trace_) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "fault: stray byte %02Xh sent", faults_.strayByte);
            trace_(buf);
        }
    }
    if (faults_.vanishAfter > 0 && sinceArmed == static_cast<std::uint64_t>(faults_.vanishAfter)) {
        vanished_ = true;
        replies_.clear();
        head_ = 0;
        if (trace_)
            trace_("fault: the port vanished");
    }
}

void GatewayFrontEnd::reply(std::uint8_t byte)
{
    if (head_ == replies_.size()) {
        replies_.clear();
        head_ = 0;
    }
    replies_.push_back(byte);
}

std::size_t GatewayFrontEnd::read(std::span<std::uint8_t> out)
{
    std::size_t n = 0;
    while (n < out.size() && head_ < replies_.size())
        out[n++] = replies_[head_++];
    return n;
}

std::vector<std::uint8_t> GatewayFrontEnd::takeAll()
{
    std::vector<std::uint8_t> all(replies_.begin() + static_cast<std::ptrdiff_t>(head_), replies_.end());
    replies_.clear();
    head_ = 0;
    return all;
}

void GatewayFrontEnd::tracePacket(const std::uint8_t* packet, int length, int replyByte)
{
    std::string line = "#" + std::to_string(packets_);
    char buf[16];
    for (int i = 0; i < length; ++i) {
        std::snprintf(buf, sizeof buf, " %02X", packet[i]);
        line += buf;
    }
    if (replyByte >= 0) {
        std::snprintf(buf, sizeof buf, "%02X", replyByte);
        line += " -> ";
        line += buf;
    }
    trace_(line);
}

} // namespace sim
