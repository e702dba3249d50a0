#pragma once
// What every fuzz target does with a check's verdict: a broken invariant is a crash, so that
// libFuzzer keeps the input that broke it.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace wbfuzz {

inline void Verdict(const std::string& failure)
{
    if (failure.empty())
        return;
    std::fprintf(stderr, "\n==== invariant broken: %s\n", failure.c_str());
    std::abort();
}

} // namespace wbfuzz
