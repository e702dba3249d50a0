#pragma once
// The chip page as a recipe running on the bus thread sees it: every read and write of the
// page's fields, check boxes and hex views is carried out on the window's thread, which waits
// for it in its local event loop. The recipe thus never touches a widget from another thread.
#include "recipes/recipe_page.h"

namespace wb {

class GuiPage final : public RecipePage, private HexViews {
public:
    explicit GuiPage(RecipePage& window) : window_(window) {}

    HexViews& Views() override { return *this; }
    std::string FieldText(int edit) const override;
    void SetFieldText(int edit, const std::string& text) override;
    bool Checked(int checkBox) const override;
    bool ConfirmLock() override;
    void SetPolling(bool on) override;
    void ShowTemperature(float celsius) override;

private:
    int TabIndex() const override;
    std::string Text(unsigned view) const override;
    void SetText(unsigned view, const std::string& text, int caret) override;
    void SetCaret(unsigned view, int caret) override;

    RecipePage& window_;
};

} // namespace wb
