#pragma once
// The captions of the menus and the top panel in each interface language, keyed by the
// control's object name. The window's ApplyLanguage sets them; everything else keeps one
// language.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace wb {

struct CaptionEntry {
    std::string_view control;
    std::string_view english;
    std::string_view russian;
};

struct ControlCaption {
    std::string_view control;
    std::string_view text;
    friend bool operator==(const ControlCaption&, const ControlCaption&) = default;
};

inline constexpr std::size_t kCaptionCount = 18;

// The whole caption table, in menu then panel order.
std::span<const CaptionEntry> CaptionTable();

// The caption of every control for `language` (1 Russian, else English).
std::array<ControlCaption, kCaptionCount> LanguageCaptions(std::uint8_t language);

// The same for the current InterfaceLanguage: what ApplyLanguage sets.
std::array<ControlCaption, kCaptionCount> LanguageCaptions();

} // namespace wb
