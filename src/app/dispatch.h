#pragma once
// The operation buttons' recipes: what Button4 to Button12 run for each chip type. Each recipe
// logs its start message, brings its inputs from the page (the ROM field, the small hex
// fields, the views of the active tab page), checks the connection, runs its driver
// operations and shows their results and its result message. The recipes at a glance are one
// table (dispatch.cpp); the page is reached only through RecipePage, so the recipes are plain
// code over the model and the drivers.
#include "model/hexview.h"

#include <cstdint>
#include <optional>
#include <string>

namespace wb {

// What a recipe reads from and writes to the chip page.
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
};

// Runs the recipe of Button4 to Button12 for CurrentChip; a chip type without one for that
// button does nothing and logs nothing.
void RunRecipe(int button, RecipePage& page);

// True when CurrentChip has a recipe for the button (the page shows only those buttons).
bool HasRecipe(int button);

// One tick of thermometer polling: convert, wait 2000 ms, read, show the temperature in Edit4.
// Polling goes on (the page's timer is enabled again) only after a successful read.
void PollingTick(RecipePage& page);

// True while a recipe or a polling tick runs: nothing else may start a bus operation then.
bool OperationRunning();

// "xy" -> the byte of the first two hex digits of a small field; nothing when they are not hex.
std::optional<std::uint8_t> FieldByte(const std::string& text);

} // namespace wb
