#pragma once
// Ctrl+C asks the running operation to stop at its next transaction boundary, where it ends
// with the closing reset (link/cancel.h); a second Ctrl+C ends the program at once.
namespace wb::cli {

void InstallInterruptHandler();

} // namespace wb::cli
