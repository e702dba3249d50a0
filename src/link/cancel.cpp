#include "link/cancel.h"

#include <atomic>

namespace wb {

namespace {

std::atomic<bool> cancelRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

} // namespace

void RequestCancel()
{
    cancelRequested.store(true);
}

bool CancelRequested()
{
    return cancelRequested.load();
}

void ClearCancel()
{
    cancelRequested.store(false);
}

} // namespace wb
