#pragma once
// What an operation's recipe reads from and writes to the chip page: the ROM field and the
// small fields, the check boxes, the hex views of the active tab page, the polling switch and
// the thermometer's reading. The window implements it over its widgets; the command line over
// plain values, so both run the very same recipes.
#include "model/hexview.h"

#include <string>

namespace wb {

class RecipePage {
public:
    virtual ~RecipePage() = default;
    virtual HexViews& Views() = 0;
    // The text of Edit3 (the ROM field) to Edit7.
    virtual std::string FieldText(int edit) const = 0;
    virtual void SetFieldText(int edit, const std::string& text) = 0;
    virtual bool Checked(int checkBox) const = 0; // CheckBox1 to CheckBox4
    // The "Copy & Lock Application register?" question; true for Yes.
    virtual bool ConfirmLock() = 0;
    // Timer1: polling on or off.
    virtual void SetPolling(bool on) = 0;
    // A polled temperature, for the thermometer field (Edit4) and whatever else shows it.
    virtual void ShowTemperature(float celsius) = 0;
};

} // namespace wb
