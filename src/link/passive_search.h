#pragma once
// A Search ROM pass through the passive adapter, where every bit is three time slots (two
// reads and the direction write) and the direction of a bit depends on its reads: each such
// bit costs one turnaround of the line. Two kinds of bits need none, since their direction is
// known before they are read: those that retrace the previous pass, and the last eight, the
// CRC of the 56 bits before them. Their slots go out back to back and each is checked as its
// echoes come; a direction that the reads prove wrong (the bus changed, or a code whose CRC
// does not match) makes the pass start again from the reset, retracing what was read, so the
// caller sees every bit as the gateway would have read it.
#include "link/echo_line.h"
#include "link/exchange.h"

#include <functional>

namespace wb {

// restart: the reset and the Search ROM command again, through the adapter; false when that
// failed.
RunEnd PassiveSearch(EchoLine& line, const SearchPath& path, const SearchEach& each,
                     const std::function<RunEnd()>& restart);

} // namespace wb
