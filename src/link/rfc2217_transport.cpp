#include "link/rfc2217_transport.h"

#include "link/tcp_transport.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

namespace wb {

namespace {

constexpr std::uint32_t MsgPortNotAvailable = 2;
constexpr std::uint32_t MsgSetParametersFailed = 7;

// Telnet (RFC 854) commands and the options used here.
constexpr std::uint8_t Iac = 255, Dont = 254, Do = 253, Wont = 252, Will = 251, Sb = 250, Se = 240;
constexpr std::uint8_t OptBinary = 0, OptSuppressGoAhead = 3, OptComPort = 44;
// COM-PORT option commands, client to server; the server answers each with 100 added.
constexpr std::uint8_t CpSetBaudRate = 1, CpSetDataSize = 2, CpSetParity = 3, CpSetStopSize = 4, CpSetControl = 5;
constexpr std::uint8_t ServerOffset = 100;
constexpr std::uint8_t ParityNone = 1;
constexpr std::uint8_t ControlNoFlow = 1, DtrOn = 8, DtrOff = 9, RtsOn = 11, RtsOff = 12;

constexpr int NegotiationTimeoutMs = 3000;

class Rfc2217Transport final : public Transport {
public:
    explicit Rfc2217Transport(std::unique_ptr<QTcpSocket> socket) : socket_(std::move(socket)) {}

    // The option negotiation and the line's settings; false with the reason when refused.
    bool Start(const LineSettings& line, std::uint32_t& failure, std::string& reason)
    {
        SendRaw({Iac, Will, OptBinary, Iac, Do, OptBinary, Iac, Will, OptSuppressGoAhead, Iac, Do, OptSuppressGoAhead,
                 Iac, Will, OptComPort});
        for (std::uint8_t option : {OptBinary, OptSuppressGoAhead})
            willSent_[option] = doSent_[option] = true;
        if (!WaitUntil([this] { return comPortAnswered_; })) {
            failure = Connected() ? MsgSetParametersFailed : MsgPortNotAvailable;
            reason = Connected() ? "the server did not answer the COM-PORT option" : "the connection was closed";
            return false;
        }
        if (!comPortAccepted_) {
            failure = MsgSetParametersFailed;
            reason = "the server refuses the COM-PORT option (RFC 2217)";
            return false;
        }
        // Servers do not always confirm the modem lines (ser2net does not where the device has
        // none, as a pseudo-terminal), so those are set without waiting.
        const bool set = Command(CpSetDataSize, {8}) && Command(CpSetParity, {ParityNone}) &&
                         Command(CpSetStopSize, {static_cast<std::uint8_t>(line.stopBits == 2 ? 2 : 1)}) &&
                         Command(CpSetControl, {ControlNoFlow}) &&
                         Command(CpSetControl, {line.powerLines ? DtrOn : DtrOff}, false) &&
                         Command(CpSetControl, {line.powerLines ? RtsOn : RtsOff}, false) && SetBaudRate(line.baud);
        if (!set) {
            failure = Connected() ? MsgSetParametersFailed : MsgPortNotAvailable;
            reason = Connected() ? "the server did not confirm the line settings" : "the connection was closed";
            return false;
        }
        return true;
    }

    bool Write(const std::uint8_t* data, int length, int timeoutMs) override
    {
        std::vector<std::uint8_t> out;
        out.reserve(static_cast<std::size_t>(length) + 4);
        for (int i = 0; i < length; ++i) {
            out.push_back(data[i]);
            if (data[i] == Iac)
                out.push_back(Iac);
        }
        return SendRaw(out, timeoutMs);
    }

    int BytesWaiting() override
    {
        Pump(0);
        return static_cast<int>(in_.size() - head_);
    }

    int Read(std::uint8_t* data, int maxLength) override
    {
        int n = 0;
        while (n < maxLength && head_ < in_.size())
            data[n++] = in_[head_++];
        if (head_ == in_.size()) {
            in_.clear();
            head_ = 0;
        }
        return n;
    }

    bool WaitForBytes(int timeoutMs) override
    {
        return WaitUntil([this] { return head_ < in_.size(); }, timeoutMs);
    }

    // The server confirms a new speed once its port runs at it.
    bool SetBaudRate(int baud) override
    {
        const auto b = static_cast<std::uint32_t>(baud);
        return Command(CpSetBaudRate, {static_cast<std::uint8_t>(b >> 24), static_cast<std::uint8_t>(b >> 16),
                                     static_cast<std::uint8_t>(b >> 8), static_cast<std::uint8_t>(b)});
    }

    void DiscardInput() override
    {
        Pump(0);
        in_.clear();
        head_ = 0;
    }

private:
    bool Connected() const { return socket_->state() == QAbstractSocket::ConnectedState; }

