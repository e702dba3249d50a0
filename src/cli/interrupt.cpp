#include "cli/interrupt.h"

#include "link/cancel.h"

#include <csignal>

namespace wb::cli {

namespace {

void OnInterrupt(int)
{
    wb::RequestCancel();                  // a lock-free atomic store
    std::signal(SIGINT, SIG_DFL);         // the next Ctrl+C is not asked twice
}

} // namespace

void InstallInterruptHandler()
{
    std::signal(SIGINT, OnInterrupt);
#ifdef SIGTERM
    std::signal(SIGTERM, OnInterrupt);
#endif
}

} // namespace wb::cli
