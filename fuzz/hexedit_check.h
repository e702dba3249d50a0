#pragma once
// The three key rule sets (ROM field, byte field, hex view) against any sequence of keys and
// carets, starting from the texts the window starts with. After every key: the arrows are not
// consumed and change nothing, every other key is consumed; the listed changes turn the old
// text into the new one; the field keeps its length and layout (separators, addresses, line
// breaks stay; hex positions hold hex digits; a view's character column shows its digits'
// byte); the caret stays within the text.
//
// Input: byte 0 picks the field (0 ROM, 1 byte, 2 hex view, modulo 3). A hex view then takes
// byte 1: bit 0 clear, the view (byte 3, 1 to 8) of a catalogue chip (byte 2); set, a range of
// its own (start from bytes 2 and 3, byte 4 eighths of length, under 64 lines). The rest is
// keys: 00h-7Fh types that ASCII character; 80h-8Fh types U+0400 plus the next byte;
// 90h-97h types the code point of the next three bytes; 98h-9Fh an untyped key; A0h-AFh
// Backspace; B0h-BFh Delete; C0h-CFh an arrow; D0h-FFh puts the caret where the next two
// bytes say (modulo the text's length plus one), as a click would.
// Shared by fuzz/hexedit_fuzz.cpp and the regression test, which replays saved inputs.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check_text.h"
#include "fuzz/view_layout.h"
#include "model/chipfunctions.h"
#include "model/codepage.h"
#include "model/hexedit.h"
#include "model/hexview.h"

namespace wbfuzz {

// The changes applied to the old text, character by character.
WB_FUZZ_UNCOVERED inline std::string ApplyChanges(std::string text, const std::vector<wb::TextChange>& changes)
{
    for (const auto& change : changes) {
        const auto first = wb::LocateCharacter(text, static_cast<std::size_t>(change.position));
        if (!first || change.position < 0 || change.length < 0)
            return "<change outside the text>";
        std::size_t end = first->offset;
        for (int k = 0; k < change.length; ++k) {
            if (end >= text.size())
                return "<change outside the text>";
            end += wb::CharacterSizeAt(text, end);
        }
        text.replace(first->offset, end - first->offset, change.text);
    }
    return text;
}

// A ROM or byte field: a hex digit at p mod 3 != 2, the original character elsewhere.
WB_FUZZ_UNCOVERED inline std::string CheckFieldLayout(std::string_view original, std::string_view text)
{
    if (text.size() != original.size())
        return "the field changed length: " + Shown(original) + " became " + Shown(text);
    for (std::size_t p = 0; p < text.size(); ++p) {
        if (p % 3 == 2) {
            if (text[p] != original[p])
                return "separator " + std::to_string(p) + " changed: " + Shown(text);
        } else if (!wb::HexDigitValue(static_cast<unsigned char>(text[p]))) {
            return "position " + std::to_string(p) + " is not a hex digit: " + Shown(text);
        }
    }
    return {};
}

enum class Field { Rom, Byte, View };

WB_FUZZ_UNCOVERED inline std::string CheckHexEditing(std::span<const std::uint8_t> input)
{
    std::size_t at = 0;
    const auto next = [&]() -> std::uint8_t { return at < input.size() ? input[at++] : 0; };

    const auto field = static_cast<Field>(next() % 3);
    std::string original;
    wb::ViewRange range;
    switch (field) {
    case Field::Rom:
        original = std::string(wb::kInitialRomText);
        break;
    case Field::Byte:
        original = "00";
        break;
    case Field::View:
        if ((next() & 1) == 0) {
            const auto catalogue = wb::ChipCatalogue();
            const std::uint8_t code = catalogue[next() % catalogue.size()].code;
            wb::ResetChipState();
            wb::ResetViewRanges();
            wb::SelectChip(code);
            wb::PrepareAreas(code);
            const unsigned view = 1 + next() % wb::kViewCount;
            range = wb::ViewRangeOf(view);
            original = *wb::InitAreaViews(view);
        } else {
            const std::uint32_t start = static_cast<std::uint32_t>(next()) << 8 | next();
            range = wb::ViewRange{start, 8u * (next() % 64)};
            original = wb::DumpText(range);
        }
        break;
    }

    const auto edit = [&](std::string_view text, int caret, wb::Key key) {
        switch (field) {
        case Field::Rom: return wb::EditRomField(text, caret, key);
        case Field::Byte: return wb::EditByteField(text, caret, key);
        default: return wb::EditHexView(text, caret, key, range);
        }
    };
    const std::string what = field == Field::Rom    ? "ROM field"
                             : field == Field::Byte ? "byte field"
                                                    : "view of " + std::to_string(range.start) + "+" +
                                                          std::to_string(range.length);

    std::string text = original;
    int caret = 0;
    const int length = static_cast<int>(wb::CharacterCount(original));
    // A long view is checked over fewer keys: each check reads the whole text.
    const int maxKeys = original.size() > 4096 ? 64 : 1 << 20;
    for (int keys = 0; at < input.size() && keys < maxKeys; ++keys) {
        const std::uint8_t op = next();
        wb::Key key;
        if (op < 0x80) {
            key = wb::Key::Typing(op);
        } else if (op < 0x90) {
            key = wb::Key::Typing(0x400 + next());
        } else if (op < 0x98) {
            const char32_t c = static_cast<char32_t>(next()) << 16 | static_cast<char32_t>(next()) << 8 | next();
            key = wb::Key::Typing(c % 0x110000);
        } else if (op < 0xA0) {
            key = wb::Key::Press(wb::Key::Kind::Untyped);
        } else if (op < 0xB0) {
            key = wb::Key::Press(wb::Key::Kind::Backspace);
        } else if (op < 0xC0) {
            key = wb::Key::Press(wb::Key::Kind::Delete);
        } else if (op < 0xD0) {
            key = wb::Key::Press(static_cast<wb::Key::Kind>(static_cast<int>(wb::Key::Kind::Left) + op % 4));
        } else {
            const int place = next() << 8 | next();
            caret = place % (length + 1);
            continue;
        }

        const wb::EditResult result = edit(text, caret, key);
        const std::string step = what + ", key " + std::to_string(keys) + " (op " + Hex2(op) + "h) at caret " +
                                 std::to_string(caret) + ": ";
        const bool arrow = key.kind == wb::Key::Kind::Left || key.kind == wb::Key::Kind::Right ||
                           key.kind == wb::Key::Kind::Up || key.kind == wb::Key::Kind::Down;
        if (result.consumed == arrow)
            return step + (arrow ? "an arrow was consumed" : "a key was not consumed");
        if (arrow && (result.text != text || result.caret != caret))
            return step + "an arrow changed the field";
        if (ApplyChanges(text, result.changes) != result.text)
            return step + "the listed changes do not make the new text";
        const std::string broken = field == Field::View ? CheckViewLayout(original, result.text)
                                                        : CheckFieldLayout(original, result.text);
        if (!broken.empty())
            return step + broken;
        if (result.caret < 0 || result.caret > length)
            return step + "the caret went to " + std::to_string(result.caret) + " in a text of " +
                   std::to_string(length) + " characters";
        text = result.text;
        caret = result.caret;
    }
    return {};
}

} // namespace wbfuzz
