// The chip-page layout table against the catalogue, and the way its rows stack up: a mistyped
// number in the table shows as a gap or an overlap here.
#include "model/chip_layouts.h"
#include "model/chipfunctions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(ChipLayouts, EveryCatalogueChipHasOneLayoutShowingExactlyItsViewPairs)
{
    std::set<std::uint8_t> laidOut;
    for (const wb::ChipLayout& layout : wb::ChipLayouts())
        for (std::uint8_t code : layout.codes)
            EXPECT_TRUE(laidOut.insert(code).second) << "code " << int(code) << " in two layouts";
    std::set<std::uint8_t> catalogue;
    for (const wb::CatalogueEntry& chip : wb::ChipCatalogue()) {
        catalogue.insert(chip.code);
        const wb::ChipLayout* layout = wb::ChipLayoutFor(chip.code);
        ASSERT_NE(layout, nullptr) << chip.name;
        std::set<unsigned> shown, filled;
        for (const wb::LayoutViewPair& v : layout->views)
            shown.insert(v.pair);
        for (unsigned pair = 1; pair <= 4; ++pair)
            if (chip.viewAreas[pair - 1] != 0)
                filled.insert(pair);
        EXPECT_EQ(shown, filled) << chip.name;
        EXPECT_EQ(layout->pageControl.has_value(), !filled.empty()) << chip.name;
    }
    EXPECT_EQ(laidOut, catalogue);
    EXPECT_EQ(wb::ChipLayouts().size(), 11u);
    EXPECT_EQ(wb::ChipLayoutFor(0x01), nullptr);
    EXPECT_EQ(wb::ChipLayoutFor(0x00), nullptr);
}

TEST(ChipLayouts, TabControlLogAndPageStackWithoutGaps)
{
    for (const wb::ChipLayout& layout : wb::ChipLayouts()) {
        const std::string which = "layout of " + std::to_string(layout.codes[0]);
        EXPECT_EQ(layout.logTop, layout.logLabelTop + 16) << which;
        EXPECT_EQ(layout.panelHeight, layout.logTop + wb::kLogHeight + 4) << which;
        if (layout.pageControl) {
            EXPECT_EQ(layout.logLabelTop, layout.pageControl->top + layout.pageControl->height + 2) << which;
            for (const wb::LayoutViewPair& v : layout.views) {
                EXPECT_EQ(v.viewTop, v.labelTop + 16) << which << " pair " << v.pair;
                EXPECT_LT(v.viewTop + v.viewHeight, layout.pageControl->height) << which << " pair " << v.pair;
            }
        }
        // Every control sits above the tab control (or the log where there is none).
        const int below = layout.pageControl ? layout.pageControl->top : layout.logLabelTop;
        for (const wb::LayoutControl& c : wb::ShownControls(layout))
            EXPECT_LE(c.top + wb::HeightOf(wb::KindOf(c.name)), below) << which << " " << c.name;
    }
}

TEST(ChipLayouts, TaBlockIsFourCaptionsOverFourZeroFields)
{
    const wb::ChipLayout* ds2431 = wb::ChipLayoutFor(0x2D);
    ASSERT_TRUE(ds2431->ta);
    const auto ta = wb::TaControls(*ds2431->ta);
    EXPECT_EQ(ta[3].name, "Label6");
    EXPECT_EQ(ta[3].text, "Test");
    EXPECT_EQ(ta[3].width, 25);
    EXPECT_EQ(ta[7].name, "Edit7");
    EXPECT_EQ(ta[7].left, 359);
    EXPECT_EQ(ta[7].text, "00");
    EXPECT_EQ(wb::ShownControls(*ds2431).size(), 7u + 8u);
    for (std::uint8_t code : {0x04, 0x06, 0x08, 0x0A, 0x0C, 0x1A, 0x1D, 0x23, 0x2D, 0x84})
        EXPECT_TRUE(wb::ChipLayoutFor(code)->ta) << int(code);
    for (std::uint8_t code : {0x02, 0x05, 0x10, 0x14, 0x22, 0x24, 0x27, 0x28, 0x2C, 0x82})
        EXPECT_FALSE(wb::ChipLayoutFor(code)->ta) << int(code);
}

} // namespace
