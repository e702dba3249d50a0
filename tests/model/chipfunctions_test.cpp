#include "model/chipfunctions.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/hexview.h"
#include "model/messages.h"
#include "model_fixture.h"

namespace {

using wb::AreaBounds;
using wb::ViewRange;

class ChipSelection : public modeltest::ModelTest {};

bool AllBytesAre(const wb::MemoryArea& area, std::uint8_t value, std::size_t from, std::size_t to)
{
    return std::all_of(area.bytes.begin() + from, area.bytes.begin() + to,
                       [value](std::uint8_t b) { return b == value; });
}

TEST(ChipCatalogue, RowsHoldWhatTheFileAndViewCodeRelyOn)
{
    std::set<std::uint8_t> codes;
    std::set<std::string_view> menuItems;
    for (const auto& row : wb::ChipCatalogue()) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_TRUE(codes.insert(row.code).second) << "duplicate family code";
        EXPECT_TRUE(menuItems.insert(row.menuItem).second) << "duplicate menu item";
        EXPECT_NE(row.code, 0) << "0 means no chip";
        EXPECT_EQ(wb::MessageText(row.message, 0),
                  "Chip " + std::string(row.name) + " is selected.");
        for (const auto& area : row.areas) {
            EXPECT_EQ(area.length % 8, 0u);
            EXPECT_LE(area.length, 8192u);
        }
        // A file image is its areas back to back, so its offsets must be chip addresses.
        ASSERT_LE(row.fileAreas, 3);
        for (unsigned n = 1; n < row.fileAreas; ++n)
            EXPECT_EQ(row.areas[n].base, row.areas[n - 1].base + row.areas[n - 1].length)
                << "area " << n + 1;
        for (auto area : row.viewAreas) {
            ASSERT_LE(area, 4);
            if (area != 0) {
                EXPECT_GT(row.areas[area - 1].length, 0u) << "a view pair shows an absent area";
            }
        }
    }
    EXPECT_EQ(codes.size(), 20u);
    EXPECT_EQ(wb::FindChip(0x01), nullptr);
    EXPECT_EQ(wb::FindChip(0x00), nullptr);
}

TEST_F(ChipSelection, Ds2431SetsChipAreasViewsAndOneLogLine)
{
    wb::MemoryAreas[3].bytes[0] = 0x42; // area 4 has no length for the DS2431: never erased

    Choose(0x2D);

    EXPECT_EQ(wb::CurrentChip, 0x2D);
    EXPECT_EQ(wb::CurrentChipInfo, (wb::Chip{"DS2431", "img_01.jpg"}));
    const std::array<AreaBounds, 4> bounds{{{0x00, 128}, {0x80, 8}, {0x00, 8}, {0, 0}}};
    for (unsigned n = 1; n <= 4; ++n) {
        EXPECT_EQ((AreaBounds{wb::Area(n)->base, wb::Area(n)->length}), bounds[n - 1]) << n;
        EXPECT_TRUE(AllBytesAre(*wb::Area(n), 0xFF, 0, wb::Area(n)->length)) << n;
    }
    EXPECT_EQ(wb::MemoryAreas[3].bytes[0], 0x42);
    EXPECT_EQ(wb::ViewRanges, (std::array<ViewRange, 8>{{{0x00, 128}, {0x00, 128}, {0x80, 8},
                                                         {0x80, 8}, {0x00, 8}, {0x00, 8}, {}, {}}}));

    wb::SelectChip(0x2D);
    EXPECT_EQ(log, std::vector<std::string>{"Chip DS2431 is selected."});
}

