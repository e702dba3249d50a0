#pragma once
// Formfunctions, view side: the eight view ranges and the hex-dump text of the views.
//
// Text model. A view's text is UTF-8. It holds length/8 dump lines of 44 characters each,
// separated by CR LF and with no break after the last line, so line k, column c is character
// number 46k + c (the "flat position"). Column layout of a line:
//    0-3   address, 4 upper-case hex digits      6+3j, 7+3j  byte j as two hex digits
//    4, 5  ": "                                  8+3j        space between pairs (j < 7)
//    29-31 three spaces, 32 "|", 33-35 three spaces
//    36+j  byte j as its display character (see DisplayCharacter)
// Positions count characters, never bytes: all characters are in the BMP, so a position is
// also a UTF-16 offset. A Qt text widget keeps one position per line break rather than two,
// so the window maps line/column, not raw positions (FlatPosition / SplitPosition).
//
// The ROM field (view 0) is "FF FF FF FF FF FF FF FF": byte j at characters 3j and 3j+1.
//
// Reading a text: only the hex digits are read; the address and character columns are display
// only and may disagree with the digits. A character that is not a hex digit where one should
// stand reads as F, the digit of erased memory. A byte whose digits the text does not hold
// (a text shorter than the area) keeps its previous value.
// Writing a text: only the two digits and the display character of each byte written change;
// the address column, the separators, the line breaks and the bytes beyond the area's length
// keep what the text had. Bytes beyond the text's lines have no place and are left out.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/chipfunctions.h"

namespace wb {

inline constexpr std::size_t kViewCount = 8;

inline constexpr int kLinePositions = 46;   // 44 characters and CR LF
inline constexpr int kLineCharacters = 44;
inline constexpr int kFirstHexColumn = 6;
inline constexpr int kLastHexColumn = 28;
inline constexpr int kAfterHexColumn = 29;  // just after the last pair
inline constexpr int kFirstCharColumn = 36;
inline constexpr int kLineEndColumn = 44;

inline constexpr int kRomFieldLength = 23;
inline constexpr std::string_view kInitialRomText = "FF FF FF FF FF FF FF FF";

struct ViewRange {
    std::uint32_t start = 0;  // address printed on the first line
    std::uint32_t length = 0; // bytes shown: length/8 lines
    friend bool operator==(const ViewRange&, const ViewRange&) = default;
};

// View n (1 to 8) is ViewRanges[n - 1]. Odd views are on tab page "Page 1", even on "Page 2";
// views 2k-1 and 2k show the same range.
extern std::array<ViewRange, kViewCount> ViewRanges;

// The range of view 1 to 8; a zero range for any other number.
ViewRange ViewRangeOf(unsigned view);

// The view of pair 1 to 4 on tab page `tabIndex` (0 "Page 1": the odd view, 1 "Page 2": the
// even view); nothing for another page or pair.
std::optional<unsigned> PageView(int tabIndex, unsigned pair);

// Fills the view ranges of a catalogue code from the current area bounds, pairs as the
// catalogue says; pairs without an area get {0, 0}. A code outside the catalogue changes
// nothing. Run after SelectChip.
void PrepareAreas(std::uint8_t code);

// All view ranges back to zero. For tests.
void ResetViewRanges();

inline constexpr int FlatPosition(int line, int column)
{
    return line * kLinePositions + column;
}

struct LineColumn {
    int line;
    int column;
    friend bool operator==(const LineColumn&, const LineColumn&) = default;
};

inline constexpr LineColumn SplitPosition(int position)
{
    return {position / kLinePositions, position % kLinePositions};
}

// Bytes as upper-case hex digits, two a byte, `separator` between them: "0A1B", "0A 1B".
std::string HexDigits(std::span<const std::uint8_t> bytes, std::string_view separator = {});
inline std::string HexByte(std::uint8_t byte) { return HexDigits(std::span(&byte, 1)); }

// Value of one hex digit in either case; nothing for any other character.
std::optional<std::uint8_t> HexDigitValue(char32_t c);

// Pure text functions behind the three below.
std::string DumpText(const ViewRange& range); // every byte FF
std::string RenderBytes(std::string_view viewText, std::span<const std::uint8_t> bytes);
void ParseBytes(std::string_view viewText, std::span<std::uint8_t> bytes);
void ParseRomText(std::string_view romText, RomCode& rom);

// The text of an all-FF dump of view 1 to 8's range (empty for a range under 8 bytes);
// nothing for another view number (the view is left alone).
std::optional<std::string> InitAreaViews(unsigned view);

struct ViewUpdate {
    std::string text;
    int caret; // line 0, column 6, or the text's end if it is shorter
};

// The view's text with the first `length` bytes of the area written over it, and the caret the
// view takes. Area numbers outside 1 to 4 render nothing (length 0): the text comes back as it
// was. Nothing for a view number outside 1 to 8.
std::optional<ViewUpdate> RenderAreaView(unsigned view, unsigned area, std::string_view viewText);

// View 0: reads the ROM field text into SelectedRom (area unused); caret 0.
// Views 1 to 8: reads the first `length` bytes of the area from the view text; caret at line 0,
// column 6 (or the text's end if shorter).
// Returns the caret the field takes; nothing for a view number outside 0 to 8.
std::optional<int> ParseAreaView(unsigned view, unsigned area, std::string_view viewText);

// The window's eight hex views, as operations that read or redraw "the views of the active tab
// page" see them. The window implements it over its widgets; tests over plain strings.
class HexViews {
public:
    virtual ~HexViews() = default;
    virtual int TabIndex() const = 0; // 0 "Page 1", 1 "Page 2"
    virtual std::string Text(unsigned view) const = 0;
    virtual void SetText(unsigned view, const std::string& text, int caret) = 0;
    virtual void SetCaret(unsigned view, int caret) = 0;
};

// Renders the area into, or parses it from, the view of pair 1 to 4 on the active tab page;
// with any other tab index nothing is rendered or parsed.
void RenderActiveView(HexViews& views, unsigned pair, unsigned area);
void ParseActiveView(HexViews& views, unsigned pair, unsigned area);

} // namespace wb
