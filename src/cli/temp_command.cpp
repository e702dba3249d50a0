// temp: thermometers converted and read by the chip page's polling tick, once or logged.
#include "bus/wirefunctions.h"
#include "cli/command_kit.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/local_time.h"
#include "cli/memory_image.h"
#include "cli/results.h"
#include "link/cancel.h"
#include "link/clock.h"
#include "model/chipfunctions.h"
#include "model/decoded_values.h"
#include "recipes/dispatch.h"

#include <chrono>
#include <filesystem>
#include <fstream>

namespace wb::cli {

namespace {

constexpr MessageId MsgNotOnBus = 360;
constexpr MessageId MsgNoSuchCommand = 362;
constexpr MessageId MsgCannotWrite = 374;
constexpr MessageId MsgNoThermometer = 375;

bool IsThermometer(std::uint8_t family)
{
    return !StepsFor(family, Job::TempStart).empty();
}

// The thermometers of the bus, as a scan lists them.
std::vector<RomCode> ThermometersOnBus()
{
    std::vector<RomCode> roms;
    ScanBus();
    for (const DeviceRow& row : DeviceList())
        if (const auto rom = ParseRom(row.rom); rom && IsThermometer((*rom)[0]))
            roms.push_back(*rom);
    return roms;
}

class CsvLog {
public:
    // Appends to the file; a new or empty file gets the header first.
    bool Open(const std::string& name)
    {
        std::error_code ec;
        const bool fresh = !std::filesystem::exists(name, ec) || std::filesystem::file_size(name, ec) == 0;
        file_.open(name, std::ios::app | std::ios::binary);
        if (file_ && fresh)
            file_ << "time,rom,celsius\n";
        return static_cast<bool>(file_);
    }
    void Row(const std::string& time, const std::string& rom, const std::string& celsius)
    {
        if (file_.is_open())
            file_ << time << ',' << rom << ',' << celsius << '\n' << std::flush;
    }

private:
    std::ofstream file_;
};

} // namespace

int RunTemp(const Invocation& inv, Console& console)
{
    const Results results(inv.common.json);
    Session session(console, inv.common);
    for (const RomCode& rom : inv.roms) {
        if (!session.Select(rom, false))
            return kUsage;
        if (!IsThermometer(rom[0])) {
            console.Error(MsgNoSuchCommand, {CurrentChipInfo.name, "temp", CommandsFor(rom[0])});
            return kUsage;
        }
    }
    CsvLog csv;
    if (!inv.csvFile.empty() && !csv.Open(inv.csvFile)) {
        console.Error(MsgCannotWrite, {inv.csvFile, "cannot open it for appending"});
        return kUsage;
    }
    if (!session.Open())
        return kPortUnavailable;

    std::vector<RomCode> roms = inv.roms;
    if (roms.empty()) {
        roms = ThermometersOnBus();
        if (!session.IsOpen() && !session.Open())
            return kPortUnavailable;
        if (roms.empty()) {
            console.Error(MsgNoThermometer);
            return kFailed;
        }
    }
    int exitCode = kDone;
    const auto failedLine = [&](const RomCode& rom) {
        results.Line({{"time", LocalIsoText(NowSeconds())}, {"rom", RomHex(rom)}, {"result", "failed"}},
                     LocalIsoText(NowSeconds()) + " " + RomHex(rom) + " failed");
        exitCode = kFailed;
    };

    // Each thermometer is found, then polling is started as its page's button starts it: a
    // chip without a separate supply cannot be polled.
    std::vector<RomCode> polled;
    for (const RomCode& rom : roms) {
        const auto presence = session.Find(rom);
        if (presence == Session::Presence::LinkFailed)
            return kPortUnavailable;
        if (presence == Session::Presence::Absent) {
            console.Error(MsgNotOnBus, {RomHex(rom)});
            exitCode = kFailed;
            continue;
        }
        session.Select(rom);
        const StepOutcome start = session.Run(StepsFor(rom[0], Job::TempStart).front());
        if (start.ok)
            polled.push_back(rom);
        else
            failedLine(rom);
        if (CancelRequested())
            return kFailed;
    }

    const long rounds = inv.count.value_or(inv.everySeconds ? -1 : 1); // -1: until Ctrl+C
    const auto period = std::chrono::duration<double>(inv.everySeconds.value_or(0.0));
    for (long round = 0; !polled.empty() && (rounds < 0 || round < rounds); ++round) {
        const auto roundStart = std::chrono::steady_clock::now();
        for (const RomCode& rom : polled) {
            if (!session.IsOpen() && !session.Open())
                return kPortUnavailable;
            session.Select(rom, false);
            session.Page().ForgetTemperature();
            PollingTick(session.Page());
            if (CancelRequested())
                return exitCode;
            const auto t = DecodeTemperature(rom[0], AreaBytes(1));
            if (!session.Page().Temperature() || !t) {
                failedLine(rom);
                continue;
            }
            const std::string time = LocalIsoText(NowSeconds());
            const std::string celsius = CelsiusText(*t);
            results.Line({{"time", time}, {"rom", RomHex(rom)}, {"chip", CurrentChipInfo.name}, {"celsius", t->celsius},
                          {"text", celsius}},
                         time + " " + RomHex(rom) + " " + celsius);
            csv.Row(time, RomHex(rom), celsius);
        }
        if (rounds >= 0 && round + 1 >= rounds)
            break;
        const auto left = period - (std::chrono::steady_clock::now() - roundStart);
        if (left.count() > 0 &&
            !PauseUnlessCancelled(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count())))
            break;
        if (CancelRequested())
            break;
    }
    return exitCode;
}

} // namespace wb::cli
