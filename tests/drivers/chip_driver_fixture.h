#pragma once
// What the chip driver tests share: one simulated chip on the bus, selected as the chip type
// in use and addressed by SelectedRom, and the link trace written as compact text so that a
// whole operation's packets and pauses compare in one line.
//
// Trace text, one token per event, each followed by a space:
//   packet "61.4E" (its bytes), reply "<" (or "<XX" with replies shown; "<-" none came),
//   pause "+10" (milliseconds).
#include "support/host_fixture.h"

#include "device.h"
#include "model/chipfunctions.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace wbtest {

inline std::string Hex(std::uint8_t b)
{
    char s[3];
    std::snprintf(s, sizeof s, "%02X", b);
    return s;
}

inline std::string TraceText(const wb::LinkTrace& trace, bool replies = false)
{
    std::string out;
    for (const auto& e : trace) {
        switch (e.kind) {
        case wb::LinkEvent::Kind::Packet:
            for (std::size_t i = 0; i < e.bytes.size(); ++i)
                out += (i ? "." : "") + Hex(e.bytes[i]);
            break;
        case wb::LinkEvent::Kind::Reply:
            out += e.bytes.empty() ? "<-" : replies ? "<" + Hex(e.bytes[0]) : "<";
            break;
        case wb::LinkEvent::Kind::Pause:
            out += "+" + std::to_string(e.ms);
            break;
        }
        out += ' ';
    }
    return out;
}

// Expected-trace pieces in the same notation.
inline std::string Write(std::uint8_t b, int pauseMs = 1)
{
    return "61." + Hex(b) + " " + (pauseMs ? "+" + std::to_string(pauseMs) + " " : "");
}
inline std::string Pause(int ms)
{
    return "+" + std::to_string(ms) + " ";
}
// CmdReadByte, its 1 ms and the reply; the pause after the reply is the operation's.
inline const std::string ReadByte = "62 +1 < ";
inline std::string Repeat(const std::string& piece, int times)
{
    std::string out;
    while (times-- > 0)
        out += piece;
    return out;
}
// Reset, Match ROM and the eight ROM bytes, 1 ms after each.
inline std::string Addressing(const sim::Rom& rom)
{
    std::string out = "60 +1 " + Write(0x55);
    for (std::uint8_t b : rom)
        out += Write(b);
    return out;
}

class ChipDriverTest : public HostFixture {
protected:
    // Puts the device on the bus, makes its family the chip type in use (areas filled with FFh)
    // and its ROM code SelectedRom, and connects.
    template <class D>
    D& UseChip(std::unique_ptr<sim::Device> device)
    {
        wb::ResetChipState();
        auto& ref = bench.addDevice(std::move(device));
        std::copy(ref.rom().begin(), ref.rom().end(), wb::SelectedRom.begin());
        wb::SelectChip(ref.rom()[0]);
        Connect();
        return dynamic_cast<D&>(ref);
    }
    wb::MemoryArea& area(unsigned n) { return *wb::Area(n); }
    // The last link event is a reply that never came: nothing was sent after the failure.
    bool EndsAtTheMissingReply() const
    {
        return !trace.empty() && trace.back().kind == wb::LinkEvent::Kind::Reply && trace.back().bytes.empty();
    }
    std::vector<std::string> FailureLog(const char* first) const { return {first, "The COM-port is close."}; }
    // From here on the progress window's closing is also a log line, to show its place among
    // the messages.
    void LogWindowClose()
    {
        wb::SetProgressHooks({[] {}, [](int) {}, [this] { log.push_back("(window closed)"); }});
    }
};

} // namespace wbtest
