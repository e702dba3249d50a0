#include "model/messages.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

class MessageLog : public testing::Test {
protected:
    void SetUp() override
    {
        wb::ResetMessages();
        wb::SetLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override { wb::ResetMessages(); }

    std::vector<std::string> lines;
};

// The 97 ids users know in three ranges, and Wirebench's own from 300 on.
TEST(MessageTable, HasTheKnownIdsAndOurOwnEachInBothLanguages)
{
    std::set<wb::MessageId> expected;
    for (wb::MessageId id = 1; id <= 28; ++id)
        expected.insert(id);
    for (wb::MessageId id = 103; id <= 151; ++id)
        expected.insert(id);
    for (wb::MessageId id = 200; id <= 219; ++id)
        expected.insert(id);

    std::set<wb::MessageId> known;
    wb::MessageId previous = 0;
    for (const auto& entry : wb::MessageTable()) {
        EXPECT_GT(entry.id, previous) << "ascending, no duplicates";
        previous = entry.id;
        EXPECT_FALSE(entry.english.empty()) << entry.id;
        EXPECT_FALSE(entry.russian.empty()) << entry.id;
        if (entry.id < 300)
            known.insert(entry.id);
    }
    EXPECT_EQ(known, expected);
}

TEST(MessageTable, KeepsMixedScriptsAndQuotesByteForByte)
{
    // Cyrillic О = D0 9E, к = D0 BA, С = D0 A1; the Russian 13 has a Latin "Ok".
    struct Case {
        wb::MessageId id;
        std::uint8_t language;
        std::string_view text;
    };
    for (const Case c : {
             Case{13, 0, "CRC8 \xD0\x9E\xD0\xBA."},
             Case{13, 1, "CRC8 Ok."},
             Case{15, 0, "CRC16 \xD0\x9E\xD0\xBA."},
             Case{15, 1, "CRC16 \xD0\x9E\xD0\xBA."},
             Case{141, 0, "Low byte (0x0000) - \xD0\xA1ontrol, next 4 bytes (0x0001:0x0004) - Counter."},
             Case{130, 0, "\"Write Scratchpad\" button is for writing from the scratchpad to the "
                          "chip bytes 2 (TH) & 3 (TL)."},
             Case{131, 0, "\"Write Scratchpad\" button is for writing from the scratchpad to the "
                          "chip bytes 2 (TH), 3 (TL) & 4 (Config)."},
             Case{4, 1, "COM-\xD0\xBF\xD0\xBE\xD1\x80\xD1\x82 \xD0\xBE\xD1\x82\xD0\xBA\xD1\x80"
                        "\xD1\x8B\xD1\x82."}, // "COM-порт открыт."
         }) {
        EXPECT_EQ(wb::MessageText(c.id, c.language), c.text) << c.id << "/" << int(c.language);
    }
    const auto russian141 = wb::MessageText(141, 1);
    ASSERT_TRUE(russian141);
    EXPECT_NE(russian141->find(" - \xD0\xA1ontrol,"), std::string_view::npos);
}

TEST_F(MessageLog, SendMsgLogsTheCurrentLanguageFromTheNextLineOn)
{
    wb::SendMsg(4);
    wb::InterfaceLanguage = 1;
    wb::SendMsg(4);
    wb::SendMsg(5);
    wb::InterfaceLanguage = 2; // anything but 1 is English
    wb::SendMsg(5);

    EXPECT_EQ(lines, (std::vector<std::string>{"The COM-port is open.", "COM-порт открыт.",
                                               "COM-порт закрыт.", "The COM-port is close."}));
}

TEST_F(MessageLog, IdsOutsideTheTableGiveNothing)
{
    for (const wb::MessageId id : {0u, 29u, 102u, 152u, 199u, 220u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(wb::MessageText(id, 0)) << id;
        EXPECT_FALSE(wb::MessageText(id, 1)) << id;
        wb::SendMsg(id);
    }
    EXPECT_TRUE(lines.empty());
}

TEST_F(MessageLog, OwnLinesPassUnchangedAndNothingBreaksWithoutASink)
{
    wb::InterfaceLanguage = 1;
    wb::AppendLogLine("Resolution: 12 bit");
    EXPECT_EQ(lines, std::vector<std::string>{"Resolution: 12 bit"});

    wb::ResetMessages();
    EXPECT_EQ(wb::InterfaceLanguage, 0);
    wb::SendMsg(4); // before the window installs its sink
    wb::AppendLogLine("dropped");
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(MessageLog, PlacesInATextAreFilledInFromTheArguments)
{
    wb::SendMsg(301, {"3", "16"});
    wb::InterfaceLanguage = 1;
    wb::SendMsg(301, {"3", "16"});
    EXPECT_EQ(lines, (std::vector<std::string>{"3 of 16 pages were written before the operation was cancelled.",
                                               "До отмены операции записано страниц: 3 из 16."}));
    // A place with no argument stays as written; a lone % is text.
    EXPECT_EQ(wb::FillIn("%1% of %2", {"50"}), "50% of %2");
}

} // namespace
