#pragma once
// Small helpers for the checks' failure texts.
#include <string>
#include <string_view>

// The checks' own branches are no coverage of the product: leaving them uninstrumented keeps
// the fuzzer's figures about the product and the checks fast.
#if defined(__clang__)
#define WB_FUZZ_UNCOVERED __attribute__((no_sanitize("coverage")))
#else
#define WB_FUZZ_UNCOVERED
#endif

namespace wbfuzz {

inline std::string Hex2(unsigned value)
{
    constexpr char digits[] = "0123456789ABCDEF";
    return {digits[(value >> 4) & 0xF], digits[value & 0xF]};
}

// A text with everything outside printable ASCII as \xNN.
inline std::string Shown(std::string_view text)
{
    std::string out = "\"";
    for (unsigned char c : text)
        out += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : "\\x" + Hex2(c);
    return out + "\"";
}

} // namespace wbfuzz
