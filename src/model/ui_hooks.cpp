#include "model/ui_hooks.h"

namespace wb {

namespace {

ProgressHooks progress;
std::function<void()> disconnectHook;

} // namespace

void SetProgressHooks(ProgressHooks hooks)
{
    progress = std::move(hooks);
}

void ProgressOpen()
{
    if (progress.open)
        progress.open();
}

void ProgressPosition(int percent)
{
    if (progress.position)
        progress.position(percent);
}

void ProgressClose()
{
    if (progress.close)
        progress.close();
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
}

} // namespace wb
