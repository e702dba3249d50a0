#include "app/gui_page.h"

#include "app/bus_thread.h"

namespace wb {

std::string GuiPage::FieldText(int edit) const
{
    std::string text;
    OnGuiThread([&] { text = window_.FieldText(edit); });
    return text;
}

void GuiPage::SetFieldText(int edit, const std::string& text)
{
    OnGuiThread([&] { window_.SetFieldText(edit, text); });
}

bool GuiPage::Checked(int checkBox) const
{
    bool checked = false;
    OnGuiThread([&] { checked = window_.Checked(checkBox); });
    return checked;
}

bool GuiPage::ConfirmLock()
{
    bool yes = false;
    OnGuiThread([&] { yes = window_.ConfirmLock(); });
    return yes;
}

void GuiPage::SetPolling(bool on)
{
    OnGuiThread([&] { window_.SetPolling(on); });
}

void GuiPage::ShowTemperature(float celsius)
{
    OnGuiThread([&] { window_.ShowTemperature(celsius); });
}

int GuiPage::TabIndex() const
{
    int index = 0;
    OnGuiThread([&] { index = window_.Views().TabIndex(); });
    return index;
}

std::string GuiPage::Text(unsigned view) const
{
    std::string text;
    OnGuiThread([&] { text = window_.Views().Text(view); });
    return text;
}

void GuiPage::SetText(unsigned view, const std::string& text, int caret)
{
    OnGuiThread([&] { window_.Views().SetText(view, text, caret); });
}

void GuiPage::SetCaret(unsigned view, int caret)
{
    OnGuiThread([&] { window_.Views().SetCaret(view, caret); });
}

} // namespace wb
