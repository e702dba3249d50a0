#include "cli/command_kit.h"

#include "cli/exit_codes.h"
#include "link/portfunctions.h"
#include "model/chipfunctions.h"

namespace wb::cli {

namespace {

constexpr MessageId MsgNotOnBus = 360;
constexpr MessageId MsgNoSuchCommand = 362;

} // namespace

int PrepareDevice(Session& session, const RomCode& rom, Job job, std::string_view command)
{
    if (!session.Select(rom))
        return kUsage;
    if (StepsFor(rom[0], job).empty()) {
        session.Log().Error(MsgNoSuchCommand, {CurrentChipInfo.name, command, CommandsFor(rom[0])});
        return kUsage;
    }
    return kDone;
}

int ConnectTo(Session& session, const RomCode& rom)
{
    if (!session.Open())
        return kPortUnavailable;
    switch (session.Find(rom)) {
    case Session::Presence::Present: return kDone;
    case Session::Presence::Absent: session.Log().Error(MsgNotOnBus, {RomHex(rom)}); return kFailed;
    case Session::Presence::LinkFailed: return kPortUnavailable;
    }
    return kFailed;
}

const char* ResultWord(bool ok, bool cancelled)
{
    return ok ? "ok" : cancelled ? "cancelled" : "failed";
}

} // namespace wb::cli
