#pragma once
// The steps the device commands share: the device's chip type checked against the command
// before anything is opened, then the port, then the device found on the bus.
#include "cli/chip_jobs.h"
#include "cli/session.h"

#include <string_view>

namespace wb::cli {

// Selects the device's chip type and checks that it has the job; otherwise one line and
// kUsage. kDone when the command can go on.
int PrepareDevice(Session& session, const RomCode& rom, Job job, std::string_view command);

// Opens the port (kPortUnavailable when it cannot be) and finds the device on the bus (kFailed
// with one line when it is not there). kDone when the command can go on.
int ConnectTo(Session& session, const RomCode& rom);

// The result of a finished or failed device command, as a text word and a JSON field.
const char* ResultWord(bool ok, bool cancelled);

} // namespace wb::cli
