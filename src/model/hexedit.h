#pragma once
// The key rules of the hex fields: the ROM field, the one-byte fields and the hex views. All
// three are overwrite editors: a key may replace characters in place or move the caret, but
// never inserts or deletes, so a field keeps its length and layout, and a hex position only
// ever holds a hex digit.
//
// Each rule is a pure function (text, caret, key) -> (new text, new caret, consumed). Texts
// are UTF-8; the caret counts characters, which is what a Qt text widget counts (UTF-16 code
// units; every character here is in the BMP). For the hex views the caret is a flat position,
// line * 46 + column, with the line break counted as two characters (see hexview.h); a
// QPlainTextEdit counts its block break as one, so the window converts through line and column.
//
// Keys that only move the caret or the focus come back "not consumed" and unchanged: the
// arrows, Home, End, Page Up and Page Down (with any modifier), copy and select-all, Tab and
// Shift+Tab; the widget handles them as it normally does. Every other key is consumed. A key
// that types nothing printable (Insert, Escape, Enter, the F-keys, a control character) changes
// nothing at all, not even the caret. Keys are judged by the character they type, so keypad
// digits count as digits. The window does not pass modifier keys pressed alone (Shift, Ctrl,
// Alt): they are not keys a user types with.
//
// No keystroke is lost: a hex digit typed on a separator goes into the next digit position (the
// space between two bytes: the next byte's first digit; the gap before a view's character
// column: the next line's first digit), so "1122334455667788" typed into an 8-byte field or
// view line gives exactly those 8 bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/hexview.h"

namespace wb {

struct Key {
    enum class Kind : std::uint8_t {
        Typed,      // a key that types `character` (Enter types U+000D, Escape U+001B)
        Untyped,    // any other key that types nothing: F1, Insert ...
        Navigation, // Home, End, Page Up, Page Down (any modifier), copy, select all
        FocusMove,  // Tab, Shift+Tab
        Backspace,
        Delete,    // the key that deletes forward
        Left,
        Right,
        Up,
        Down,
    };
    Kind kind = Kind::Untyped;
    char32_t character = 0; // for Typed

    static constexpr Key Typing(char32_t c) { return {Kind::Typed, c}; }
    static constexpr Key Press(Kind kind) { return {kind, 0}; }
};

// One replacement the widget can apply instead of resetting its whole text: `length`
// characters at `position` become `text` (UTF-8, as many characters as it replaces).
struct TextChange {
    int position;
    int length;
    std::string text;
    friend bool operator==(const TextChange&, const TextChange&) = default;
};

struct EditResult {
    std::string text;
    int caret;
    bool consumed;
    std::vector<TextChange> changes; // what differs between the old and the new text
};

// The ROM field: "FF FF FF FF FF FF FF FF", 23 characters, carets 0 to 23.
EditResult EditRomField(std::string_view text, int caret, Key key);

// A one-byte field: "00", carets 0 to 2.
EditResult EditByteField(std::string_view text, int caret, Key key);

// Where a mouse click leaves the caret: on the space between two bytes it goes to the next
// byte's first digit (ROM field and hex views alike); anywhere else it stays.
int RomFieldClickCaret(int caret);
int HexViewClickCaret(int caret);

// A hex view whose range is `range` (its last line is (length - 1) / 8). A caret past the
// last line's end counts as that end; column 45 (between CR and LF, where no widget caret can
// stand) counts as column 44. A range under 8 bytes has no text to edit: keys are consumed and
// change nothing.
EditResult EditHexView(std::string_view text, int caret, Key key, const ViewRange& range);

} // namespace wb
