#include "model/hexview.h"

#include <algorithm>

#include "model/codepage.h"

namespace wb {

std::array<ViewRange, kViewCount> ViewRanges{};

namespace {

constexpr char kUpperDigits[] = "0123456789ABCDEF";
constexpr std::uint8_t kErasedDigit = 0xF;

// Calls visit(line number, line without its break, the break as it was) for every line.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit)
{
    std::size_t start = 0;
    for (int line = 0;; ++line) {
        const std::size_t newline = text.find('\n', start);
        std::string_view body = text.substr(start, newline == std::string_view::npos
                                                       ? std::string_view::npos
                                                       : newline - start);
        std::string_view lineBreak = newline == std::string_view::npos ? std::string_view{}
                                                                       : text.substr(newline, 1);
        if (!body.empty() && body.back() == '\r') {
            body.remove_suffix(1);
            lineBreak = text.substr(start + body.size(), lineBreak.size() + 1);
        }
        if (!visit(line, body, lineBreak) || newline == std::string_view::npos)
            return;
        start = newline + 1;
    }
}

bool IsDigitColumn(int column)
{
    return column >= kFirstHexColumn && column <= kLastHexColumn &&
           (column - kFirstHexColumn) % 3 != 2;
}

// Byte number within the line of a digit column, and whether it is the high digit.
int PairOfColumn(int column)
{
    return (column - kFirstHexColumn) / 3;
}

bool IsHighDigitColumn(int column)
{
    return (column - kFirstHexColumn) % 3 == 0;
}

std::uint8_t DigitOrErased(std::string_view character)
{
    if (character.size() != 1)
        return kErasedDigit;
    return HexDigitValue(static_cast<unsigned char>(character[0])).value_or(kErasedDigit);
}

int CaretAtFirstDigit(std::string_view text)
{
    return LocateCharacter(text, kFirstHexColumn) ? kFirstHexColumn
                                                  : static_cast<int>(CharacterCount(text));
}

} // namespace

ViewRange ViewRangeOf(unsigned view)
{
    if (view < 1 || view > kViewCount)
        return {};
    return ViewRanges[view - 1];
}

std::optional<unsigned> PageView(int tabIndex, unsigned pair)
{
    if (pair < 1 || pair > kViewCount / 2 || (tabIndex != 0 && tabIndex != 1))
        return std::nullopt;
    return 2 * pair - 1 + static_cast<unsigned>(tabIndex);
}

void PrepareAreas(std::uint8_t code)
{
    const CatalogueEntry* entry = FindChip(code);
    if (entry == nullptr)
        return;
    for (std::size_t pair = 0; pair < entry->viewAreas.size(); ++pair) {
        ViewRange range;
        if (const MemoryArea* area = Area(entry->viewAreas[pair]))
            range = ViewRange{area->base, area->length};
        ViewRanges[2 * pair] = range;
        ViewRanges[2 * pair + 1] = range;
    }
}

void ResetViewRanges()
{
    ViewRanges.fill(ViewRange{});
}

std::string HexDigits(std::span<const std::uint8_t> bytes, std::string_view separator)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        if (k > 0)
            text += separator;
        text += kDigits[bytes[k] >> 4];
        text += kDigits[bytes[k] & 0x0F];
    }
    return text;
}

std::optional<std::uint8_t> HexDigitValue(char32_t c)
{
    if (c >= '0' && c <= '9')
        return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<std::uint8_t>(c - 'a' + 10);
    return std::nullopt;
}

std::string DumpText(const ViewRange& range)
{
    const std::uint32_t lines = range.length / 8;
    const std::string_view erased = DisplayCharacter(0xFF);
    std::string text;
    text.reserve(lines * (kLinePositions + 8 * (erased.size() - 1)));
    for (std::uint32_t k = 0; k < lines; ++k) {
        if (k > 0)
            text += "\r\n";
        // Four digits keep every line 44 characters; no catalogue range reaches 10000h.
        const std::uint32_t address = (range.start + 8 * k) & 0xFFFF;
        for (int shift = 12; shift >= 0; shift -= 4)
            text += kUpperDigits[(address >> shift) & 0xF];
        text += ": FF FF FF FF FF FF FF FF   |   ";
        for (int j = 0; j < 8; ++j)
            text += erased;
    }
    return text;
}

