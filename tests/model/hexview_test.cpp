#include "model/hexview.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/chipfunctions.h"
#include "model/codepage.h"
#include "model_fixture.h"

namespace {

const std::string kErasedLineTail = ": FF FF FF FF FF FF FF FF   |   яяяяяяяя";

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return lines;
        start = end + 2;
    }
}

std::string Utf8(char32_t c)
{
    std::string s;
    wb::AppendUtf8(s, c);
    return s;
}

class HexViews : public modeltest::ModelTest {};

TEST_F(HexViews, FreshDumpsAfterChoosingDs2431)
{
    Choose(0x2D);
    struct Case {
        unsigned view;
        std::vector<std::string> addresses;
    };
    std::vector<std::string> area1;
    for (int k = 0; k < 16; ++k) {
        char address[5];
        std::snprintf(address, sizeof address, "%04X", 8 * k);
        area1.push_back(address);
    }
    for (const auto& c : {Case{1, area1}, Case{2, area1}, Case{3, {"0080"}}, Case{4, {"0080"}},
                          Case{5, {"0000"}}, Case{6, {"0000"}}}) {
        SCOPED_TRACE("view " + std::to_string(c.view));
        std::vector<std::string> expected;
        for (const auto& address : c.addresses)
            expected.push_back(address + kErasedLineTail);
        EXPECT_EQ(Lines(views.texts[c.view]), expected);
    }
    EXPECT_EQ(views.texts[3], "0080: FF FF FF FF FF FF FF FF   |   яяяяяяяя") << "no break after the last line";
    EXPECT_EQ(views.texts[7], "");
    EXPECT_EQ(views.texts[8], "");
}

TEST_F(HexViews, Ds1996DumpHas1024LinesOf46Positions)
{
    Choose(0x0C);
    const std::string& text = views.texts[1];
    const auto lines = Lines(text);
    ASSERT_EQ(lines.size(), 1024u);
    EXPECT_EQ(lines.back(), "1FF8" + kErasedLineTail);
    EXPECT_EQ(wb::CharacterCount(text), 1024u * 46 - 2);
    // Line k, column c is character 46k + c.
    const auto at = [&text](int line, int column) {
        const auto span = wb::LocateCharacter(text, wb::FlatPosition(line, column));
        return text.substr(span->offset, span->size);
    };
    EXPECT_EQ(at(1023, 0), "1");
    EXPECT_EQ(at(1023, 3), "8");
    EXPECT_EQ(at(512, 32), "|");
    EXPECT_EQ(at(700, 43), "я");
}

TEST_F(HexViews, RenderShowsDigitsAndTheCodePageCharacter)
{
    Choose(0x28);
    const std::array<std::uint8_t, 8> bytes{0x00, 0x1F, 0x41, 0xFF, 0x0A, 0x20, 0x7F, 0x80};
    std::copy(bytes.begin(), bytes.end(), wb::Area(1)->bytes.begin());

    const auto update = wb::RenderAreaView(1, 1, views.texts[1]);

    ASSERT_TRUE(update);
    // Bytes without a visible character show the white bullet (U+25E6), never an empty box.
    EXPECT_EQ(update->text, "0000: 00 1F 41 FF 0A 20 7F 80   |   ◦◦Aя◦ ◦Ђ");
    EXPECT_EQ(update->caret, 6);
}

TEST_F(HexViews, RenderOverwritesOnlyTheAreaBytesOfAnEditedText)
{
    Choose(0x2D);
    // A user's working copy: a changed byte, and a text the view holds beyond the area.
    std::string edited = views.texts[1];
    edited.replace(0, 4, "ABCD"); // the address column is never rewritten
    wb::Area(3)->bytes.fill(0x11); // area 3: 8 bytes, rendered into a 128-byte view
    const auto update = wb::RenderAreaView(1, 3, edited);
    ASSERT_TRUE(update);
    const auto lines = Lines(update->text);
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0], "ABCD: 11 11 11 11 11 11 11 11   |   ◦◦◦◦◦◦◦◦");
    EXPECT_EQ(lines[1], "0008" + kErasedLineTail);

    // No place for bytes past the text's lines, and no area renders nothing.
    wb::Area(1)->bytes.fill(0x22);
    EXPECT_EQ(wb::RenderAreaView(3, 1, views.texts[3])->text,
              "0080: 22 22 22 22 22 22 22 22   |   \"\"\"\"\"\"\"\"");
    for (unsigned area : {0u, 4u, 5u}) {
        const auto none = wb::RenderAreaView(1, area, edited);
        EXPECT_EQ(none->text, edited) << area;
        EXPECT_EQ(none->caret, 6) << area;
    }
    EXPECT_EQ(wb::RenderAreaView(7, 1, "")->caret, 0) << "an empty view's caret stays at its start";
    EXPECT_FALSE(wb::RenderAreaView(0, 1, edited));
    EXPECT_FALSE(wb::RenderAreaView(9, 1, edited));
    EXPECT_FALSE(wb::InitAreaViews(0));
    EXPECT_FALSE(wb::InitAreaViews(9));
}

