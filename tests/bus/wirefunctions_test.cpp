// The bus search against the simulated bus: what it lists, what it logs, how it paces the
// adapter, and every way it ends early.
#include "bus/wirefunctions.h"
#include "support/host_fixture.h"

#include <algorithm>

namespace {

using wb::LinkEvent;

class ScanBus : public wbtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        wb::ResetDeviceList();
    }
    std::vector<std::string> Roms() const
    {
        std::vector<std::string> roms;
        for (const auto& row : wb::DeviceList())
            roms.push_back(row.rom);
        return roms;
    }
};

TEST_F(ScanBus, ListsTheDemoBusWithItsMessages)
{
    bench.loadDemoBus();
    Connect();
    const int count = wb::ScanBus();
    ASSERT_EQ(count, static_cast<int>(bench.bus.devices().size()));
    ASSERT_EQ(wb::DeviceList().size(), static_cast<std::size_t>(count));
    // Every device on the bus is listed once, as its ROM text with a trailing space.
    const auto roms = Roms();
    for (const auto& d : bench.bus.devices()) {
        const std::string text = sim::romText(d->rom()) + " ";
        EXPECT_EQ(std::count(roms.begin(), roms.end(), text), 1) << text;
    }
    const auto& first = wb::DeviceList().front();
    EXPECT_EQ(first.number, "1");
    EXPECT_EQ(wb::DeviceList().back().number, std::to_string(count));
    const auto ds18b20 = std::find_if(wb::DeviceList().begin(), wb::DeviceList().end(),
                                      [](const auto& r) { return r.rom.rfind("28 ", 0) == 0; });
    ASSERT_NE(ds18b20, wb::DeviceList().end());
    EXPECT_EQ(ds18b20->description, "DS18B20 - Digital Thermometer");

    std::vector<std::string> expected{"1-wire device search started."};
    expected.insert(expected.end(), static_cast<std::size_t>(count), "CRC8 Ок.");
    expected.push_back("1-wire device search completed successfully.");
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(wb::PortIsOpen());
    EXPECT_EQ(disconnects, 0);
    // One progress window for the whole search, 1 after the first bit of a pass, 100 after the last.
    ASSERT_EQ(progress.size(), 2u + 64u * static_cast<std::size_t>(count));
    EXPECT_EQ(progress.front(), -1);
    EXPECT_EQ(progress[1], 1);
    EXPECT_EQ(progress[64], 100);
    EXPECT_EQ(progress.back(), -2);
}

TEST_F(ScanBus, PacesResetSearchCommandAndThreePacketsPerBit)
{
    const sim::Rom rom = sim::makeRom(0x28, {0xFF, 0x12, 0x34, 0x56, 0x78, 0x9A});
    bench.add(rom);
    Connect();
    ASSERT_EQ(wb::ScanBus(), 1);
    const LinkEvent pause{LinkEvent::Kind::Pause, {}, 1};
    wb::LinkTrace expected{{LinkEvent::Kind::Packet, {0x60}, 0}, pause, {LinkEvent::Kind::Packet, {0x61, 0xF0}, 0}, pause};
    for (int j = 0; j < 64; ++j) {
        const bool bit = (rom[static_cast<std::size_t>(j / 8)] >> (j % 8)) & 1;
        for (bool reply : {bit, !bit}) {
            expected.push_back({LinkEvent::Kind::Packet, {0x64}, 0});
            expected.push_back(pause);
            expected.push_back({LinkEvent::Kind::Reply, {static_cast<std::uint8_t>(reply ? 0xFF : 0x0F)}, 0});
        }
        expected.push_back({LinkEvent::Kind::Packet, {0x63, static_cast<std::uint8_t>(bit)}, 0});
        expected.push_back(pause);
    }
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(wb::PacingFloorMs(trace), 2 + 64 * 3);
    EXPECT_EQ(wb::DeviceList().front().rom, "28 FF 12 34 56 78 9A " + sim::romText(rom).substr(21) + " ");
}

TEST_F(ScanBus, TwoDevicesDifferingAtOneBitTakeZeroFirst)
{
    for (int j : {8, 20, 47}) {
        std::array<std::uint8_t, 6> a{}, b{};
        b[static_cast<std::size_t>((j - 8) / 8)] = static_cast<std::uint8_t>(1u << ((j - 8) % 8));
        wbtest::SimBench local;
        local.add(sim::makeRom(0x3B, b));
        local.add(sim::makeRom(0x3B, a));
        wb::ResetDeviceList();
        wb::OpenPort(wbtest::kSimPort);
        ASSERT_EQ(wb::ScanBus(), 2) << j;
        EXPECT_EQ(wb::DeviceList()[0].rom, sim::romText(sim::makeRom(0x3B, a)) + " ") << j;
        EXPECT_EQ(wb::DeviceList()[1].rom, sim::romText(sim::makeRom(0x3B, b)) + " ") << j;
        EXPECT_EQ(wb::DeviceList()[1].description, "Unknown Device");
    }
}

struct Failure {
    const char* name;
    sim::FaultPlan fault;
    int listed;
    const char* message;
};

class ScanBusFailure : public ScanBus, public ::testing::WithParamInterface<Failure> {};

TEST_P(ScanBusFailure, EndsWithItsMessageAndDisconnectKeepingEarlierRows)
{
    for (std::uint8_t i = 1; i <= 3; ++i)
        bench.add(sim::makeRom(0x28, {i, 0, 0, 0, 0, 0}));
    bench.gateway.setFaults(GetParam().fault);
    Connect();
    EXPECT_EQ(wb::ScanBus(), GetParam().listed);
    EXPECT_EQ(wb::DeviceList().size(), static_cast<std::size_t>(GetParam().listed));
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], GetParam().message);
    EXPECT_EQ(log.back(), "The COM-port is close.");
    EXPECT_EQ(std::count(log.begin(), log.end(), "CRC8 Ок."), GetParam().listed);
    EXPECT_EQ(disconnects, 1);
    EXPECT_FALSE(wb::PortIsOpen());
    EXPECT_EQ(progress.back(), -2);
    EXPECT_EQ(std::count(progress.begin(), progress.end(), -2), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ScanBusFailure,
    ::testing::Values(Failure{"empty_bus", {.emptyBusAfter = 0}, 0, "Two ones were read from the bus."},
                      Failure{"bad_crc_of_the_third", {.corruptCrcAt = 3}, 2, "CRC8 Error."},
                      Failure{"reply_dropped_in_the_second_pass", {.dropReplyAt = 130}, 1, "Error loading the packet."},
                      Failure{"port_vanishes", {.vanishAfter = 50}, 0, "Error loading the packet."}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
