#include "model/hexedit.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/codepage.h"
#include "model/hexview.h"

namespace {

using wb::FlatPosition;
using wb::Key;

const Key kBackspace = Key::Press(Key::Kind::Backspace);
const Key kDelete = Key::Press(Key::Kind::Delete);
const Key kUntyped = Key::Press(Key::Kind::Untyped); // F1, Insert ...
const Key kEnter = Key::Typing(U'\r');
const Key kEscape = Key::Typing(U'\x1B');

std::vector<Key> Typing(std::u32string_view characters)
{
    std::vector<Key> keys;
    for (char32_t c : characters)
        keys.push_back(Key::Typing(c));
    return keys;
}

// The characters of a text, one string each.
std::vector<std::string> Characters(std::string_view text)
{
    std::vector<std::string> out;
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t size = wb::CharacterSizeAt(text, offset);
        out.emplace_back(text.substr(offset, size));
        offset += size;
    }
    return out;
}

std::string Apply(std::string text, const std::vector<wb::TextChange>& changes)
{
    for (const auto& change : changes) {
        auto characters = Characters(text);
        characters.erase(characters.begin() + change.position,
                         characters.begin() + change.position + change.length);
        const auto added = Characters(change.text);
        characters.insert(characters.begin() + change.position, added.begin(), added.end());
        text.clear();
        for (const auto& c : characters)
            text += c;
    }
    return text;
}

using Rule = wb::EditResult (*)(std::string_view, int, Key);

struct FieldCase {
    const char* what;
    std::string text;
    int caret;
    std::vector<Key> keys;
    std::string expectedText;
    int expectedCaret;
};

void RunFieldCases(Rule rule, const std::vector<FieldCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        int caret = c.caret;
        for (const Key& key : c.keys) {
            const wb::EditResult result = rule(text, caret, key);
            EXPECT_TRUE(result.consumed);
            EXPECT_EQ(Apply(text, result.changes), result.text) << "changes describe the edit";
            text = result.text;
            caret = result.caret;
        }
        EXPECT_EQ(text, c.expectedText);
        EXPECT_EQ(caret, c.expectedCaret);
    }
}

const std::string kRom = "FF FF FF FF FF FF FF FF";
const std::string kRom1234 = "12 34 FF FF FF FF FF FF";

TEST(HexEditing, RomFieldRules)
{
    RunFieldCases(wb::EditRomField, {
        {"typed as it looks, spaces included", kRom, 0, Typing(U"12 34"), kRom1234, 5},
        {"a digit on a space goes into the next digit", kRom, 0, Typing(U"1234"), "12 34 FF FF FF FF FF FF", 5},
        {"sixteen digits are eight bytes", kRom, 0, Typing(U"1122334455667788"), "11 22 33 44 55 66 77 88", 23},
        {"backspace over a space writes nothing", kRom1234, 3, {kBackspace}, kRom1234, 2},
        {"backspace over a digit erases it to F", kRom1234, 3, {kBackspace, kBackspace}, "1F 34 FF FF FF FF FF FF", 1},
        {"backspace at the start wraps to the end", kRom1234, 0, {kBackspace}, kRom1234, 23},
        {"a key at the end wraps to the start", kRom, 23, Typing(U"5"), kRom, 0},
        {"and the next key writes there", kRom, 23, Typing(U"55"), "5F FF FF FF FF FF FF FF", 1},
        {"the last digit", kRom, 22, Typing(U"7"), "FF FF FF FF FF FF FF F7", 23},
        {"lower case is written upper case", kRom1234, 0, Typing(U"a"), "A2 34 FF FF FF FF FF FF", 1},
        {"a non-hex key only moves", kRom1234, 0, Typing(U"Gф "), kRom1234, 3},
        {"a key that types nothing changes nothing", kRom1234, 4, {kUntyped, kEnter, kEscape}, kRom1234, 4},
        {"delete writes F", kRom1234, 1, {kDelete}, "1F 34 FF FF FF FF FF FF", 2},
        {"delete on a space only moves", kRom1234, 2, {kDelete}, kRom1234, 3},
        {"a caret past the end counts as the end", kRom1234, 40, {kBackspace}, kRom1234, 22},
    });
}

