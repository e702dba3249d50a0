#pragma once
// The chip page's captions in the interface language. The layouts (chip_layouts.h) hold the
// English captions; this dictionary gives each its Russian, so every button, label, check box,
// view caption, tab and header a user reads follows the language. A caption the dictionary
// lacks (TA1, E/S, "???") reads the same in both.
#include <cstdint>
#include <span>
#include <string_view>

namespace wb {

struct PageTextEntry {
    std::string_view english;
    std::string_view russian;
};

std::span<const PageTextEntry> PageTextTable();

// `english` in `language` (1 Russian, else English).
std::string_view PageText(std::string_view english, std::uint8_t language);
// The same in the current InterfaceLanguage.
std::string_view PageText(std::string_view english);

} // namespace wb
