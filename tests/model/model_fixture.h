#pragma once
// Shared by the model tests: a clean model, a recorded log, and the window's chip-selection
// steps that the model owns (SelectChip, PrepareAreas, fresh views on both pages).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/chipfunctions.h"
#include "model/hexview.h"
#include "model/messages.h"

namespace modeltest {

// The eight views as plain strings, with the tab page the user has in front.
struct PageViews : wb::HexViews {
    int tab = 0;
    std::array<std::string, 9> texts; // index = view number; 0 unused
    std::array<int, 9> carets{};

    int TabIndex() const override { return tab; }
    std::string Text(unsigned view) const override { return texts.at(view); }
    void SetText(unsigned view, const std::string& text, int caret) override
    {
        texts.at(view) = text;
        carets.at(view) = caret;
    }
    void SetCaret(unsigned view, int caret) override { carets.at(view) = caret; }

    void Initialise()
    {
        for (unsigned view = 1; view <= 8; ++view)
            texts[view] = *wb::InitAreaViews(view);
        carets.fill(0);
    }
};

class ModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        wb::ResetMessages();
        wb::ResetChipState();
        wb::ResetViewRanges();
        wb::SetLogSink([this](const std::string& line) { log.push_back(line); });
    }
    void TearDown() override
    {
        wb::ResetMessages();
        wb::ResetChipState();
        wb::ResetViewRanges();
    }

    // What a chip selection does below the window, then a clean log.
    void Choose(std::uint8_t code)
    {
        wb::SelectChip(code);
        wb::PrepareAreas(code);
        views.Initialise();
        log.clear();
    }

    std::vector<std::string> log;
    PageViews views;
};

} // namespace modeltest