    bool SendRaw(const std::vector<std::uint8_t>& bytes, int timeoutMs = NegotiationTimeoutMs)
    {
        if (!Connected())
            return false;
        if (socket_->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()))
            return false;
        while (socket_->bytesToWrite() > 0)
            if (!socket_->waitForBytesWritten(timeoutMs))
                return false;
        return true;
    }

    // One COM-PORT command, its value bytes escaped, and the wait for the server's answer.
    bool Command(std::uint8_t code, std::initializer_list<std::uint8_t> value, bool awaitAnswer = true)
    {
        std::vector<std::uint8_t> out{Iac, Sb, OptComPort, code};
        for (std::uint8_t v : value) {
            out.push_back(v);
            if (v == Iac)
                out.push_back(Iac);
        }
        out.push_back(Iac);
        out.push_back(Se);
        const auto answersBefore = answers_[code];
        return SendRaw(out) && (!awaitAnswer || WaitUntil([&] { return answers_[code] != answersBefore; }));
    }

    template <class Done>
    bool WaitUntil(Done done, int timeoutMs = NegotiationTimeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        Pump(0);
        while (!done()) {
            if (!Connected() || deadline.hasExpired())
                return false;
            Pump(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
        }
        return true;
    }

    // Takes what the socket has (waiting at most waitMs for something) through the telnet
    // decoder: data bytes into the input, commands answered or noted.
    void Pump(int waitMs)
    {
        if (socket_->bytesAvailable() == 0)
            socket_->waitForReadyRead(waitMs);
        const QByteArray raw = socket_->readAll();
        for (char c : raw)
            Decode(static_cast<std::uint8_t>(c));
    }

    void Decode(std::uint8_t b)
    {
        switch (state_) {
        case State::Data:
            if (b == Iac)
                state_ = State::Command;
            else
                in_.push_back(b);
            return;
        case State::Command:
            if (b == Iac) {
                in_.push_back(Iac);
                state_ = State::Data;
            } else if (b == Sb) {
                sub_.clear();
                state_ = State::Sub;
            } else if (b >= Will && b <= Dont) {
                verb_ = b;
                state_ = State::Option;
            } else {
                state_ = State::Data; // NOP, GA and the like carry nothing for us
            }
            return;
        case State::Option:
            Negotiate(verb_, b);
            state_ = State::Data;
            return;
        case State::Sub:
            if (b == Iac)
                state_ = State::SubIac;
            else
                sub_.push_back(b);
            return;
        case State::SubIac:
            if (b == Iac) {
                sub_.push_back(Iac);
                state_ = State::Sub;
            } else {
                if (b == Se)
                    SubNegotiation();
                state_ = State::Data;
            }
            return;
        }
    }

    // Binary transmission and suppressed go-ahead both ways and the COM-PORT option from us;
    // anything else is refused, and only a change of state is answered, so no loop starts.
    void Negotiate(std::uint8_t verb, std::uint8_t option)
    {
        const bool wanted = option == OptBinary || option == OptSuppressGoAhead || option == OptComPort;
        if (verb == Do || verb == Dont) {
            if (option == OptComPort) {
                comPortAnswered_ = true;
                comPortAccepted_ = verb == Do;
                return; // our WILL was the offer; nothing more to say
            }
            auto& mine = willSent_[option];
            const bool agree = verb == Do && wanted;
            if (mine != agree) {
                mine = agree;
                SendRaw({Iac, agree ? Will : Wont, option});
            }
        } else {
            auto& theirs = doSent_[option];
            const bool agree = verb == Will && wanted && option != OptComPort;
            if (theirs != agree) {
                theirs = agree;
                SendRaw({Iac, agree ? Do : Dont, option});
            }
        }
    }

    void SubNegotiation()
    {
        if (sub_.size() >= 2 && sub_[0] == OptComPort && sub_[1] > ServerOffset)
            ++answers_[static_cast<std::uint8_t>(sub_[1] - ServerOffset)];
    }

    enum class State { Data, Command, Option, Sub, SubIac };

    std::unique_ptr<QTcpSocket> socket_;
    State state_ = State::Data;
    std::uint8_t verb_ = 0;
    std::vector<std::uint8_t> sub_;
    std::vector<std::uint8_t> in_;
    std::size_t head_ = 0;
    std::array<bool, 256> willSent_{};
    std::array<bool, 256> doSent_{};
    std::array<std::uint32_t, 256> answers_{};
    bool comPortAnswered_ = false;
    bool comPortAccepted_ = false;
};

} // namespace

PortOpenResult OpenRfc2217(const std::string& host, std::uint16_t port, const LineSettings& line)
{
    std::string reason;
    auto socket = ConnectTcp(host, port, reason);
    if (!socket)
        return {nullptr, MsgPortNotAvailable, reason};
    auto transport = std::make_unique<Rfc2217Transport>(std::move(socket));
    std::uint32_t failure = 0;
    if (!transport->Start(line, failure, reason))
        return {nullptr, failure, reason};
    return {std::move(transport), 0, {}};
}

} // namespace wb
