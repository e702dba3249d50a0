#pragma once
// The window's own texts in both interface languages, beyond the menus and the top panel
// (language.h) and the log (messages.h): questions, dialog texts, tooltips and file filters.
// One table, looked up by a key; some texts have places %1, %2 ... (see FillIn in messages.h).
#include <cstdint>
#include <span>
#include <string_view>

namespace wb {

struct UiTextEntry {
    std::string_view key;
    std::string_view english;
    std::string_view russian;
};

std::span<const UiTextEntry> UiTextTable();

// The text of `key` in `language` (1 Russian, else English); the key itself if the table lacks it.
std::string_view UiText(std::string_view key, std::uint8_t language);
// The same in the current InterfaceLanguage.
std::string_view UiText(std::string_view key);

} // namespace wb
