// Wirebench's own link layer through a real pty to wirebench-sim: opening, packets, replies,
// and the exclusive open.
#include "link/adapter_commands.h"
#include "link/portfunctions.h"
#include "link/adapter.h"
#include "link/serial_transport.h"
#include "model/messages.h"
#include "pty/sim_process.h"

#include <gtest/gtest.h>

namespace {

TEST(LinkOverPty, OpenPortSendAndReceiveAgainstTheSimulator)
{
    ptytest::SimProcess sim;
    ASSERT_TRUE(sim.ready()) << sim.firstLine().toStdString();
    std::vector<std::string> log;
    wb::SetLogSink([&](const std::string& l) { log.push_back(l); });

    wb::OpenPort(sim.link().toStdString());
    ASSERT_TRUE(wb::PortIsOpen()) << (log.empty() ? "" : log.front());
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(wb::SendPacket(wb::CmdReset()));
    ASSERT_TRUE(wb::SendPacket(wb::CmdWriteByte(0x33)));
    std::vector<std::uint8_t> rom;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(wb::SendPacket(wb::CmdReadByte()));
        wb::GatewayPacket reply;
        wb::ReceivePacket(reply);
        ASSERT_EQ(reply.length, 1) << "byte " << i;
        rom.push_back(reply.data[0]);
    }
    // Read ROM of a busy bus is the wired-AND of every code: not all ones.
    EXPECT_NE(rom, std::vector<std::uint8_t>(8, 0xFF));

    // The port is held: another open of it fails like a missing port.
    const wb::PortOpenResult second = wb::OpenSerialPort(sim.link().toStdString(), wb::LineFor(wb::AdapterKind::Gateway));
    EXPECT_EQ(second.transport, nullptr);
    EXPECT_EQ(second.failureMessage, 2u);

    wb::ClosePort();
    EXPECT_NE(wb::OpenSerialPort(sim.link().toStdString(), wb::LineFor(wb::AdapterKind::Gateway)).transport, nullptr);
    wb::ResetMessages();
}

} // namespace
