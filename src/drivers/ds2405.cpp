#include "drivers/ds2405.h"

#include "link/adapter_commands.h"
#include "link/clock.h"
#include "model/chipfunctions.h"
#include "model/messages.h"
#include "model/ui_hooks.h"

#include <cstdint>

namespace wb {

namespace {

constexpr MessageId MsgLoadingError = 11;
constexpr MessageId MsgReceivingError = 21;
constexpr int kRomBits = 64;

// Bit packets, which the frame has no step for. A failure logs its message at once and leaves
// the rest of the exit (window, Disconnect) to the caller, in the frame's order.
bool SendBitPacket(const GatewayPacket& packet)
{
    if (!SendPacket(packet)) {
        SendMsg(MsgLoadingError);
        return false;
    }
    Pause(1);
    return true;
}

bool ReadBit()
{
    if (!SendBitPacket(CmdReadBit()))
        return false;
    GatewayPacket reply;
    ReceivePacket(reply);
    if (reply.length == 0) {
        SendMsg(MsgReceivingError);
        return false;
    }
    return true;
}

} // namespace

OpResult Ds2405ReadState()
{
    OpResult result;
    {
        DriverOp op(true);
        if (!op.Reset() || !op.Write(0xF0))
            return op.result;
        bool walked = true;
        for (int i = 0; i < kRomBits && walked; ++i) {
            // The adapter writes bit 0 alone, so the higher bits may stay.
            const auto bit = static_cast<std::uint8_t>(SelectedRom[static_cast<std::size_t>(i >> 3)] >> (i & 7));
            walked = ReadBit() && ReadBit() && SendBitPacket(CmdWriteBit(bit));
        }
        if (walked) {
            if (!op.Read(op.result.value[0]))
                return op.result;
            return op.Finish();
        }
        result = op.result;
    } // the window closes here, before the disconnect, as in every failure exit
    Disconnect();
    return result;
}

OpResult Ds2405Toggle()
{
    DriverOp op(true);
    if (!op.AddressSelectedRom() || !op.Read(op.result.value[0]))
        return op.result;
    return op.Finish();
}

} // namespace wb
