#include "model/codepage.h"

#include <algorithm>
#include <array>

namespace wb {
namespace {

// Codes 80h to FFh; the lower half is ASCII.
constexpr std::array<char16_t, 128> kUpperHalf{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

struct Utf8Form {
    std::array<char, 3> bytes{};
    std::uint8_t size = 0;
};

constexpr Utf8Form EncodeBmp(char16_t c)
{
    Utf8Form form;
    if (c < 0x80) {
        form.bytes[0] = static_cast<char>(c);
        form.size = 1;
    } else if (c < 0x800) {
        form.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        form.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        form.size = 2;
    } else {
        form.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        form.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        form.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        form.size = 3;
    }
    return form;
}

constexpr char16_t CodeToUnicode(std::uint8_t code)
{
    return code < 0x80 ? char16_t{code} : kUpperHalf[code - 0x80];
}

// Bytes the code page has no visible character for: the control codes, DEL, the unassigned
// 98h and the soft hyphen, which fonts draw as nothing or as an empty box.
constexpr bool Invisible(unsigned b)
{
    return b < 0x20 || b == 0x7F || b == 0x98 || b == 0xAD;
}

constexpr std::array<Utf8Form, 256> MakeDisplayForms()
{
    std::array<Utf8Form, 256> forms{};
    for (unsigned b = 0; b < 256; ++b)
        forms[b] = EncodeBmp(Invisible(b) ? kHiddenByteGlyph : CodeToUnicode(static_cast<std::uint8_t>(b)));
    return forms;
}

constexpr std::array<Utf8Form, 256> kDisplayForms = MakeDisplayForms();

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Bytes of the character starting at `offset`; a lead byte without its continuation bytes
// counts alone, so every byte belongs to exactly one character.
std::size_t SequenceSize(std::string_view text, std::size_t offset)
{
    const auto lead = static_cast<unsigned char>(text[offset]);
    std::size_t size = 1;
    if (lead >= 0xF0 && lead <= 0xF7)
        size = 4;
    else if (lead >= 0xE0)
        size = lead <= 0xEF ? 3 : 1;
    else if (lead >= 0xC0)
        size = 2;
    if (size == 1 || offset + size > text.size())
        return 1;
    for (std::size_t k = 1; k < size; ++k)
        if (!IsContinuation(static_cast<unsigned char>(text[offset + k])))
            return 1;
    return size;
}

} // namespace

char16_t Cp1251ToUnicode(std::uint8_t code)
{
    return CodeToUnicode(code);
}

std::optional<std::uint8_t> UnicodeToCp1251(char32_t character)
{
    if (character < 0x80)
        return static_cast<std::uint8_t>(character);
    const auto found = std::find(kUpperHalf.begin(), kUpperHalf.end(), character);
    if (found == kUpperHalf.end())
        return std::nullopt;
    return static_cast<std::uint8_t>(0x80 + (found - kUpperHalf.begin()));
}

std::string_view DisplayCharacter(std::uint8_t b)
{
    const Utf8Form& form = kDisplayForms[b];
    return {form.bytes.data(), form.size};
}

void AppendUtf8(std::string& text, char32_t c)
{
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        c = 0xFFFD;
    if (c < 0x10000) {
        const Utf8Form form = EncodeBmp(static_cast<char16_t>(c));
        text.append(form.bytes.data(), form.size);
        return;
    }
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
}

std::size_t MultiByteCharacterSize(std::string_view text, std::size_t offset)
{
    return SequenceSize(text, offset);
}

std::optional<CharacterSpan> LocateCharacter(std::string_view text, std::size_t index)
{
    std::size_t offset = 0;
    for (std::size_t n = 0; offset < text.size(); ++n) {
        const std::size_t size = SequenceSize(text, offset);
        if (n == index)
            return CharacterSpan{offset, size};
        offset += size;
    }
    return std::nullopt;
}

std::size_t CharacterCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t offset = 0; offset < text.size(); offset += SequenceSize(text, offset))
        ++count;
    return count;
}

} // namespace wb
