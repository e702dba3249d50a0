#pragma once
// Besides the log (SendMsg), the layers below the window reach the user interface in two narrow
// ways: Disconnect, which tells the window to close the connection and reset its buttons after
// a failed exchange, and the progress window of a long operation. The window installs them;
// tests install recording versions.
#include <functional>

namespace wb {

struct ProgressHooks {
    std::function<void()> open;        // create and show a progress window
    std::function<void(int)> position; // 0 to 100
    std::function<void()> close;       // destroy it
};

void SetProgressHooks(ProgressHooks hooks);
void ProgressOpen();
void ProgressPosition(int percent);
void ProgressClose();

void SetDisconnectHook(std::function<void()> hook);
// Ends the connection: the window's Disconnect (port closed, buttons reset, message 5).
void Disconnect();

// Removes every hook: one call resets this unit for a test.
void ResetUiHooks();

} // namespace wb