std::string RenderBytes(std::string_view viewText, std::span<const std::uint8_t> bytes)
{
    std::string out;
    out.reserve(viewText.size() + viewText.size() / 2);
    ForEachLine(viewText, [&](int line, std::string_view body, std::string_view lineBreak) {
        const std::size_t first = 8 * static_cast<std::size_t>(line);
        if (first >= bytes.size()) {
            out += body;
        } else {
            std::size_t offset = 0;
            for (int column = 0; offset < body.size(); ++column) {
                const std::size_t size = CharacterSizeAt(body, offset);
                if (IsDigitColumn(column) && first + PairOfColumn(column) < bytes.size()) {
                    const std::uint8_t b = bytes[first + PairOfColumn(column)];
                    out += kUpperDigits[IsHighDigitColumn(column) ? b >> 4 : b & 0xF];
                } else if (column >= kFirstCharColumn && column < kLineEndColumn &&
                           first + (column - kFirstCharColumn) < bytes.size()) {
                    out += DisplayCharacter(bytes[first + (column - kFirstCharColumn)]);
                } else if (size == 1) {
                    out += body[offset];
                } else {
                    out += body.substr(offset, size);
                }
                offset += size;
            }
        }
        out += lineBreak;
        return true;
    });
    return out;
}

void ParseBytes(std::string_view viewText, std::span<std::uint8_t> bytes)
{
    ForEachLine(viewText, [&](int line, std::string_view body, std::string_view) {
        const std::size_t first = 8 * static_cast<std::size_t>(line);
        if (first >= bytes.size())
            return false;
        // A digit the line does not hold stays -1, and its byte is not stored.
        std::array<int, 16> digits;
        digits.fill(-1);
        std::size_t offset = 0;
        for (int column = 0; offset < body.size() && column <= kLastHexColumn; ++column) {
            const std::size_t size = CharacterSizeAt(body, offset);
            if (IsDigitColumn(column))
                digits[2 * PairOfColumn(column) + (IsHighDigitColumn(column) ? 0 : 1)] =
                    DigitOrErased(body.substr(offset, size));
            offset += size;
        }
        for (std::size_t j = 0; j < 8 && first + j < bytes.size(); ++j)
            if (digits[2 * j] >= 0 && digits[2 * j + 1] >= 0)
                bytes[first + j] = static_cast<std::uint8_t>(digits[2 * j] << 4 | digits[2 * j + 1]);
        return true;
    });
}

void ParseRomText(std::string_view romText, RomCode& rom)
{
    std::array<int, 16> digits;
    digits.fill(-1);
    std::size_t offset = 0;
    for (int column = 0; offset < romText.size() && column < kRomFieldLength; ++column) {
        const std::size_t size = CharacterSizeAt(romText, offset);
        if (column % 3 != 2)
            digits[2 * (column / 3) + column % 3] = DigitOrErased(romText.substr(offset, size));
        offset += size;
    }
    for (std::size_t j = 0; j < rom.size(); ++j)
        if (digits[2 * j] >= 0 && digits[2 * j + 1] >= 0)
            rom[j] = static_cast<std::uint8_t>(digits[2 * j] << 4 | digits[2 * j + 1]);
}

std::optional<std::string> InitAreaViews(unsigned view)
{
    if (view < 1 || view > kViewCount)
        return std::nullopt;
    return DumpText(ViewRanges[view - 1]);
}

std::optional<ViewUpdate> RenderAreaView(unsigned view, unsigned area, std::string_view viewText)
{
    if (view < 1 || view > kViewCount)
        return std::nullopt;
    std::span<const std::uint8_t> bytes;
    if (const MemoryArea* source = Area(area))
        bytes = std::span(source->bytes).first(std::min<std::size_t>(source->length, kAreaCapacity));
    ViewUpdate update{RenderBytes(viewText, bytes), 0};
    update.caret = CaretAtFirstDigit(update.text);
    return update;
}

std::optional<int> ParseAreaView(unsigned view, unsigned area, std::string_view viewText)
{
    if (view == 0) {
        ParseRomText(viewText, SelectedRom);
        return 0;
    }
    if (view > kViewCount)
        return std::nullopt;
    if (MemoryArea* target = Area(area))
        ParseBytes(viewText, std::span(target->bytes).first(std::min<std::size_t>(target->length, kAreaCapacity)));
    return CaretAtFirstDigit(viewText);
}

void RenderActiveView(HexViews& views, unsigned pair, unsigned area)
{
    const auto view = PageView(views.TabIndex(), pair);
    if (!view)
        return;
    if (auto update = RenderAreaView(*view, area, views.Text(*view)))
        views.SetText(*view, update->text, update->caret);
}

void ParseActiveView(HexViews& views, unsigned pair, unsigned area)
{
    const auto view = PageView(views.TabIndex(), pair);
    if (!view)
        return;
    if (const auto caret = ParseAreaView(*view, area, views.Text(*view)))
        views.SetCaret(*view, *caret);
}

} // namespace wb
