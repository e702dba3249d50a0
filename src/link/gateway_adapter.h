#pragma once
// The gateway adapter: the six packets go out as they are, and the drivers' pauses pace it.
// With fast reads, a read-type packet is followed by a wait for its reply instead of a pause,
// and no pause is taken until the next write-type packet.
#include "link/adapter.h"

#include <memory>

namespace wb {

std::unique_ptr<Adapter> MakeGatewayAdapter(std::unique_ptr<Transport> transport, bool fastReads);

} // namespace wb