TEST_F(HexViews, ParseReadsOnlyTheDigits)
{
    Choose(0x2D);
    wb::Area(3)->bytes.fill(0x00);
    struct Case {
        const char* text;
        std::array<std::uint8_t, 8> bytes;
    };
    for (const auto& c : {
             // The character column and the address are display only.
             Case{"9999: 12 34 56 78 9A BC DE F0   |   AAAAAAAA", {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}},
             Case{"0000: ab cd ef 0a 1b 2c 3d 4e   |   яяяяяяяя", {0xAB, 0xCD, 0xEF, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E}},
             // A character that is no hex digit reads as F, the erased digit.
             Case{"0000: G1 1я ?? 00 00 00 00 00   |   яяяяяяяя", {0xF1, 0x1F, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}},
             // Bytes the text has no digits for keep their value.
             Case{"0000: 01 02 0", {0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
         }) {
        SCOPED_TRACE(c.text);
        wb::Area(3)->bytes.fill(0x00);
        EXPECT_EQ(wb::ParseAreaView(5, 3, c.text), 6) << "caret to line 0, column 6";
        EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), wb::Area(3)->bytes.begin()));
    }
    EXPECT_EQ(wb::Area(3)->bytes[8], 0x00) << "nothing past the area's length";
    EXPECT_FALSE(wb::ParseAreaView(9, 1, views.texts[1]));
}

TEST_F(HexViews, ParseOfTheRomFieldFillsSelectedRom)
{
    EXPECT_EQ(wb::ParseAreaView(0, 7, "28 FF 4C 2A 30 17 04 9B"), 0);
    EXPECT_EQ(wb::SelectedRom, (wb::RomCode{0x28, 0xFF, 0x4C, 0x2A, 0x30, 0x17, 0x04, 0x9B}));
    wb::ParseAreaView(0, 0, "2d-00 00 00 00 00 00 0x");
    EXPECT_EQ(wb::SelectedRom, (wb::RomCode{0x2D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0F}));
    wb::ParseAreaView(0, 0, wb::kInitialRomText);
    EXPECT_EQ(wb::SelectedRom, (wb::RomCode{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(HexViews, EveryByteSurvivesRenderAndParse)
{
    Choose(0x0C);
    std::mt19937 random(1996);
    std::vector<std::uint8_t> bytes(8192);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = i < 256 ? static_cast<std::uint8_t>(i) : static_cast<std::uint8_t>(random());
    std::copy(bytes.begin(), bytes.end(), wb::Area(1)->bytes.begin());

    const std::string text = wb::RenderAreaView(1, 1, views.texts[1])->text;
    wb::EraseArea(1);
    wb::ParseAreaView(1, 1, text);

    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), wb::Area(1)->bytes.begin()));
    EXPECT_EQ(wb::CharacterCount(text), 1024u * 46 - 2) << "rendering keeps the layout";
    EXPECT_EQ(wb::RenderAreaView(1, 1, text)->text, text);
}

TEST(CodePage, TheCharacterColumnSpeaksWindows1251)
{
    for (unsigned b = 0; b < 256; ++b) {
        const auto code = static_cast<std::uint8_t>(b);
        EXPECT_EQ(wb::UnicodeToCp1251(wb::Cp1251ToUnicode(code)), code) << b;
        const bool invisible = b < 0x20 || b == 0x7F || b == 0x98 || b == 0xAD;
        EXPECT_EQ(wb::DisplayCharacter(code), invisible ? "◦" : Utf8(wb::Cp1251ToUnicode(code))) << b;
    }
    EXPECT_EQ(wb::DisplayCharacter(0xFF), "я");
    EXPECT_EQ(wb::DisplayCharacter(0xC0), "А");
    EXPECT_EQ(wb::DisplayCharacter(0xAF), "Ї");
    EXPECT_EQ(wb::DisplayCharacter(0x88), "€");
    EXPECT_EQ(wb::DisplayCharacter(0xB9), "№");
    EXPECT_EQ(wb::Cp1251ToUnicode(0x98), 0x0098) << "unassigned: kept as the C1 control";
    EXPECT_EQ(wb::UnicodeToCp1251(U'ü'), std::nullopt);
    EXPECT_EQ(wb::UnicodeToCp1251(U'😀'), std::nullopt);

    // Positions count characters; a broken sequence counts byte by byte and never overruns.
    EXPECT_EQ(wb::CharacterCount("яЂ€a"), 4u);
    EXPECT_EQ(wb::CharacterCount("a\xD1"), 2u);
    EXPECT_EQ(wb::CharacterCount("\xE2\x82z"), 3u);
    EXPECT_EQ(wb::LocateCharacter("a€b", 2)->offset, 4u);
    EXPECT_FALSE(wb::LocateCharacter("ab", 2));
}

TEST(PageViews, EachTabPageHasOneViewOfEveryPair)
{
    EXPECT_EQ(wb::PageView(0, 1), 1u);
    EXPECT_EQ(wb::PageView(1, 1), 2u);
    EXPECT_EQ(wb::PageView(0, 4), 7u);
    EXPECT_EQ(wb::PageView(1, 3), 6u);
    EXPECT_FALSE(wb::PageView(2, 1));
    EXPECT_FALSE(wb::PageView(-1, 1));
    EXPECT_FALSE(wb::PageView(0, 5));
    EXPECT_FALSE(wb::PageView(0, 0));
}

} // namespace