TEST_F(ChipSelection, EachLayoutOfAreasAndViewPairs)
{
    struct Case {
        std::uint8_t code;
        const char* message;
        std::array<AreaBounds, 4> areas;
        std::array<ViewRange, 4> pairs; // views 1/2, 3/4, 5/6, 7/8
    };
    const Case cases[] = {
        {0x02, "Chip DS1991 is selected.", {{{0x00, 64}, {0x40, 64}, {0x80, 64}, {0xC0, 64}}},
         {{{0x00, 64}, {0x40, 64}, {0x80, 64}, {0xC0, 64}}}},
        {0x04, "Chip DS1994 is selected.", {{{0x000, 512}, {0x200, 32}, {0x000, 32}, {}}},
         {{{0x000, 512}, {0x200, 32}, {0x000, 32}, {}}}},
        {0x0C, "Chip DS1996 is selected.", {{{0x0000, 8192}, {0x00, 32}, {}, {}}},
         {{{0x0000, 8192}, {0x00, 32}, {}, {}}}},
        // The DS2430A's second pair shows its application register, not the scratchpad.
        {0x14, "Chip DS2430A is selected.", {{{0x00, 32}, {0x00, 32}, {0x00, 8}, {}}},
         {{{0x00, 32}, {0x00, 8}, {}, {}}}},
        {0x1A, "Chip DS1963L is selected.", {{{0x000, 512}, {0x00, 32}, {0x00, 16}, {}}},
         {{{0x000, 512}, {0x00, 32}, {0x00, 16}, {}}}},
        {0x24, "Chip DS2415 is selected.", {{{0x00, 8}, {}, {}, {}}}, {{{0x00, 8}, {}, {}, {}}}},
        {0x27, "Chip DS2417 is selected.", {{{0x00, 8}, {}, {}, {}}}, {{{0x00, 8}, {}, {}, {}}}},
        {0x05, "Chip DS2405 is selected.", {}, {}},
        {0x2C, "Chip DS2890 is selected.", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Choose(0x82); // something else first: every bound and range must be rewritten

        wb::SelectChip(c.code);
        wb::PrepareAreas(c.code);

        EXPECT_EQ(log, std::vector<std::string>{c.message});
        EXPECT_EQ(wb::CurrentChip, c.code);
        for (unsigned n = 1; n <= 4; ++n)
            EXPECT_EQ((AreaBounds{wb::Area(n)->base, wb::Area(n)->length}), c.areas[n - 1]) << n;
        for (unsigned pair = 0; pair < 4; ++pair) {
            EXPECT_EQ(wb::ViewRangeOf(2 * pair + 1), c.pairs[pair]) << "pair " << pair + 1;
            EXPECT_EQ(wb::ViewRangeOf(2 * pair + 2), c.pairs[pair]) << "pair " << pair + 1;
        }
    }
}

TEST_F(ChipSelection, UnknownFamilyKeepsTheChipTypeButDiscardsItsData)
{
    wb::SelectChip(0x01); // from start-up: nothing to keep, nothing to say
    wb::PrepareAreas(0x01);
    EXPECT_EQ(wb::CurrentChip, 0);
    EXPECT_EQ(wb::CurrentChipInfo, wb::Chip{});
    EXPECT_TRUE(log.empty());

    Choose(0x2D);
    wb::Area(1)->bytes[5] = 0x12;
    wb::Area(2)->bytes[7] = 0x34;
    const auto ranges = wb::ViewRanges;

    wb::SelectChip(0x01);
    wb::PrepareAreas(0x01);

    EXPECT_EQ(wb::CurrentChip, 0x2D);
    EXPECT_EQ(wb::CurrentChipInfo.name, "DS2431");
    EXPECT_EQ(wb::Area(1)->length, 128u);
    EXPECT_EQ(wb::Area(1)->bytes[5], 0xFF);
    EXPECT_EQ(wb::Area(2)->bytes[7], 0xFF);
    EXPECT_EQ(wb::ViewRanges, ranges);
    EXPECT_TRUE(log.empty());
}

TEST_F(ChipSelection, ChoosingTheSameChipAgainDiscardsData)
{
    Choose(0x0C);
    wb::Area(1)->bytes[8191] = 0x00;
    Choose(0x0C);
    EXPECT_EQ(wb::Area(1)->bytes[8191], 0xFF);
}

TEST_F(ChipSelection, EraseTouchesOnlyTheUsedBytesOfAnExistingArea)
{
    Choose(0x2D);
    wb::Area(2)->bytes.fill(0x00);
    wb::EraseArea(2);
    EXPECT_TRUE(AllBytesAre(*wb::Area(2), 0xFF, 0, 8));
    EXPECT_TRUE(AllBytesAre(*wb::Area(2), 0x00, 8, wb::kAreaCapacity));

    const auto before = wb::MemoryAreas;
    wb::EraseArea(0);
    wb::EraseArea(5);
    EXPECT_EQ(wb::Area(0), nullptr);
    EXPECT_EQ(wb::Area(5), nullptr);
    for (std::size_t n = 0; n < 4; ++n)
        EXPECT_EQ(wb::MemoryAreas[n].bytes, before[n].bytes);
}

} // namespace
