#pragma once
// The chip page without a window: what the recipes read and write (the ROM field and the small
// fields Edit3 to Edit7, the four check boxes, the eight hex views as dump text on tab page 0,
// the polling switch, the last temperature), kept as plain values. The command line fills it
// as a user fills the page, runs the very recipes the window's buttons run, and reads the
// results back from it.
#include "recipes/recipe_page.h"

#include <array>
#include <optional>
#include <string>

namespace wb::cli {

class HeadlessPage final : public RecipePage, public HexViews {
public:
    HeadlessPage();

    // As laying out the page of a chip type does: the fields take the layout's first texts (the
    // TA block "00", the DS2890's "???"), the check boxes are cleared, polling is off, and every
    // view of the view table shows an all-FF dump. Run after SelectChip and PrepareAreas.
    void Lay(std::uint8_t code);
    // The ROM field shows `rom` as the device list writes it.
    void SetRom(const RomCode& rom);
    void SetChecked(int checkBox, bool checked);
    // The DS2430A's lock question; the command line never asks it, so No unless told.
    void AnswerLock(bool yes) { lockAnswer_ = yes; }

    bool Polling() const { return polling_; }
    std::optional<float> Temperature() const { return temperature_; }
    void ForgetTemperature() { temperature_.reset(); }

    // RecipePage
    HexViews& Views() override { return *this; }
    std::string FieldText(int edit) const override;
    void SetFieldText(int edit, const std::string& text) override;
    bool Checked(int checkBox) const override;
    bool ConfirmLock() override { return lockAnswer_; }
    void SetPolling(bool on) override { polling_ = on; }
    void ShowTemperature(float celsius) override { temperature_ = celsius; }

    // HexViews: tab page 0, "Page 1", is the one in front.
    int TabIndex() const override { return 0; }
    std::string Text(unsigned view) const override;
    void SetText(unsigned view, const std::string& text, int caret) override;
    void SetCaret(unsigned, int) override {}

private:
    std::array<std::string, 8> fields_;  // Edit0 .. Edit7; 3 to 7 are used
    std::array<bool, 5> checks_{};       // CheckBox1 .. CheckBox4 at 1..4
    std::array<std::string, 9> views_;   // view 1 .. 8 at 1..8
    bool polling_ = false;
    bool lockAnswer_ = false;
    std::optional<float> temperature_;
};

} // namespace wb::cli
