#include "model/language.h"

#include "model/messages.h"

namespace wb {
namespace {

// The language menu has no check marks: the current language's item starts with "! ", the
// other with two spaces.
// "&" marks a menu's mnemonic (Alt and the letter), in either language.
constexpr std::array<CaptionEntry, kCaptionCount> kCaptions{{
    {"File1", "&File", "&Файл"},
    {"Open1", "&Load Data from File...", "&Загрузить данные из файла..."},
    {"Save1", "&Save Data to File", "&Сохранить данные в файл"},
    {"Saveas1", "Save Data to File &as...", "Сохранить данные в файл &как..."},
    {"SaveLogas1", "Save &Log as...", "Сохранить &лог как..."},
    {"ClearLog1", "&Clear Log", "&Очистить лог"},
    {"Exit1", "E&xit", "В&ыход"},
    {"ChipSelect1", "&ChipSelect", "&Чип"},
    {"LangSelect1", "&LangSelect", "&Язык"},
    {"Lang1", "! English", "  English"},
    {"Lang2", "  Русский", "! Русский"},
    {"Help1", "&Help", "&Помощь"},
    {"About1", "&About", "&О Программе"},
    {"Button1", "Connect", "Подключить"},
    {"Button2", "Disconnect", "Отключить"},
    {"Button3", "Scan 1-Wire Bus", "Сканировать Шину 1-Wire"},
    {"Label1", "Founded:", "Найдено:"},
    {"Label2", "Selected ROM:", "Выбран ROM:"},
}};

} // namespace

std::span<const CaptionEntry> CaptionTable()
{
    return kCaptions;
}

std::array<ControlCaption, kCaptionCount> LanguageCaptions(std::uint8_t language)
{
    std::array<ControlCaption, kCaptionCount> captions{};
    for (std::size_t i = 0; i < kCaptionCount; ++i)
        captions[i] = {kCaptions[i].control,
                       language == 1 ? kCaptions[i].russian : kCaptions[i].english};
    return captions;
}

std::array<ControlCaption, kCaptionCount> LanguageCaptions()
{
    return LanguageCaptions(InterfaceLanguage);
}

} // namespace wb
