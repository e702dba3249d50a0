// libFuzzer target: the BIN and Intel HEX loaders (see memfiles_check.h for the input layout).
#include <cstddef>
#include <cstdint>

#include "fuzz/memfiles_check.h"
#include "fuzz/scratch.h"
#include "fuzz/verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const wbfuzz::ScratchFolder scratch("wb-memfiles-fuzz");
    wbfuzz::Verdict(wbfuzz::CheckDataFileLoad({data, size}, scratch.path / "data"));
    return 0;
}
