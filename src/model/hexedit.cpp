#include "model/hexedit.h"

#include <algorithm>
#include <optional>

#include "model/codepage.h"

namespace wb {
namespace {

constexpr char kUpperDigits[] = "0123456789ABCDEF";

// Keys the widget handles itself: they move the caret or the focus, or copy, and never write.
bool LeftToWidget(Key key)
{
    switch (key.kind) {
    case Key::Kind::Left:
    case Key::Kind::Right:
    case Key::Kind::Up:
    case Key::Kind::Down:
    case Key::Kind::Navigation:
    case Key::Kind::FocusMove:
        return true;
    default:
        return false;
    }
}

// A key that types nothing printable: it changes nothing, not even the caret.
bool TypesNothing(Key key)
{
    if (key.kind == Key::Kind::Untyped)
        return true;
    return key.kind == Key::Kind::Typed && (key.character < 0x20 || key.character == 0x7F);
}

// The upper-case digit a key writes into a hex position: Delete writes the erased digit F.
std::optional<char> DigitOfKey(Key key)
{
    if (key.kind == Key::Kind::Delete)
        return 'F';
    if (key.kind != Key::Kind::Typed)
        return std::nullopt;
    const auto value = HexDigitValue(key.character);
    if (!value)
        return std::nullopt;
    return kUpperDigits[*value];
}

// Overwrites characters of a text in place, addressed by line and column (a field is one
// line). Writes the text lacks room for are left out, so no write can change the layout.
class Overwriter {
public:
    Overwriter(std::string_view text, int caret, bool multiLine)
        : result_{std::string(text), caret, true, {}}, multiLine_(multiLine)
    {
    }

    // The character at line/column, or empty if the text has none there.
    std::string_view Read(int line, int column) const
    {
        const auto span = Locate(line, column, 1);
        return span ? std::string_view(result_.text).substr(span->offset, span->size)
                    : std::string_view{};
    }

    void Write(int line, int column, std::string_view characters)
    {
        const int count = static_cast<int>(CharacterCount(characters));
        const auto span = Locate(line, column, count);
        if (!span || std::string_view(result_.text).substr(span->offset, span->size) == characters)
            return;
        result_.text.replace(span->offset, span->size, characters);
        result_.changes.push_back(TextChange{FlatPosition(line, column), count, std::string(characters)});
    }

    EditResult Finish(int caret)
    {
        result_.caret = caret;
        return std::move(result_);
    }

private:
    struct Span {
        std::size_t offset;
        std::size_t size;
    };

    std::optional<Span> Locate(int line, int column, int count) const
    {
        const std::string_view text = result_.text;
        std::size_t start = 0;
        std::size_t end = text.size();
        if (multiLine_) {
            for (int k = 0; k < line; ++k) {
                start = text.find('\n', start);
                if (start == std::string_view::npos)
                    return std::nullopt;
                ++start;
            }
            end = std::min(text.find('\n', start), text.size());
            if (end > start && text[end - 1] == '\r')
                --end;
        }
        const std::string_view body = text.substr(start, end - start);
        std::size_t offset = 0;
        for (int c = 0; c < column; ++c) {
            if (offset >= body.size())
                return std::nullopt;
            offset += CharacterSizeAt(body, offset);
        }
        std::size_t size = 0;
        for (int c = 0; c < count; ++c) {
            if (offset + size >= body.size())
                return std::nullopt;
            size += CharacterSizeAt(body, offset + size);
        }
        return Span{start + offset, size};
    }

