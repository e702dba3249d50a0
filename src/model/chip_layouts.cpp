#include "model/chip_layouts.h"

#include <algorithm>

namespace wb {

namespace {

// Layout 1: the DS1991/DS1425 subkeys.
constexpr std::uint8_t kSubkeyCodes[] = {0x02, 0x82};
constexpr LayoutControl kSubkeyControls[] = {
    {"Button4", "Write Scratchpad", 8, 8, 110},
    {"Button5", "Read Scratchpad", 117, 8, 123},
    {"Button6", "Copy Scratchpad to Subkey", 239, 8, 150},
    {"Button7", "Write Data to Subkey", 8, 28, 110},
    {"Button8", "Read Data from Subkey", 117, 28, 123},
    {"Button9", "Write Password to Subkey", 239, 28, 150},
    {"CheckBox1", "Apply Action for Subkey 1", 8, 54, 169},
    {"CheckBox2", "Apply Action for Subkey 2", 200, 54, 169},
    {"CheckBox3", "Apply Action for Subkey 3", 8, 78, 169},
};
constexpr LayoutViewPair kSubkeyViews[] = {
    {1, "Subkey 1:", 0, 16, 70},
    {2, "Subkey 2:", 93, 109, 70},
    {3, "Subkey 3:", 186, 202, 70},
    {4, "Scratchpad:", 279, 295, 70},
};

// Layout 2: DS1994/DS1427, memory and timekeeping.
constexpr std::uint8_t kTimekeepingCodes[] = {0x04, 0x84};
constexpr LayoutControl kTimekeepingControls[] = {
    {"Button4", "Write Scratchpad", 8, 8, 100},
    {"Button5", "Read Scratchpad", 107, 8, 126},
    {"Button6", "Copy Scratchpad to Memory", 242, 8, 150},
    {"Button7", "Write Data Memory", 8, 28, 100},
    {"Button8", "Write Timekeeping Regs", 107, 28, 126},
    {"Button9", "Read Data Memory", 8, 48, 100},
    {"Button10", "Read Timekeeping Regs", 107, 48, 126},
    {"CheckBox1", "Read/Write Status byte", 8, 74, 169},
    {"CheckBox2", "Read/Write Control byte", 8, 98, 169},
    {"CheckBox3", "Read/Write all others timekeeping bytes", 170, 74, 350},
    {"CheckBox4", "Apply Copy Scratchpad Three Times", 170, 98, 350},
};
constexpr LayoutViewPair kTimekeepingViews[] = {
    {1, "Data Memory:", 0, 16, 161},
    {2, "Timekeeping registers:", 184, 200, 70},
    {3, "Scratchpad:", 277, 293, 70},
};

// Layout 3: the DS2405 switch.
constexpr std::uint8_t kSwitchCodes[] = {0x05};
constexpr LayoutControl kSwitchControls[] = {
    {"Button4", "Read State", 8, 8, 80},
    {"Button5", "Toggle State", 87, 8, 80},
    {"Label3", "Readed State:", 185, 12, 84},
    {"Edit4", "???", 257, 8, 84},
};

// Layout 4: the scratchpad memories without counters.
constexpr std::uint8_t kMemoryCodes[] = {0x06, 0x08, 0x0A, 0x0C, 0x23};
constexpr LayoutControl kMemoryControls[] = {
    {"Button4", "Write Scratchpad", 8, 8, 110},
    {"Button5", "Read Scratchpad", 117, 8, 110},
    {"Button6", "Copy Scratchpad to Memory", 239, 8, 150},
    {"Button7", "Write Data Memory", 8, 28, 110},
    {"Button8", "Read Data Memory", 117, 28, 110},
};
constexpr LayoutViewPair kMemoryViews[] = {
    {1, "EEPROM Data Memory:", 0, 16, 161},
    {2, "Scratchpad:", 184, 200, 70},
};
constexpr TaBlock kMemoryTa{{247, 284, 322, 358}, {247, 284, 322, 359}, kTaLabelWidth};

// Layouts 5 and 8: the thermometers share controls and view; only the hint differs.
constexpr std::uint8_t kDs18s20Codes[] = {0x10};
constexpr std::uint8_t kDs18b20Codes[] = {0x22, 0x28};
constexpr LayoutControl kThermometerControls[] = {
    {"Button4", "Write Scratchpad", 8, 8, 110},
    {"Button5", "Read Scratchpad", 117, 8, 110},
    {"Button6", "Copy Scratchpad to EEPROM", 239, 8, 150},
    {"Button7", "Start Cyclic Polling", 8, 28, 110},
    {"Button8", "Stop Cyclic Polling", 117, 28, 110},
    {"Button9", "Read Power Supply", 8, 48, 110},
    {"Button10", "Read EEPROM", 117, 48, 110},
    {"Label3", "Temperature (oC)", 247, 32, 84},
    {"Edit4", "???", 247, 48, 84},
};
constexpr LayoutViewPair kThermometerViews[] = {
    {1, "Scratchpad:", 0, 16, 25},
};

// Layout 6: the DS2430A.
constexpr std::uint8_t kDs2430aCodes[] = {0x14};
constexpr LayoutControl kDs2430aControls[] = {
    {"Button4", "Write Scratchpad", 8, 8, 114},
    {"Button5", "Read Scratchpad", 121, 8, 115},
    {"Button6", "Copy Scratchpad to EEPROM", 242, 8, 151},
    {"Button7", "Write Application Register", 8, 28, 140},
    {"Button8", "Write EEPROM", 147, 28, 89},
    {"Button9", "Read Status Register", 242, 28, 151},
    {"Button10", "Read Application Register", 8, 48, 140},
    {"Button11", "Read EEPROM", 147, 48, 89},
    {"Button12", "Copy Application Register && Lock", 8, 68, 228},
    {"Label3", "Status Register:", 260, 62, 75},
    {"Edit4", "00", 339, 58, 21},
};
constexpr LayoutViewPair kDs2430aViews[] = {
    {1, "Scratchpad / EEPROM Memory:", 0, 16, 70},
    {2, "Application Register:", 93, 109, 25},
};

// Layout 7: the memories with write-cycle counters.
constexpr std::uint8_t kCounterCodes[] = {0x1A, 0x1D};
constexpr LayoutControl kCounterControls[] = {
    {"Button4", "Write Scratchpad", 8, 8, 110},
    {"Button5", "Read Scratchpad", 117, 8, 110},
    {"Button6", "Copy Scratchpad to Memory", 239, 8, 150},
    {"Button7", "Write Data Memory", 8, 28, 110},
    {"Button8", "Read Data Memory", 117, 28, 110},
    {"Button9", "Read Data Memory and Counters", 8, 48, 219},
};
constexpr LayoutViewPair kCounterViews[] = {
    {1, "EEPROM Data Memory:", 0, 16, 161},
    {2, "Scratchpad:", 184, 200, 70},
    {3, "Counters:", 277, 293, 38},
};

// Layout 9: the real-time clocks.
constexpr std::uint8_t kClockCodes[] = {0x24, 0x27};
constexpr LayoutControl kClockControls[] = {
    {"Button4", "Write Clock (Control + Counter)", 8, 8, 193},
    {"Button5", "Read Clock (Control + Counter)", 200, 8, 193},
};
constexpr LayoutViewPair kClockViews[] = {
    {1, "Control + Counter bytes:", 0, 16, 25},
};

// Layout 10: the DS2890 potentiometer.
constexpr std::uint8_t kPotentiometerCodes[] = {0x2C};
constexpr LayoutControl kPotentiometerControls[] = {
    {"Button4", "Write Position", 8, 8, 80},
    {"Button5", "Read Position", 87, 8, 80},
    {"Button6", "Increment", 8, 28, 80},
    {"Button7", "Decrement", 87, 28, 80},
    {"Button8", "Write Control", 8, 48, 80},
    {"Button9", "Read Control", 87, 48, 80},
    {"Label3", "Position Value:", 185, 12, 84},
    {"Label4", "Control Register:", 185, 32, 84},
    {"Label5", "Feature Register:", 185, 52, 84},
    {"Edit4", "???", 270, 8, 44},
    {"Edit5", "???", 270, 28, 44},
    {"Edit6", "???", 270, 48, 44},
};

// Layout 11: the DS2431.
constexpr std::uint8_t kDs2431Codes[] = {0x2D};
constexpr LayoutControl kDs2431Controls[] = {
    {"Button4", "Write Scratchpad", 8, 8, 110},
    {"Button5", "Read Scratchpad", 117, 8, 110},
    {"Button6", "Copy Scratchpad to Memory", 239, 8, 150},
    {"Button7", "Write Register Page", 8, 28, 110},
    {"Button8", "Read Register Page", 117, 28, 110},
    {"Button9", "Write Data Memory", 8, 48, 110},
    {"Button10", "Read Data Memory", 117, 48, 110},
};
constexpr LayoutViewPair kDs2431Views[] = {
    {1, "EEPROM Data Memory:", 0, 16, 161},
    {2, "Registers Page:", 184, 200, 25},
    {3, "Scratchpad:", 232, 248, 25},
};

constexpr std::span<const LayoutViewPair> kNoViews{};

// codes, page height, tab control {top, height}, "Log:" top, log top, hint, controls, views, TA block
const ChipLayout kLayouts[] = {
    {kSubkeyCodes, 614, PageControlPlace{98, 394}, 494, 510, 132, kSubkeyControls, kSubkeyViews, std::nullopt},
    {kTimekeepingCodes, 632, PageControlPlace{118, 392}, 512, 528, 0, kTimekeepingControls, kTimekeepingViews,
     TaBlock{{250, 287, 325, 361}, {250, 287, 325, 361}, 24}},
    {kSwitchCodes, 153, std::nullopt, 33, 49, 0, kSwitchControls, kNoViews, std::nullopt},
    {kMemoryCodes, 494, PageControlPlace{73, 299}, 374, 390, 0, kMemoryControls, kMemoryViews, kMemoryTa},
    {kDs18s20Codes, 265, PageControlPlace{73, 70}, 145, 161, 130, kThermometerControls, kThermometerViews, std::nullopt},
    {kDs2430aCodes, 379, PageControlPlace{94, 163}, 259, 275, 0, kDs2430aControls, kDs2430aViews, std::nullopt},
    {kCounterCodes, 555, PageControlPlace{73, 360}, 435, 451, 147, kCounterControls, kCounterViews, kMemoryTa},
    {kDs18b20Codes, 265, PageControlPlace{73, 70}, 145, 161, 131, kThermometerControls, kThermometerViews, std::nullopt},
    {kClockCodes, 225, PageControlPlace{33, 70}, 105, 121, 141, kClockControls, kClockViews, std::nullopt},
    {kPotentiometerCodes, 193, std::nullopt, 73, 89, 0, kPotentiometerControls, kNoViews, std::nullopt},
    {kDs2431Codes, 497, PageControlPlace{73, 302}, 377, 393, 0, kDs2431Controls, kDs2431Views,
     TaBlock{{247, 284, 322, 358}, {247, 284, 322, 359}, 25}},
};

} // namespace

ControlKind KindOf(std::string_view controlName)
{
    if (controlName.starts_with("Button"))
        return ControlKind::Button;
    if (controlName.starts_with("CheckBox"))
        return ControlKind::CheckBox;
    if (controlName.starts_with("Edit"))
        return ControlKind::Edit;
    return ControlKind::Label;
}

int HeightOf(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Button:
        return kButtonHeight;
    case ControlKind::Edit:
        return kEditHeight;
    case ControlKind::CheckBox:
        return kCheckBoxHeight;
    case ControlKind::Label:
        break;
    }
    return kLabelHeight;
}

