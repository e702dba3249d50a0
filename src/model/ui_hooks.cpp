#include "model/ui_hooks.h"

#include <atomic>

namespace wb {

namespace {

ProgressHooks progress;
std::function<void()> disconnectHook;
std::atomic<bool> progressRequested{false};
std::atomic<int> spanFrom{0};
std::atomic<int> spanTo{100};

} // namespace

void SetProgressHooks(ProgressHooks hooks)
{
    progress = std::move(hooks);
}

void ProgressOpen()
{
    progressRequested = true;
    if (progress.open)
        progress.open();
}

void ProgressPosition(int percent)
{
    const int from = spanFrom;
    const int to = spanTo;
    if (progress.position)
        progress.position(from + percent * (to - from) / 100);
}

void ProgressClose()
{
    progressRequested = false;
    if (progress.close)
        progress.close();
}

bool ProgressRequested()
{
    return progressRequested;
}

void SetProgressSpan(int from, int to)
{
    spanFrom = from;
    spanTo = to;
}

ProgressSpan::ProgressSpan(int from, int to)
{
    SetProgressSpan(from, to);
}

ProgressSpan::~ProgressSpan()
{
    SetProgressSpan(0, 100);
}

void SetDisconnectHook(std::function<void()> hook)
{
    disconnectHook = std::move(hook);
}

void Disconnect()
{
    if (disconnectHook)
        disconnectHook();
}

void ResetUiHooks()
{
    progress = {};
    disconnectHook = nullptr;
    progressRequested = false;
    SetProgressSpan(0, 100);
}

} // namespace wb
