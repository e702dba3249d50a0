// libFuzzer target: the key rules of the ROM field, the byte fields and the hex views (see
// hexedit_check.h for the input layout).
#include <cstddef>
#include <cstdint>

#include "fuzz/hexedit_check.h"
#include "fuzz/verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    wbfuzz::Verdict(wbfuzz::CheckHexEditing({data, size}));
    return 0;
}
