#pragma once
// What every hex-view text must keep from the all-FF dump it started as, whatever was loaded
// into it or typed over it: the same number of characters, the address column, separators
// and line breaks character for character, a hex digit wherever a digit stands, and in the
// character column the display character of the byte its two digits spell.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check_text.h"
#include "model/codepage.h"
#include "model/hexview.h"

namespace wbfuzz {

inline bool IsViewDigitColumn(int column)
{
    return column >= wb::kFirstHexColumn && column <= wb::kLastHexColumn &&
           (column - wb::kFirstHexColumn) % 3 != 2;
}

// Empty when `text` keeps the layout of `original`; otherwise what differs first.
WB_FUZZ_UNCOVERED inline std::string CheckViewLayout(std::string_view original, std::string_view text)
{
    std::size_t a = 0;
    std::size_t b = 0;
    std::array<std::uint8_t, 16> digits{};
    for (int index = 0; a < original.size() && b < text.size(); ++index) {
        const std::string_view was = original.substr(a, wb::CharacterSizeAt(original, a));
        const std::string_view now = text.substr(b, wb::CharacterSizeAt(text, b));
        a += was.size();
        b += now.size();
        const int column = index % wb::kLinePositions;
        const auto where = [&] {
            return "character " + std::to_string(index) + " (line " + std::to_string(index / wb::kLinePositions) +
                   ", column " + std::to_string(column) + ")";
        };
        if (IsViewDigitColumn(column)) {
            const auto value = now.size() == 1 ? wb::HexDigitValue(static_cast<unsigned char>(now[0]))
                                               : std::nullopt;
            if (!value)
                return where() + " should be a hex digit, holds " + Shown(now);
            const int pair = (column - wb::kFirstHexColumn) / 3;
            digits[static_cast<std::size_t>(2 * pair + (column - wb::kFirstHexColumn) % 3)] = *value;
        } else if (column >= wb::kFirstCharColumn && column < wb::kLineEndColumn) {
            const auto pair = static_cast<std::size_t>(column - wb::kFirstCharColumn);
            const auto byte = static_cast<std::uint8_t>(digits[2 * pair] << 4 | digits[2 * pair + 1]);
            if (now != wb::DisplayCharacter(byte))
                return where() + " should show byte " + std::to_string(byte) + " as " +
                       Shown(wb::DisplayCharacter(byte)) + ", holds " + Shown(now);
        } else if (now != was) {
            return where() + " was " + Shown(was) + ", became " + Shown(now);
        }
    }
    if (a != original.size() || b != text.size())
        return "the text changed length: " + std::to_string(original.size()) + " bytes became " +
               std::to_string(text.size());
    return {};
}

} // namespace wbfuzz
