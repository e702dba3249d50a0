#pragma once
// The numbered, bilingual message log. Every report to the user is one line chosen by number
// and by the interface language at the moment of logging; the window installs the sink that
// puts the line into its log pane.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wb {

using MessageId = std::uint32_t;

// 1 = Russian; every other value means English, for the captions and the log alike.
extern std::uint8_t InterfaceLanguage;

struct MessageEntry {
    MessageId id;
    std::string_view english;
    std::string_view russian;
};

// The whole message table, ascending by id: the 97 ids in the ranges 1-28, 103-151 and
// 200-219 that users know, and Wirebench's own from 300 on. Some texts have places %1, %2 ...
// for the details a line names (a page, a count).
std::span<const MessageEntry> MessageTable();

// The text of `id` in `language` (1 Russian, else English); nothing for an id not in the table.
std::optional<std::string_view> MessageText(MessageId id, std::uint8_t language);

using LogSink = std::function<void(const std::string&)>;

// Installs where log lines go; an empty sink drops them (the state before the window exists).
void SetLogSink(LogSink sink);

// Appends one line of the caller's own making, unchanged (the thermometer drivers' English
// resolution and alarm line).
void AppendLogLine(const std::string& line);

// Appends the text of `id` in the current InterfaceLanguage; an id not in the table logs nothing.
void SendMsg(MessageId id);
// The same with %1, %2 ... of the text filled in from args.
void SendMsg(MessageId id, std::initializer_list<std::string_view> args);

// `text` with %1 to %9 replaced by args (a place without an argument stays as written).
std::string FillIn(std::string_view text, std::initializer_list<std::string_view> args);

// Back to the start-up state: English, no sink. For tests.
void ResetMessages();

} // namespace wb
