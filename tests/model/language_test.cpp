#include "model/language.h"

#include <algorithm>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "model/messages.h"
#include "model/ui_texts.h"

namespace {

std::map<std::string, std::string> CaptionsOf(std::uint8_t language)
{
    std::map<std::string, std::string> byControl;
    for (const auto& [control, text] : wb::LanguageCaptions(language))
        byControl.emplace(std::string(control), std::string(text));
    return byControl;
}

TEST(LanguageCaptions, CoverEveryControlOnce)
{
    const auto english = CaptionsOf(0);
    EXPECT_EQ(english.size(), wb::kCaptionCount);
    for (const char* control : {"File1", "Open1", "Save1", "Saveas1", "SaveLogas1", "ClearLog1", "Exit1",
                                "ChipSelect1", "LangSelect1", "Lang1", "Lang2", "Help1", "About1",
                                "Button1", "Button2", "Button3", "Label1", "Label2"})
        EXPECT_TRUE(english.contains(control)) << control;
}

TEST(LanguageCaptions, MarkTheCurrentLanguageItem)
{
    struct Case {
        std::uint8_t language;
        const char *lang1, *lang2, *button3, *label1;
    };
    for (const Case c : {
             Case{0, "! English", "  Русский", "Scan 1-Wire Bus", "Founded:"},
             Case{1, "  English", "! Русский", "Сканировать Шину 1-Wire", "Найдено:"},
             Case{2, "! English", "  Русский", "Scan 1-Wire Bus", "Founded:"}, // only 1 is Russian
         }) {
        SCOPED_TRACE(int(c.language));
        const auto captions = CaptionsOf(c.language);
        EXPECT_EQ(captions.at("Lang1"), c.lang1);
        EXPECT_EQ(captions.at("Lang2"), c.lang2);
        EXPECT_EQ(captions.at("Button3"), c.button3);
        EXPECT_EQ(captions.at("Label1"), c.label1);
    }
}

TEST(LanguageCaptions, FollowInterfaceLanguage)
{
    wb::ResetMessages();
    wb::InterfaceLanguage = 1;
    EXPECT_EQ(wb::LanguageCaptions(), wb::LanguageCaptions(1));
    wb::InterfaceLanguage = 0;
    EXPECT_EQ(wb::LanguageCaptions(), wb::LanguageCaptions(0));
    wb::ResetMessages();
}

// Every text of the window's own table exists in both languages, with the same places.
TEST(UiTexts, EveryTextInBothLanguagesWithTheSamePlaces)
{
    const auto places = [](std::string_view text) {
        std::string found;
        for (std::size_t k = 0; k + 1 < text.size(); ++k)
            if (text[k] == '%' && text[k + 1] >= '1' && text[k + 1] <= '9')
                found += text[k + 1];
        std::sort(found.begin(), found.end());
        return found;
    };
    for (const auto& entry : wb::UiTextTable()) {
        EXPECT_FALSE(entry.english.empty()) << entry.key;
        EXPECT_FALSE(entry.russian.empty()) << entry.key;
        EXPECT_EQ(places(entry.english), places(entry.russian)) << entry.key;
    }
    EXPECT_EQ(wb::UiText("progress.cancel", 1), "Отмена");
    EXPECT_EQ(wb::UiText("no such text", 0), "no such text");
}

} // namespace
