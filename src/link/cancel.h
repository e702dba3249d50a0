#pragma once
// The user's request to stop the operation in progress (the progress window's Cancel, Ctrl+C in
// the command line). Operations look at it only where stopping is safe: before they address a
// device and between two exchanges of a data phase, never inside a copy's programming time.
// What stops then ends with the closing reset and keeps the connection open.
namespace wb {

// Thread-safe: the window's thread asks while the bus thread runs the operation, a signal
// handler may ask too (the flag is lock-free).
void RequestCancel();
bool CancelRequested();
// Forgets the request: done before each new operation starts.
void ClearCancel();

} // namespace wb