    EditResult result_;
    bool multiLine_;
};

// The ROM field and the byte fields share one rule set: digits at positions p with
// p mod 3 != 2, separator spaces at p mod 3 == 2 (the byte field has none), carets 0..length.
EditResult EditHexField(std::string_view text, int caret, Key key, int length)
{
    if (LeftToWidget(key))
        return {std::string(text), caret, false, {}};

    const int p = std::clamp(caret, 0, length);
    const auto isDigitPosition = [](int position) { return position % 3 != 2; };
    Overwriter field(text, p, false);
    if (TypesNothing(key))
        return field.Finish(p);

    if (key.kind == Key::Kind::Backspace) {
        const int q = p - 1;
        if (q < 0)
            return field.Finish(length);
        if (isDigitPosition(q))
            field.Write(0, q, "F");
        return field.Finish(q);
    }

    if (p >= length)
        return field.Finish(0); // at the end: wrap to the start, write nothing
    const auto digit = DigitOfKey(key);
    // A digit typed on a space goes into the next digit; Delete there only steps over it.
    const int at = isDigitPosition(p) ? p : key.kind == Key::Kind::Typed ? p + 1 : -1;
    if (digit && at >= 0) {
        field.Write(0, at, std::string_view(&*digit, 1));
        return field.Finish(at + 1);
    }
    return field.Finish(p + 1);
}

void RewriteCharacterFromDigits(Overwriter& view, int line, int pair)
{
    const auto digit = [&](int column) {
        const std::string_view c = view.Read(line, column);
        return c.size() == 1 ? HexDigitValue(static_cast<unsigned char>(c[0])).value_or(0xF) : 0xF;
    };
    const int column = kFirstHexColumn + 3 * pair;
    const auto value = static_cast<std::uint8_t>(digit(column) << 4 | digit(column + 1));
    view.Write(line, kFirstCharColumn + pair, DisplayCharacter(value));
}

void WriteByteFromCharacterColumn(Overwriter& view, int line, int pair, std::uint8_t value)
{
    view.Write(line, kFirstCharColumn + pair, DisplayCharacter(value));
    const char digits[2] = {kUpperDigits[value >> 4], kUpperDigits[value & 0xF]};
    view.Write(line, kFirstHexColumn + 3 * pair, std::string_view(digits, 2));
}

// The byte a key writes into a character column.
std::uint8_t ByteOfKey(Key key)
{
    if (key.kind == Key::Kind::Delete)
        return 0xFF;
    if (key.kind != Key::Kind::Typed)
        return 0x1F;
    char32_t c = key.character;
    if (c >= 'a' && c <= 'z')
        c = c - 'a' + 'A';
    // A character the code page lacks becomes "?", as any conversion to the code page does.
    const std::uint8_t code = UnicodeToCp1251(c).value_or(std::uint8_t{'?'});
    return std::max<std::uint8_t>(code, 0x1F);
}

bool IsDigitColumn(int column)
{
    return column >= kFirstHexColumn && column <= kLastHexColumn &&
           (column - kFirstHexColumn) % 3 != 2;
}

} // namespace

EditResult EditRomField(std::string_view text, int caret, Key key)
{
    return EditHexField(text, caret, key, kRomFieldLength);
}

EditResult EditByteField(std::string_view text, int caret, Key key)
{
    return EditHexField(text, caret, key, 2);
}

int RomFieldClickCaret(int caret)
{
    return caret >= 0 && caret < kRomFieldLength && caret % 3 == 2 ? caret + 1 : caret;
}

int HexViewClickCaret(int caret)
{
    const auto [line, column] = SplitPosition(std::max(caret, 0));
    const bool betweenBytes = column > kFirstHexColumn && column < kLastHexColumn && (column - kFirstHexColumn) % 3 == 2;
    return betweenBytes ? FlatPosition(line, column + 1) : caret;
}

EditResult EditHexView(std::string_view text, int caret, Key key, const ViewRange& range)
{
    if (LeftToWidget(key))
        return {std::string(text), caret, false, {}};
    Overwriter view(text, caret, true);
    if (range.length < 8)
        return view.Finish(caret);

    const int lastLine = static_cast<int>((range.length - 1) / 8);
    auto [line, column] = SplitPosition(std::max(caret, 0));
    if (line > lastLine)
        line = lastLine, column = kLineEndColumn;
    column = std::min(column, kLineEndColumn);
    if (TypesNothing(key))
        return view.Finish(FlatPosition(line, column));
    const int previousLine = line == 0 ? lastLine : line - 1;
    const int nextLine = line == lastLine ? 0 : line + 1;

    if (key.kind == Key::Kind::Backspace) {
        const int d = column - 1;
        if (d < kFirstHexColumn)
            return view.Finish(FlatPosition(previousLine, kAfterHexColumn));
        if (d <= kLastHexColumn) {
            if (IsDigitColumn(d)) {
                view.Write(line, d, "F");
                RewriteCharacterFromDigits(view, line, (d - kFirstHexColumn) / 3);
            }
            return view.Finish(FlatPosition(line, d));
        }
        if (d < kFirstCharColumn)
            return view.Finish(FlatPosition(previousLine, kLineEndColumn));
        WriteByteFromCharacterColumn(view, line, d - kFirstCharColumn, 0xFF);
        return view.Finish(FlatPosition(line, d));
    }

    // Delete is "F" in the hex part and FFh in a character column; elsewhere no key writes.
    if (column >= kLineEndColumn)
        return view.Finish(FlatPosition(nextLine, kFirstCharColumn));
    if (column >= kFirstCharColumn) {
        WriteByteFromCharacterColumn(view, line, column - kFirstCharColumn, ByteOfKey(key));
        return view.Finish(FlatPosition(line, column + 1));
    }
    const auto digit = DigitOfKey(key);
    if (column >= kAfterHexColumn) {
        // A digit typed in the gap goes to the next line's first digit; past the last line's
        // end there is none, and nothing wraps round to overwrite line 0.
        if (digit && key.kind == Key::Kind::Typed) {
            if (line == lastLine)
                return view.Finish(FlatPosition(line, column));
            view.Write(nextLine, kFirstHexColumn, std::string_view(&*digit, 1));
            RewriteCharacterFromDigits(view, nextLine, 0);
            return view.Finish(FlatPosition(nextLine, kFirstHexColumn + 1));
        }
        return view.Finish(FlatPosition(nextLine, kFirstHexColumn));
    }
    if (column < kFirstHexColumn)
        return view.Finish(FlatPosition(line, kFirstHexColumn));
    // A digit typed on a space goes into the next byte's first digit; Delete there only steps.
    const int at = IsDigitColumn(column) ? column : key.kind == Key::Kind::Typed ? column + 1 : -1;
    if (digit && at >= 0) {
        view.Write(line, at, std::string_view(&*digit, 1));
        RewriteCharacterFromDigits(view, line, (at - kFirstHexColumn) / 3);
        return view.Finish(FlatPosition(line, at + 1));
    }
    return view.Finish(FlatPosition(line, column + 1));
}

} // namespace wb
