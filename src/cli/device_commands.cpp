// switch and pot: the DS2405 output and the DS2890 wiper, through their pages' buttons.
#include "cli/command_kit.h"

#include "model/hexview.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/results.h"
#include "model/decoded_values.h"
#include "recipes/dispatch.h"


namespace wb::cli {

namespace {

constexpr MessageId MsgSwitchStuck = 373;

const char* StateWord(std::optional<bool> on)
{
    return !on ? "unknown" : *on ? "on" : "off";
}


} // namespace

int RunSwitch(const Invocation& inv, Console& console)
{
    const Results results(inv.common.json);
    Session session(console, inv.common);
    const RomCode& rom = inv.roms.front();
    if (const int rc = PrepareDevice(session, rom, Job::SwitchRead, "switch"))
        return rc;
    if (const int rc = ConnectTo(session, rom))
        return rc;
    const auto failed = [&] {
        results.Line({{"rom", RomHex(rom)}, {"result", "failed"}}, RomHex(rom) + " failed");
        return kFailed;
    };
    const auto stateByte = [&] { return FieldByte(session.Page().FieldText(4)).value_or(0xFF); };

    // Toggling is the only way to change the output: on and off read it first and toggle only
    // when it is not what was asked.
    if (inv.switchAction != SwitchAction::Toggle && !session.RunAll(StepsFor(rom[0], Job::SwitchRead)).ok)
        return failed();
    const std::optional<bool> wanted = inv.switchAction == SwitchAction::On    ? std::optional<bool>(true)
                                       : inv.switchAction == SwitchAction::Off ? std::optional<bool>(false)
                                                                               : std::nullopt;
    const bool toggle = inv.switchAction == SwitchAction::Toggle || (wanted && Ds2405OutputOn(stateByte()) != wanted);
    if (toggle && !session.RunAll(StepsFor(rom[0], Job::SwitchToggle)).ok)
        return failed();
    const std::uint8_t state = stateByte();
    const std::optional<bool> on = Ds2405OutputOn(state);
    const bool ok = !wanted || on == wanted;
    if (!ok)
        console.Error(MsgSwitchStuck, {RomHex(rom), wanted && *wanted ? "on" : "off"});
    results.Line({{"rom", RomHex(rom)}, {"state", StateWord(on)}, {"byte", HexByte(state)}, {"result", ok ? "ok" : "failed"}},
                 RomHex(rom) + " " + StateWord(on) + (ok ? "" : " failed"));
    return ok ? kDone : kFailed;
}

int RunPot(const Invocation& inv, Console& console)
{
    const Results results(inv.common.json);
    Session session(console, inv.common);
    const RomCode& rom = inv.roms.front();
    if (const int rc = PrepareDevice(session, rom, inv.potSet ? Job::PotWrite : Job::PotRead, "pot"))
        return rc;
    if (const int rc = ConnectTo(session, rom))
        return rc;
    const auto failed = [&] {
        results.Line({{"rom", RomHex(rom)}, {"result", "failed"}}, RomHex(rom) + " failed");
        return kFailed;
    };
    if (inv.potSet) {
        session.Page().SetFieldText(4, HexByte(*inv.potSet)); // typed into "Position Value:"
        if (!session.RunAll(StepsFor(rom[0], Job::PotWrite)).ok)
            return failed();
    }
    if (!session.RunAll(StepsFor(rom[0], Job::PotRead)).ok)
        return failed();
    const std::uint8_t position = FieldByte(session.Page().FieldText(4)).value_or(0);
    const std::uint8_t control = FieldByte(session.Page().FieldText(5)).value_or(0);
    const bool ok = !inv.potSet || position == *inv.potSet;
    results.Line({{"rom", RomHex(rom)},
                  {"position", position},
                  {"percent", WiperPercent(position)},
                  {"control", HexByte(control)},
                  {"result", ok ? "ok" : "failed"}},
                 RomHex(rom) + " " + std::to_string(position) + " " + WiperPercentText(position) + " control " +
                     HexByte(control) + (ok ? "" : " failed"));
    return ok ? kDone : kFailed;
}

} // namespace wb::cli