std::span<const ChipLayout> ChipLayouts()
{
    return kLayouts;
}

const ChipLayout* ChipLayoutFor(std::uint8_t code)
{
    for (const ChipLayout& layout : kLayouts)
        if (std::ranges::find(layout.codes, code) != layout.codes.end())
            return &layout;
    return nullptr;
}

std::array<LayoutControl, 8> TaControls(const TaBlock& ta)
{
    return {{
        {"Label3", "TA1", ta.labelLefts[0], kTaLabelTop, kTaLabelWidth},
        {"Label4", "TA2", ta.labelLefts[1], kTaLabelTop, kTaLabelWidth},
        {"Label5", "E/S", ta.labelLefts[2], kTaLabelTop, kTaLabelWidth},
        {"Label6", "Test", ta.labelLefts[3], kTaLabelTop, ta.testLabelWidth},
        {"Edit4", "00", ta.editLefts[0], kTaEditTop, kTaEditWidth},
        {"Edit5", "00", ta.editLefts[1], kTaEditTop, kTaEditWidth},
        {"Edit6", "00", ta.editLefts[2], kTaEditTop, kTaEditWidth},
        {"Edit7", "00", ta.editLefts[3], kTaEditTop, kTaEditWidth},
    }};
}

std::vector<LayoutControl> ShownControls(const ChipLayout& layout)
{
    std::vector<LayoutControl> all(layout.controls.begin(), layout.controls.end());
    if (layout.ta) {
        const auto ta = TaControls(*layout.ta);
        all.insert(all.end(), ta.begin(), ta.end());
    }
    return all;
}

} // namespace wb
