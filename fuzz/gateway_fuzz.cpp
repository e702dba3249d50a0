// libFuzzer target: the simulator's gateway and passive front ends over the demo bus (see
// gateway_check.h for the input layout).
#include <cstddef>
#include <cstdint>

#include "fuzz/verdict.h"
#include "fuzz/gateway_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    wbfuzz::Verdict(wbfuzz::CheckFrontEnd({data, size}, WIREBENCH_DEMO_BUS));
    return 0;
}
