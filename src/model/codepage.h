#pragma once
// The hex views' character column speaks the program's 8-bit code page, Windows-1251, while
// the widgets and the model's texts are UTF-8. This unit converts between the two and finds
// characters in UTF-8 text by their position, counted in characters as a text widget counts
// them (every character here is in the Basic Multilingual Plane, so one character is one
// UTF-16 code unit).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wb {

// The character of an 8-bit code. 98h, unassigned in the code page, stays U+0098.
char16_t Cp1251ToUnicode(std::uint8_t code);

// The 8-bit code of a character, or nothing for a character the code page lacks.
std::optional<std::uint8_t> UnicodeToCp1251(char32_t character);

// What a hex view's character column shows for a byte the code page has no visible character
// for (00h-1Fh, 7Fh, 98h, ADh): a white bullet, which no byte of the code page stands for, so
// it never reads as another byte's character and never as an empty box.
inline constexpr char16_t kHiddenByteGlyph = u'\u25E6';

// UTF-8 of the character a hex view shows for byte b: the code-page character of b, or
// kHiddenByteGlyph for a byte without a visible one.
std::string_view DisplayCharacter(std::uint8_t b);

// Appends the UTF-8 form of `character` (a code point; surrogates and values past U+10FFFF
// are written as U+FFFD).
void AppendUtf8(std::string& text, char32_t character);

// Where character number `index` (from 0) starts in `text` and how many bytes it takes, or
// nothing past the end. Malformed UTF-8 counts one character per stray byte.
struct CharacterSpan {
    std::size_t offset;
    std::size_t size;
};
std::optional<CharacterSpan> LocateCharacter(std::string_view text, std::size_t index);

// Bytes of the character that starts at byte `offset` (< text.size()).
std::size_t MultiByteCharacterSize(std::string_view text, std::size_t offset);
inline std::size_t CharacterSizeAt(std::string_view text, std::size_t offset)
{
    return static_cast<unsigned char>(text[offset]) < 0x80 ? 1 : MultiByteCharacterSize(text, offset);
}

// The number of characters in `text`, counted as LocateCharacter counts them.
std::size_t CharacterCount(std::string_view text);

} // namespace wb
