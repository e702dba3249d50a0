// libFuzzer target: options.ini holding any bytes (see options_check.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/options_check.h"
#include "fuzz/scratch.h"
#include "fuzz/verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const wbfuzz::ScratchFolder scratch("wb-options-fuzz");
    wbfuzz::Verdict(wbfuzz::CheckOptionsFile({data, size}, scratch.path));
    return 0;
}
