#include "link/adapter_commands.h"

#include <initializer_list>

namespace wb {

namespace {

GatewayPacket Packet(std::initializer_list<std::uint8_t> bytes)
{
    GatewayPacket p;
    for (auto b : bytes)
        p.data[static_cast<std::size_t>(p.length++)] = b;
    return p;
}

} // namespace

GatewayPacket CmdConfigure() { return Packet({0x0A, 0x08, 0x03}); }
GatewayPacket CmdReset() { return Packet({0x60}); }
GatewayPacket CmdWriteByte(std::uint8_t v) { return Packet({0x61, v}); }
GatewayPacket CmdReadByte() { return Packet({0x62}); }
GatewayPacket CmdWriteBit(std::uint8_t v) { return Packet({0x63, v}); }
GatewayPacket CmdReadBit() { return Packet({0x64}); }

} // namespace wb