TEST(HexEditing, ByteFieldRules)
{
    RunFieldCases(wb::EditByteField, {
        {"two digits", "00", 0, Typing(U"73"), "73", 2},
        {"a third key wraps without writing", "00", 0, Typing(U"731"), "73", 0},
        {"backspace at the start wraps to the end", "73", 0, {kBackspace}, "73", 2},
        {"backspace erases to F", "73", 2, {kBackspace, kBackspace}, "FF", 0},
        {"delete writes F", "73", 1, {kDelete}, "7F", 2},
        {"lower case", "00", 0, Typing(U"b"), "B0", 1},
        {"non-hex", "00", 1, Typing(U"x"), "00", 2},
    });
}

// Arrows, Home, End, Page Up/Down, copy, select all, Tab and Shift+Tab move the caret or the
// focus as the widget does: they never write.
TEST(HexEditing, KeysThatOnlyMoveAreLeftToTheWidget)
{
    const std::string view = wb::DumpText({0, 16});
    for (auto kind : {Key::Kind::Left, Key::Kind::Right, Key::Kind::Up, Key::Kind::Down, Key::Kind::Navigation,
                      Key::Kind::FocusMove}) {
        const Key arrow = Key::Press(kind);
        for (const auto& result : {wb::EditRomField(kRom, 5, arrow), wb::EditByteField("00", 1, arrow),
                                   wb::EditHexView(view, 50, arrow, {0, 16})}) {
            EXPECT_FALSE(result.consumed);
            EXPECT_TRUE(result.changes.empty());
        }
        EXPECT_EQ(wb::EditHexView(view, 50, arrow, {0, 16}).caret, 50);
        EXPECT_EQ(wb::EditHexView(view, 50, arrow, {0, 16}).text, view);
    }
}

// A DS2431 data view (16 lines, last line 15) whose byte i holds i.
const wb::ViewRange kRange{0x00, 128};
const std::string kFresh = wb::DumpText(kRange);
const std::string kCounting = [] {
    std::vector<std::uint8_t> bytes(128);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    return wb::RenderBytes(kFresh, bytes);
}();

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return lines;
        start = end + 2;
    }
}

