// Every kind of bus operation against every fault the simulator injects: the operation ends
// (within the 1000-poll limit of a missing reply), logs what went wrong, closes the connection
// exactly when it reports a failed exchange, and never loses what it already wrote.
#include "support/window_fixture.h"

#include "chips/chips.h"

#include <QCheckBox>

#include <map>

namespace {

enum class Operation { Scan, PageWrite, Read, Copy, CrcRead, BitWalk, PollingTick };
enum class Fault { None, NoReply, EmptyBus, CorruptCrc, StrayByte, PortVanishes };

const char* Name(Operation o)
{
    static const char* names[] = {"scan", "page_write", "read", "copy", "crc_read", "bit_walk", "polling_tick"};
    return names[static_cast<int>(o)];
}
const char* Name(Fault f)
{
    static const char* names[] = {"none", "no_reply", "empty_bus", "corrupt_crc", "stray_byte", "port_vanishes"};
    return names[static_cast<int>(f)];
}

sim::FaultPlan Plan(Fault f)
{
    switch (f) {
    case Fault::NoReply: return {.dropReplyAt = 1};
    case Fault::EmptyBus: return {.emptyBusAfter = 0};
    case Fault::CorruptCrc: return {.corruptCrcAt = 1};
    case Fault::StrayByte: return {.strayByteAfter = 1, .strayByte = 0x5A};
    case Fault::PortVanishes: return {.vanishAfter = 3};
    default: return {};
    }
}

struct Cell {
    Operation operation;
    Fault fault;
};

const sim::Rom kDs2431 = sim::makeRom(0x2D, {1, 0, 0, 0, 0, 0x10});
const sim::Rom kDs2405 = sim::makeRom(0x05, {2, 0, 0, 0, 0, 0x10});
const sim::Rom kDs18b20 = sim::makeRom(0x28, {3, 0, 0, 0, 0, 0x10});

// The DS2431 starts with every data byte 00h; a page write writes FFh.
std::string ClearedDs2431()
{
    std::string memory;
    for (int i = 0; i < 0x90; ++i)
        memory += i == 0x85 ? "55" : i >= 0x88 ? "FF" : "00";
    return memory;
}

class FaultMatrix : public wbtest::WindowFixture, public ::testing::WithParamInterface<Cell> {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        ds2431 = &bench.addDevice(sim::makeDs2431(kDs2431, simtestOptions()));
        bench.addDevice(sim::makeDevice(kDs2405, sim::NoOptions()));
        bench.addDevice(sim::makeDevice(kDs18b20, sim::NoOptions()));
    }
    static const sim::DeviceOptions& simtestOptions()
    {
        struct Memory final : sim::DeviceOptions {
            std::optional<double> number(std::string_view) const override { return {}; }
            std::optional<std::string> text(std::string_view) const override { return {}; }
            std::optional<bool> flag(std::string_view) const override { return {}; }
            std::optional<std::vector<std::uint8_t>> bytes(std::string_view field) const override
            {
                if (field != "memory")
                    return {};
                std::vector<std::uint8_t> out;
                const std::string hex = ClearedDs2431();
                for (std::size_t i = 0; i < hex.size(); i += 2)
                    out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
                return out;
            }
            [[noreturn]] void fail(std::string_view, std::string_view) const override { throw std::runtime_error("options"); }
        };
        static const Memory memory;
        return memory;
    }
    void Choose(const char* menuItem, const sim::Rom& rom)
    {
        Trigger(menuItem);
        Find<QLineEdit>("Edit3")->setText(QString::fromStdString(sim::romText(rom)));
    }
    // Readies the page for the operation; returns the operation itself.
    std::function<void()> Prepare(Operation o)
    {
        switch (o) {
        case Operation::Scan: return [this] { Click("Button3"); };
        case Operation::PageWrite: Choose("DS24311", kDs2431); return [this] { Click("Button9"); };
        case Operation::Read: Choose("DS24311", kDs2431); return [this] { Click("Button10"); };
        case Operation::CrcRead: Choose("DS24311", kDs2431); return [this] { Click("Button5"); };
        case Operation::Copy:
            Choose("DS24311", kDs2431);
            Click("Button4");
            Click("Button5"); // the authorization
            return [this] { Click("Button6"); };
        case Operation::BitWalk: Choose("DS24051", kDs2405); return [this] { Click("Button4"); };
        case Operation::PollingTick:
            Choose("DS18B201", kDs18b20);
            Click("Button7");
            return [this] { Form().Timer1Timer(); };
        }
        return {};
    }

