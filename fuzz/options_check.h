#pragma once
// options.ini against any bytes: LoadOptions takes the first byte as the interface language
// (0 for an empty file) and reports no error for a readable file; SaveOptions writes exactly
// that one byte back, and loading the saved file gives the same language.
// Shared by fuzz/options_fuzz.cpp and the regression test, which replays saved inputs.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

#include "model/messages.h"
#include "model/settings.h"

namespace wbfuzz {

// Empty when every invariant holds; otherwise the first one broken. `folder` must exist.
inline std::string CheckOptionsFile(std::span<const std::uint8_t> input, const std::filesystem::path& folder)
{
    const auto file = folder / "options.ini";
    const auto saved = folder / "saved.ini";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
        if (!out)
            return "cannot write " + file.string();
    }
    const std::uint8_t expected = input.empty() ? 0 : input[0];

    wb::InterfaceLanguage = static_cast<std::uint8_t>(~expected);
    if (const auto error = wb::LoadOptions(file))
        return "a readable file was refused: " + *error;
    if (wb::InterfaceLanguage != expected)
        return "loaded language " + std::to_string(wb::InterfaceLanguage) + ", the file starts with " +
               std::to_string(expected);

    if (const auto error = wb::SaveOptions(saved))
        return "saving failed: " + *error;
    std::ifstream in(saved, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (written != std::string(1, static_cast<char>(expected)))
        return "the saved file holds " + std::to_string(written.size()) + " bytes, not the one language byte";

    wb::InterfaceLanguage = static_cast<std::uint8_t>(~expected);
    if (const auto error = wb::LoadOptions(saved))
        return "the saved file was refused: " + *error;
    if (wb::InterfaceLanguage != expected)
        return "the saved language did not come back";
    wb::ResetMessages();
    return {};
}

} // namespace wbfuzz
