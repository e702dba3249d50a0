#pragma once
// The six packets of the gateway adapter. Nothing else is ever sent to it.
#include "link/portfunctions.h"

#include <cstdint>

namespace wb {

inline constexpr std::uint8_t ReplyBitZero = 0x0F; // a CmdReadBit reply for a 0 bit; anything else is 1

GatewayPacket CmdConfigure();               // 0A 08 03, no reply
GatewayPacket CmdReset();                   // 60, no reply
GatewayPacket CmdWriteByte(std::uint8_t v); // 61 v, no reply
GatewayPacket CmdReadByte();                // 62, one reply: the byte
GatewayPacket CmdWriteBit(std::uint8_t v);  // 63 v: writes bit 0 of v; no reply
GatewayPacket CmdReadBit();                 // 64, one reply: 0Fh for 0

} // namespace wb
