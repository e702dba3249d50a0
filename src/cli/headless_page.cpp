#include "cli/headless_page.h"

#include "bus/wirefunctions.h"
#include "model/chip_layouts.h"

namespace wb::cli {

HeadlessPage::HeadlessPage()
{
    fields_[3] = std::string(kInitialRomText);
}

void HeadlessPage::Lay(std::uint8_t code)
{
    for (int edit = 4; edit <= 7; ++edit)
        fields_[static_cast<std::size_t>(edit)].clear();
    if (const ChipLayout* layout = ChipLayoutFor(code)) {
        for (const LayoutControl& control : ShownControls(*layout)) {
            if (control.name.size() == 5 && control.name.substr(0, 4) == "Edit") {
                const int edit = control.name[4] - '0';
                if (edit >= 4 && edit <= 7)
                    fields_[static_cast<std::size_t>(edit)] = std::string(control.text);
            }
        }
    }
    checks_.fill(false);
    polling_ = false;
    temperature_.reset();
    for (unsigned view = 1; view <= kViewCount; ++view)
        views_[view] = InitAreaViews(view).value_or(std::string());
}

void HeadlessPage::SetRom(const RomCode& rom)
{
    std::string text = RomText(rom); // "28 5A ... 29 " as the device list has it
    fields_[3] = text.substr(0, kRomFieldLength);
}

void HeadlessPage::SetChecked(int checkBox, bool checked)
{
    if (checkBox >= 1 && checkBox <= 4)
        checks_[static_cast<std::size_t>(checkBox)] = checked;
}

std::string HeadlessPage::FieldText(int edit) const
{
    return edit >= 3 && edit <= 7 ? fields_[static_cast<std::size_t>(edit)] : std::string();
}

void HeadlessPage::SetFieldText(int edit, const std::string& text)
{
    if (edit >= 3 && edit <= 7)
        fields_[static_cast<std::size_t>(edit)] = text;
}

bool HeadlessPage::Checked(int checkBox) const
{
    return checkBox >= 1 && checkBox <= 4 && checks_[static_cast<std::size_t>(checkBox)];
}

std::string HeadlessPage::Text(unsigned view) const
{
    return view >= 1 && view <= kViewCount ? views_[view] : std::string();
}

void HeadlessPage::SetText(unsigned view, const std::string& text, int)
{
    if (view >= 1 && view <= kViewCount)
        views_[view] = text;
}

} // namespace wb::cli
