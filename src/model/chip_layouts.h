#pragma once
// Formfunctions, page side: the eleven chip-page layouts as one table. A layout says which
// controls of the chip page a chip type shows, with their captions and places (left, top,
// width in the page's base pixels; heights are fixed per kind of control), which hex view
// pairs it shows under which captions, where the tab control and the log go, and which hint it
// logs. The window applies a layout; this unit only describes it.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/messages.h"

namespace wb {

enum class ControlKind { Button, Label, Edit, CheckBox };

// Fixed heights of the page's small controls, in base pixels.
inline constexpr int kButtonHeight = 21;
inline constexpr int kLabelHeight = 13;
inline constexpr int kEditHeight = 21;
inline constexpr int kCheckBoxHeight = 17;

// The page is 401 wide; the tab control spans it, the hex views and the log are 393 wide.
inline constexpr int kPageWidth = 401;
inline constexpr int kViewWidth = 393;
inline constexpr int kLogLeft = 4;
inline constexpr int kLogWidth = 393;
inline constexpr int kLogHeight = 100;

// Kind of a page control by its component name: Button4.., Label3.., Edit4.., CheckBox1..
ControlKind KindOf(std::string_view controlName);
int HeightOf(ControlKind kind);

struct LayoutControl {
    std::string_view name; // component name, e.g. "Button4"
    std::string_view text; // as stored; on a button "&&" shows as one "&" (one alone marks an accelerator)
    int left;
    int top;
    int width;
};

// One pair of hex views: view 2*pair-1 on "Page 1" and view 2*pair on "Page 2", both with the
// same caption (on the labels above them), tops and height.
struct LayoutViewPair {
    unsigned pair; // 1 to 4
    std::string_view caption;
    int labelTop;
    int viewTop;
    int viewHeight;
};

// The TA block: TA1, TA2, E/S and Test captions over four "00" fields, always at the same tops;
// the layouts that have it differ only in the columns and in the width of the "Test" caption.
struct TaBlock {
    std::array<int, 4> labelLefts;
    std::array<int, 4> editLefts;
    int testLabelWidth;
};

inline constexpr int kTaLabelTop = 32;
inline constexpr int kTaEditTop = 48;
inline constexpr int kTaLabelWidth = 20;
inline constexpr int kTaEditWidth = 21;

struct PageControlPlace {
    int top;
    int height;
};

struct ChipLayout {
    std::span<const std::uint8_t> codes; // family codes served by this layout
    int panelHeight;                     // of the chip page
    std::optional<PageControlPlace> pageControl; // nothing: the layout has no hex views
    int logLabelTop;                     // "Log:"; the log itself sits 16 below
    int logTop;
    MessageId hint;                      // logged after laying out; 0 for none
    std::span<const LayoutControl> controls;
    std::span<const LayoutViewPair> views;
    std::optional<TaBlock> ta;
};

// The eleven layouts.
std::span<const ChipLayout> ChipLayouts();

// The layout of a family code, or nullptr for a code outside the catalogue.
const ChipLayout* ChipLayoutFor(std::uint8_t code);

// The controls of a TA block, captions first, as ordinary layout controls.
std::array<LayoutControl, 8> TaControls(const TaBlock& ta);

// Every control a layout shows, its own list followed by its TA block.
std::vector<LayoutControl> ShownControls(const ChipLayout& layout);

} // namespace wb
