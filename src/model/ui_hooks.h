#pragma once
// Besides the log (SendMsg), the layers below the window reach the user interface in two narrow
// ways: Disconnect, which tells the window to close the connection and reset its buttons after
// a failed exchange, and the progress window of a long operation. The window installs them;
// tests install recording versions. The hooks are called on the thread that runs the bus work;
// the window's hooks pass what they must on to its own thread.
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

// True between an operation's ProgressOpen and ProgressClose: the operation shows progress.
// Safe to ask from any thread.
bool ProgressRequested();

// A procedure of several operations shows one advancing bar: while a span is set, every
// position an operation reports (0 to 100) is mapped into from..to. The default is 0..100.
void SetProgressSpan(int from, int to);
struct ProgressSpan {
    ProgressSpan(int from, int to);
    ~ProgressSpan(); // back to 0..100
    ProgressSpan(const ProgressSpan&) = delete;
    ProgressSpan& operator=(const ProgressSpan&) = delete;
};

void SetDisconnectHook(std::function<void()> hook);
// Ends the connection: the window's Disconnect (port closed, buttons reset, message 5).
void Disconnect();

// Removes every hook: one call resets this unit for a test.
void ResetUiHooks();

} // namespace wb
