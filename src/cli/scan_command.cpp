// scan: every device on the bus, as the window's device list shows it.
#include "bus/family_table.h"

#include "model/hexview.h"
#include "bus/wirefunctions.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/results.h"
#include "cli/session.h"


namespace wb::cli {

namespace {

constexpr MessageId MsgSearchCompleted = 10;
constexpr MessageId MsgLoadingError = 11;
constexpr MessageId MsgReceivingError = 21;
constexpr MessageId MsgTwoOnes = 12;

} // namespace

int RunScan(const Invocation& inv, Console& console)
{
    const Results results(inv.common.json);
    Session session(console, inv.common);
    if (!session.Open())
        return kPortUnavailable;
    const std::size_t mark = console.Mark();
    ScanBus();
    for (const DeviceRow& row : DeviceList()) {
        const RomCode rom = *ParseRom(row.rom); // a listed ROM passed its CRC8
        const std::string family = HexByte(rom[0]);
        results.Line({{"rom", RomHex(rom)}, {"family", family}, {"description", row.description}},
                     RomHex(rom) + "  " + family + "  " + row.description);
    }
    if (console.Logged(mark, MsgSearchCompleted))
        return kDone;
    // An empty bus answers the first search bit with two ones: nothing there, not a failure.
    if (DeviceList().empty() && console.Logged(mark, MsgTwoOnes))
        return kDone;
    // No exchange went through at all: the adapter is not there.
    if (DeviceList().empty() && (console.Logged(mark, MsgLoadingError) || console.Logged(mark, MsgReceivingError)))
        return kPortUnavailable;
    return kFailed;
}

} // namespace wb::cli