TEST(HexEditing, HexViewRules)
{
    struct Case {
        const char* what;
        const std::string& text;
        int caret;
        std::vector<Key> keys;
        int expectedCaret;
        std::vector<std::pair<int, std::string>> changedLines;
    };
    const std::string ff = "FF FF FF FF FF FF FF";
    const Case cases[] = {
        {"a digit rewrites the character", kFresh, 6, Typing(U"A"), 7,
         {{0, "0000: AF " + ff + "   |   Їяяяяяяя"}}},
        {"a character rewrites the digits", kFresh, 36, Typing(U"z"), 37,
         {{0, "0000: 5A " + ff + "   |   Zяяяяяяя"}}},
        {"Enter writes nothing", kFresh, 36, {kEnter}, 36, {}},
        {"end of the last line wraps to line 0's characters", kFresh, FlatPosition(15, 44), Typing(U"1"),
         FlatPosition(0, 36), {}},
        {"end of a line goes to the next line's characters", kFresh, FlatPosition(3, 44), {kDelete},
         FlatPosition(4, 36), {}},
        {"backspace at the first character goes to the end of the previous line", kFresh, 36, {kBackspace},
         FlatPosition(15, 44), {}},
        {"backspace at the first digit goes after the previous line's digits", kFresh, 6, {kBackspace},
         FlatPosition(15, 29), {}},
        {"backspace at line 1's first digit", kFresh, FlatPosition(1, 6), {kBackspace}, FlatPosition(0, 29), {}},
        {"address column: to the first digit", kFresh, FlatPosition(3, 2), Typing(U"7"), FlatPosition(3, 6), {}},
        {"a digit in the gap goes into the next line's first digit", kCounting, FlatPosition(5, 30), Typing(U"1"),
         FlatPosition(6, 7), {{6, "0030: 10 31 32 33 34 35 36 37   |   ◦1234567"}}},
        {"a digit in the last line's gap has no digit to go to", kCounting, FlatPosition(15, 29), Typing(U"1"),
         FlatPosition(15, 29), {}},
        {"any other key in the gap: to the next line's first digit", kCounting, FlatPosition(5, 30), Typing(U"x"),
         FlatPosition(6, 6), {}},
        {"gap of the last line: to line 0", kCounting, FlatPosition(15, 29), Typing(U"G"), FlatPosition(0, 6), {}},
        {"backspace in the gap: end of the previous line", kCounting, FlatPosition(5, 33), {kBackspace},
         FlatPosition(4, 44), {}},
        {"delete in the digits writes F", kCounting, FlatPosition(5, 6), {kDelete}, FlatPosition(5, 7),
         {{5, "0028: F8 29 2A 2B 2C 2D 2E 2F   |   ш)*+,-./"}}},
        {"delete in the characters writes FFh", kCounting, FlatPosition(5, 37), {kDelete}, FlatPosition(5, 38),
         {{5, "0028: 28 FF 2A 2B 2C 2D 2E 2F   |   (я*+,-./"}}},
        {"backspace erases the digit before", kCounting, FlatPosition(5, 8), {kBackspace}, FlatPosition(5, 7),
         {{5, "0028: 2F 29 2A 2B 2C 2D 2E 2F   |   /)*+,-./"}}},
        {"backspace over a space writes nothing", kCounting, FlatPosition(5, 9), {kBackspace}, FlatPosition(5, 8), {}},
        {"backspace in the characters erases the byte", kCounting, FlatPosition(5, 38), {kBackspace},
         FlatPosition(5, 37), {{5, "0028: 28 FF 2A 2B 2C 2D 2E 2F   |   (я*+,-./"}}},
        {"a digit on a space goes into the next byte's first digit", kCounting, FlatPosition(5, 8), Typing(U"1"),
         FlatPosition(5, 10), {{5, "0028: 28 19 2A 2B 2C 2D 2E 2F   |   (◦*+,-./"}}},
        {"delete on a space only steps over it", kCounting, FlatPosition(5, 8), {kDelete}, FlatPosition(5, 9), {}},
        {"a non-hex key in the digits only moves", kCounting, FlatPosition(5, 7), Typing(U"g"), FlatPosition(5, 8), {}},
        {"overwriting a whole line as it looks", kCounting, FlatPosition(5, 6), Typing(U"01 23 45 67 89 ab cd ef"),
         FlatPosition(5, 29), {{5, "0028: 01 23 45 67 89 AB CD EF   |   ◦#Eg‰«Нп"}}},
        {"or without its spaces", kCounting, FlatPosition(5, 6), Typing(U"0123456789abcdef"), FlatPosition(5, 29),
         {{5, "0028: 01 23 45 67 89 AB CD EF   |   ◦#Eg‰«Нп"}}},
        {"column 45 counts as the end of the line", kFresh, FlatPosition(2, 45), Typing(U"1"), FlatPosition(3, 36), {}},
        {"a caret past the text counts as the end of the last line", kFresh, 99999, Typing(U"1"),
         FlatPosition(0, 36), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        int caret = c.caret;
        for (const Key& key : c.keys) {
            const wb::EditResult result = wb::EditHexView(text, caret, key, kRange);
            EXPECT_TRUE(result.consumed);
            EXPECT_EQ(Apply(text, result.changes), result.text);
            text = result.text;
            caret = result.caret;
        }
        EXPECT_EQ(caret, c.expectedCaret);
        auto expected = Lines(c.text);
        for (const auto& [line, content] : c.changedLines)
            expected[line] = content;
        EXPECT_EQ(Lines(text), expected);
    }
}

TEST(HexEditing, CharacterColumnTakesTheCodePageByte)
{
    struct Case {
        Key key;
        std::string pairAndCharacter;
    };
    for (const auto& c : {
             Case{Key::Typing(U'1'), "31 1"},       Case{Key::Typing(U' '), "20  "},
             Case{Key::Typing(U'a'), "41 A"},       Case{Key::Typing(U'а'), "E0 а"}, // Cyrillic keeps its case
             Case{Key::Typing(U'я'), "FF я"},       Case{Key::Typing(U'€'), "88 €"},
             Case{Key::Typing(U'ü'), "3F ?"},       Case{kDelete, "FF я"},
         }) {
        SCOPED_TRACE(c.pairAndCharacter);
        const auto result = wb::EditHexView(kCounting, FlatPosition(2, 36), c.key, kRange);
        const auto line = Characters(Lines(result.text)[2]);
        EXPECT_EQ(line[6] + line[7] + " " + line[36], c.pairAndCharacter);
        EXPECT_EQ(result.caret, FlatPosition(2, 37));
    }
}

// Insert, Escape, Enter, the F-keys and control characters change nothing, not even the
// caret, wherever it stands: they once wrote 1Fh into a character column.
TEST(HexEditing, KeysThatTypeNothingPrintableChangeNothing)
{
    const std::vector<Key> keys{kUntyped, kEnter, kEscape, Key::Typing(U'\t'), Key::Typing(U'\x01'),
                                Key::Typing(U'\x1F'), Key::Typing(U'\x7F')};
    for (const Key& key : keys) {
        for (int column : {2, 6, 8, 30, 36, 40, 44}) {
            const int caret = FlatPosition(3, column);
            const auto result = wb::EditHexView(kCounting, caret, key, kRange);
            EXPECT_TRUE(result.consumed);
            EXPECT_EQ(result.text, kCounting) << column;
            EXPECT_EQ(result.caret, caret) << column;
        }
        for (int caret : {0, 2, 22, 23}) {
            EXPECT_EQ(wb::EditRomField(kRom1234, caret, key).text, kRom1234);
            EXPECT_EQ(wb::EditRomField(kRom1234, caret, key).caret, caret);
        }
        EXPECT_EQ(wb::EditByteField("73", 1, key).caret, 1);
    }
}

// A click on the space between two bytes puts the caret on the next byte's first digit.
TEST(HexEditing, AClickBetweenBytesLandsOnTheNextBytesFirstDigit)
{
    EXPECT_EQ(wb::RomFieldClickCaret(2), 3);
    EXPECT_EQ(wb::RomFieldClickCaret(20), 21);
    for (int caret : {0, 1, 3, 22, 23})
        EXPECT_EQ(wb::RomFieldClickCaret(caret), caret);
    EXPECT_EQ(wb::HexViewClickCaret(FlatPosition(4, 8)), FlatPosition(4, 9));
    EXPECT_EQ(wb::HexViewClickCaret(FlatPosition(4, 26)), FlatPosition(4, 27));
    for (int column : {0, 5, 6, 7, 28, 29, 33, 36, 44})
        EXPECT_EQ(wb::HexViewClickCaret(FlatPosition(4, column)), FlatPosition(4, column)) << column;
}

TEST(HexEditing, ViewWithoutLinesIgnoresKeys)
{
    const auto result = wb::EditHexView("", 0, Key::Typing(U'1'), {0, 0});
    EXPECT_TRUE(result.consumed);
    EXPECT_EQ(result.text, "");
    EXPECT_EQ(result.caret, 0);
}

// Whatever is typed wherever, the dump keeps its layout, its digits stay hex and every
// character shows the byte its digits hold.
TEST(HexEditing, NoKeySequenceDamagesAView)
{
    const std::vector<Key> pool = {
        Key::Typing(U'0'), Key::Typing(U'9'), Key::Typing(U'c'), Key::Typing(U'F'), Key::Typing(U'z'),
        Key::Typing(U'я'), Key::Typing(U'€'), Key::Typing(U'ü'), Key::Typing(U' '), kEnter,
        kBackspace, kDelete, kUntyped, Key::Press(Key::Kind::Left), Key::Press(Key::Kind::Down),
        Key::Press(Key::Kind::Navigation)};
    const auto original = Lines(kCounting);
    std::mt19937 random(2431);
    std::string text = kCounting;
    int caret = 0;
    for (int step = 0; step < 5000; ++step) {
        if (step % 7 == 0)
            caret = static_cast<int>(random() % (16 * 46)); // a mouse click
        const Key key = pool[random() % pool.size()];
        const auto result = wb::EditHexView(text, caret, key, kRange);
        const bool arrow = key.kind == Key::Kind::Left || key.kind == Key::Kind::Down || key.kind == Key::Kind::Navigation;
        ASSERT_EQ(result.consumed, !arrow);
        ASSERT_EQ(Apply(text, result.changes), result.text);
        text = result.text;
        if (!arrow) {
            caret = result.caret;
            ASSERT_GE(caret, 0);
            ASSERT_LE(caret, FlatPosition(15, 44));
        }
    }
    const auto lines = Lines(text);
    ASSERT_EQ(lines.size(), original.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const auto now = Characters(lines[k]);
        const auto before = Characters(original[k]);
        ASSERT_EQ(now.size(), 44u);
        for (int column = 0; column < 44; ++column) {
            const bool digit = column >= 6 && column <= 28 && (column - 6) % 3 != 2;
            if (digit) {
                EXPECT_NE(std::string("0123456789ABCDEF").find(now[column]), std::string::npos) << k << ":" << column;
            } else if (column < 36) {
                EXPECT_EQ(now[column], before[column]) << k << ":" << column;
            }
        }
        for (int j = 0; j < 8; ++j) {
            const auto value = static_cast<std::uint8_t>(std::stoi(now[6 + 3 * j] + now[7 + 3 * j], nullptr, 16));
            EXPECT_EQ(now[36 + j], wb::DisplayCharacter(value)) << k << ":" << j;
        }
    }
}

} // namespace