    sim::Device* ds2431 = nullptr;
    static inline std::map<Operation, std::int64_t> faultFreeUs;
};

TEST_P(FaultMatrix, EndsReportsAndKeepsWhatWasWritten)
{
    const Cell cell = GetParam();
    ConnectToSimulator();
    const auto operation = Prepare(cell.operation);
    const int before = static_cast<int>(Log().size());
    bench.gateway.armFaultsFromNow(Plan(cell.fault));
    const std::int64_t t0 = bench.clock.NowUs();
    operation();
    const std::int64_t elapsed = bench.clock.NowUs() - t0;
    const QStringList log = Log().mid(before);
    const std::string shown = log.join(" | ").toStdString();

    // Never longer than the operation itself plus one reply's 1000 polls.
    if (cell.fault == Fault::None)
        faultFreeUs[cell.operation] = elapsed;
    else if (faultFreeUs.count(cell.operation)) {
        EXPECT_LE(elapsed, faultFreeUs[cell.operation] + 1'000'000 + 50'000) << shown;
    }

    // The connection is closed exactly when the log says so.
    const bool closed = log.contains("The COM-port is close.");
    EXPECT_EQ(Button("Button1")->isEnabled(), closed) << shown;

    const bool scan = cell.operation == Operation::Scan;
    switch (cell.fault) {
    case Fault::None:
        EXPECT_FALSE(closed) << shown;
        break;
    case Fault::NoReply:
        EXPECT_TRUE(log.contains(scan ? "Error loading the packet." : "Error receiving the packet.")) << shown;
        EXPECT_TRUE(closed) << shown;
        break;
    case Fault::PortVanishes: // a write that fails, or a read sent just before, never answered
        EXPECT_TRUE(log.contains("Error loading the packet.") || log.contains("Error receiving the packet.")) << shown;
        EXPECT_TRUE(closed) << shown;
        break;
    case Fault::EmptyBus:
        if (scan) {
            EXPECT_TRUE(log.contains("Two ones were read from the bus.") && closed) << shown;
        }
        break;
    case Fault::CorruptCrc:
        // A CRC error is not a link failure: only the search ends the connection for it. Every
        // other operation that checks a CRC ends in its own failure line.
        EXPECT_EQ(closed, scan) << shown;
        if (scan) {
            EXPECT_TRUE(log.contains("CRC8 Error.")) << shown;
        }
        if (cell.operation == Operation::CrcRead) {
            EXPECT_EQ(log.mid(log.size() - 2), QStringList({"CRC16 Error.", "Error. Reading has failed."})) << shown;
        }
        if (cell.operation == Operation::PageWrite) {
            EXPECT_TRUE(log.contains("CRC16 Error.")) << shown;
            EXPECT_EQ(log.back(), "Error. Writing data has failed.") << shown;
        }
        if (cell.operation == Operation::PollingTick) {
            EXPECT_EQ(log.mid(log.size() - 2), QStringList({"CRC8 Error.", "Error. Reading has failed."})) << shown;
        }
        if (cell.operation != Operation::Read && cell.operation != Operation::BitWalk) { // they check no CRC
            EXPECT_FALSE(log.contains("Success. Data have read.") || log.contains("Success. Data have written."))
                << shown;
        }
        break;
    case Fault::StrayByte:
        break;
    }

    // A page write stopped part-way keeps the pages it wrote: each page is all written (FFh)
    // or all as it was (00h), never torn.
    if (cell.operation == Operation::PageWrite) {
        const auto memory = ds2431->saveNv().at("memory");
        for (std::size_t page = 0; page < 16; ++page) {
            const auto first = memory.begin() + static_cast<std::ptrdiff_t>(page * 8);
            const auto ff = std::count(first, first + 8, 0xFF);
            EXPECT_TRUE(ff == 0 || ff == 8) << "page " << page << " " << shown;
        }
        if (cell.fault == Fault::None) {
            EXPECT_EQ(std::count(memory.begin(), memory.begin() + 128, 0xFF), 128);
        }
    }
}

std::vector<Cell> Cells()
{
    std::vector<Cell> cells;
    for (int o = 0; o <= static_cast<int>(Operation::PollingTick); ++o)
        for (int f = 0; f <= static_cast<int>(Fault::PortVanishes); ++f)
            cells.push_back({static_cast<Operation>(o), static_cast<Fault>(f)});
    return cells;
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultMatrix, ::testing::ValuesIn(Cells()), [](const auto& p) {
    return std::string(Name(p.param.operation)) + "_" + Name(p.param.fault);
});

} // namespace
