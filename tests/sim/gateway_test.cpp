// The gateway front end: packet framing, which packets are answered, and injected faults.
#include "test_master.h"

#include "crc.h"

#include <string>

namespace {

const sim::Rom kRom = sim::makeRom(0x3B, {1, 2, 3, 4, 5, 6});

std::vector<std::uint8_t> readRomStream()
{
    std::vector<std::uint8_t> s{0x0A, 0x08, 0x03, 0x60, 0x61, 0x33};
    for (int i = 0; i < 8; ++i)
        s.push_back(0x62);
    return s;
}

TEST(GatewayFraming, PacketsMayArriveSplitOrTogether)
{
    const auto stream = readRomStream();
    const std::vector<std::uint8_t> expected(kRom.begin(), kRom.end());
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{5}, stream.size()}) {
        simtest::TestMaster m;
        m.add(kRom);
        for (std::size_t i = 0; i < stream.size(); i += chunk)
            m.gateway.write(std::span(stream).subspan(i, std::min(chunk, stream.size() - i)));
        EXPECT_EQ(m.gateway.takeAll(), expected) << "chunks of " << chunk;
        EXPECT_EQ(m.gateway.packets(), 11u);
    }
}

TEST(GatewayFraming, OnlyReadsAreAnswered)
{
    simtest::TestMaster m;
    m.add(kRom);
    m.send({0x0A, 0x08, 0x03});
    m.send({0x60});
    m.send({0x61, 0xF0});
    m.send({0x63, 0x01});
    EXPECT_EQ(m.gateway.pending(), 0u);
    m.send({0x64});
    m.send({0x62});
    EXPECT_EQ(m.gateway.pending(), 2u);
}

TEST(GatewayFraming, ReadBitAnswers0FhForZeroAndFFhForOne)
{
    simtest::TestMaster m;
    m.add(kRom); // family 3Bh: bit 0 is 1
    m.reset();
    m.writeByte(0xF0);
    m.send({0x64});
    m.send({0x64});
    EXPECT_EQ(m.gateway.takeAll(), (std::vector<std::uint8_t>{0xFF, 0x0F}));
}

TEST(GatewayFraming, WriteBitUsesBit0Only)
{
    // Family 3Bh starts with the bits 1, 1: a direction byte whose bit 0 is 1 keeps the device
    // in the search whatever its higher bits; bit 0 = 0 makes it drop out (both reads 1).
    for (auto [direction, staysIn] : {std::pair{std::uint8_t{0xFD}, true}, std::pair{std::uint8_t{0xFE}, false}}) {
        simtest::TestMaster m;
        m.add(kRom);
        m.reset();
        m.writeByte(0xF0);
        (void)m.readBit();
        (void)m.readBit();
        m.send({0x63, direction});
        EXPECT_TRUE(m.readBit());
        EXPECT_EQ(m.readBit(), !staysIn) << int(direction);
    }
}

TEST(GatewayFraming, UnknownFirstByteIsTracedAndNeverAnswered)
{
    simtest::TestMaster m;
    m.add(kRom);
    std::vector<std::string> trace;
    m.gateway.setTrace([&](std::string_view l) { trace.emplace_back(l); });
    m.gateway.write(std::vector<std::uint8_t>{0x77, 0x00, 0x62});
    EXPECT_EQ(m.gateway.takeAll(), std::vector<std::uint8_t>{0xFF});
    ASSERT_GE(trace.size(), 2u);
    EXPECT_NE(trace[0].find("77h"), std::string::npos);
    EXPECT_NE(trace[1].find("00h"), std::string::npos);
}

TEST(GatewayFaults, DropReplyToTheNthRead)
{
    simtest::TestMaster m;
    m.add(kRom);
    m.gateway.setFaults({.dropReplyAt = 3});
    m.reset();
    m.writeByte(0x33);
    for (int i = 0; i < 4; ++i)
        m.send({0x62});
    EXPECT_EQ(m.gateway.takeAll(), (std::vector<std::uint8_t>{kRom[0], kRom[1], kRom[3]}));
}

TEST(GatewayFaults, StrayByteAfterTheNthPacket)
{
    simtest::TestMaster m;
    m.add(kRom);
    m.gateway.setFaults({.strayByteAfter = 1, .strayByte = 0xA5});
    m.reset();
    EXPECT_EQ(m.gateway.takeAll(), std::vector<std::uint8_t>{0xA5});
}

TEST(GatewayFaults, PortVanishesAfterTheNthPacket)
{
    simtest::TestMaster m;
    m.add(kRom);
    m.gateway.setFaults({.vanishAfter = 2});
    m.reset();
    m.send({0x62});
    EXPECT_TRUE(m.gateway.vanished());
    m.send({0x62});
    EXPECT_EQ(m.gateway.pending(), 0u);
}

TEST(GatewayFaults, EmptyBusFromTheStartOrLater)
{
    simtest::TestMaster m;
    m.add(kRom);
    m.gateway.setFaults({.emptyBusAfter = 0});
    EXPECT_TRUE(m.search().empty());

    simtest::TestMaster later;
    later.add(kRom);
    later.gateway.setFaults({.emptyBusAfter = 200}); // after the first whole search pass
    EXPECT_EQ(later.search().size(), 1u);
    EXPECT_TRUE(later.search().empty());
}

TEST(GatewayFaults, CorruptedCrcSpoilsTheNthRomCode)
{
    simtest::TestMaster m;
    const sim::Rom a = sim::makeRom(0x28, {1, 0, 0, 0, 0, 0});
    const sim::Rom b = sim::makeRom(0x28, {2, 0, 0, 0, 0, 0});
    m.add(a);
    m.add(b);
    m.gateway.setFaults({.corruptCrcAt = 2});
    const auto found = m.search();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(sim::crc8(found[0]), 0);
    EXPECT_NE(sim::crc8(found[1]), 0);
}

} // namespace
