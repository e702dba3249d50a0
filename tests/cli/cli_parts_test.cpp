// The command line's parts in-process: the words it takes, its table of which buttons make
// each command, and the strict loading of data files.
#include "cli/chip_jobs.h"
#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/headless_page.h"
#include "cli/memory_image.h"
#include "model/chipfunctions.h"
#include "model/hexview.h"
#include "model/memfiles.h"
#include "recipes/dispatch.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <variant>

namespace {

using namespace wb::cli;

ParseResult Parse(std::vector<std::string> words)
{
    return ParseCommandLine(words, "/dev/ttyUSB0");
}

std::string ErrorOf(const ParseResult& r)
{
    const auto* e = std::get_if<UsageError>(&r);
    return e ? e->message : std::string("(no error)");
}

TEST(CliOptions, RefusesWhatCannotBeRightBeforeAnythingIsOpened)
{
    struct Case {
        std::vector<std::string> words;
        const char* error;
    };
    const Case cases[] = {
        {{"read", "28 5A 3C 1E 00 00 01 28"}, "is not a ROM code"},  // CRC8 off by one
        {{"read"}, "read needs a ROM code"},
        {{"read", "285A3C1E00000129", "285A3C1E00000129"}, "unexpected"},
        {{"write", "285A3C1E00000129"}, "write needs --in FILE"},
        {{"read", "285A3C1E00000129", "--in", "x.bin"}, "read takes no --in"},
        {{"--out", "x.bin", "read", "285A3C1E00000129"}, "goes after the command"},
        {{"write", "285A3C1E00000129", "--in", "a", "--verify", "--no-verify"}, "exclude each other"},
        {{"switch", "055A3C1E000004C1", "sideways"}, "on, off or toggle"},
        {{"subkey", "025A3C1E0000136C", "4", "--password", "0011223344556677"}, "1 to 3"},
        {{"subkey", "025A3C1E0000136C", "1", "--password", "00112233"}, "16 hex digits"},
        {{"subkey", "025A3C1E0000136C", "1"}, "needs --password"},
        {{"program", "--in", "a.bin"}, "needs --family"},
        {{"program", "--in", "a.bin", "--family", "10C"}, "family code in hex"},
        {{"clock", "245A3C1E0000054D", "--set", "4294967296"}, "0 to 4294967295"},
        {{"temp", "--every", "soon"}, "--every takes seconds"},
        {{"temp", "--count", "0"}, "from 1 on"},
        {{"scan", "--adapter", "usb"}, "gateway, ds2480b or passive"},
        {{"scan", "--lang", "de"}, "en or ru"},
        {{"scan", "--json", "--json"}, "given twice"},
    };
    for (const Case& c : cases)
        EXPECT_NE(ErrorOf(Parse(c.words)).find(c.error), std::string::npos) << c.words[0] << ": " << ErrorOf(Parse(c.words));
    EXPECT_NE(ErrorOf(ParseCommandLine({"scan"}, "")).find("no port"), std::string::npos);
}

TEST(CliOptions, TakesEachCommandsOwnMeaningOfItsWords)
{
    const auto pot = std::get<Invocation>(Parse({"pot", "2C5A3C1E00000700", "--set", "0x80"}));
    EXPECT_EQ(pot.potSet, 0x80);
    EXPECT_FALSE(pot.clockSet);
    const auto clock = std::get<Invocation>(Parse({"clock", "245A3C1E0000054D", "--set=now", "--port", "COM3"}));
    ASSERT_TRUE(clock.clockSet);
    EXPECT_TRUE(clock.clockSet->now);
    EXPECT_EQ(clock.common.port, "COM3") << "--port wins over WIREBENCH_PORT";
    const auto temp = std::get<Invocation>(Parse({"--json", "temp", "28-5A3C1E000001-29", "22:5A:3C:1E:00:00:02:40", "--every", "60"}));
    EXPECT_EQ(temp.roms.size(), 2u);
    EXPECT_TRUE(temp.common.json);
    EXPECT_EQ(temp.everySeconds, 60.0);
    EXPECT_FALSE(temp.count) << "logging until Ctrl+C";
    const auto sw = std::get<Invocation>(Parse({"switch", "055A3C1E000004C1", "off"}));
    EXPECT_EQ(sw.switchAction, SwitchAction::Off);
    const auto program = std::get<Invocation>(Parse({"program", "--in", "k.hex", "--family", "0Ch", "--no-verify"}));
    EXPECT_EQ(program.family, 0x0C);
    EXPECT_FALSE(program.verify);
    const auto subkey = std::get<Invocation>(Parse({"subkey", "025A3C1E0000136C", "2", "--password", "01 02 03 04 05 06 07 08", "--write", "k.bin"}));
    EXPECT_EQ(subkey.subkey, 2u);
    EXPECT_TRUE(subkey.subkeyWrite);
    EXPECT_EQ(subkey.inFile, "k.bin");
    EXPECT_EQ(subkey.password[7], 0x08);
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(Parse({"write", "--help"})));
    EXPECT_NE(std::get<HelpRequest>(ParseCommandLine({}, "")).text.find("3  the port cannot be opened"), std::string::npos);
}

// The command table against the recipes it names: a write step must be a whole-area write of
// the area it says, and the read steps must fill exactly the file image.
TEST(ChipJobs, AgreeWithTheRecipesAndTheFileImage)
{
    for (const wb::CatalogueEntry& chip : wb::ChipCatalogue()) {
        wb::SelectChip(chip.code);
        const unsigned imageAreas = wb::FileImageAreas(chip.code).value_or(0);
        std::multiset<unsigned> read;
        for (const Step& step : StepsFor(chip.code, Job::Read)) {
            EXPECT_TRUE(wb::HasRecipe(step.button)) << chip.name << " Button" << step.button;
            read.insert(step.area);
        }
        std::multiset<unsigned> image;
        for (unsigned a = 1; a <= imageAreas && !read.empty(); ++a)
            image.insert(a);
        EXPECT_EQ(read, image) << chip.name;
        for (const Step& step : StepsFor(chip.code, Job::Write)) {
            EXPECT_EQ(wb::DescribeRecipe(step.button).wholeArea, step.area) << chip.name << " Button" << step.button;
            EXPECT_TRUE(read.count(step.area)) << chip.name << ": what is written can be read back";
        }
        for (Job job : {Job::ClockRead, Job::ClockWrite, Job::SwitchRead, Job::SwitchToggle, Job::PotRead, Job::PotWrite,
                        Job::SubkeyRead, Job::SubkeyWrite, Job::TempStart})
            for (const Step& step : StepsFor(chip.code, job))
                EXPECT_TRUE(wb::HasRecipe(step.button)) << chip.name << " Button" << step.button;
    }
    wb::ResetChipState();
}

class ImageFiles : public testing::Test {
protected:
    void SetUp() override
    {
        wb::ResetChipState();
        wb::SelectChip(0x08); // DS1992: 128 bytes
        wb::PrepareAreas(0x08);
        page.Lay(0x08);
    }
    void TearDown() override
    {
        wb::ResetChipState();
        wb::ResetViewRanges();
    }
    std::string HexFile(int firstRecord, int records)
    {
        std::string text;
        for (int r = firstRecord; r < firstRecord + records; ++r) {
            char line[40];
            const int address = r * 8;
            int sum = 8 + (address >> 8) + (address & 0xFF);
            std::string data;
            for (int j = 0; j < 8; ++j) {
                char byte[3];
                std::snprintf(byte, sizeof byte, "%02X", r);
                data += byte;
                sum += r;
            }
            std::snprintf(line, sizeof line, ":08%04X00%s%02X\r\n", address, data.c_str(), (-sum) & 0xFF);
            text += line;
        }
        const std::string name = dir.filePath("f.hex").toStdString();
        std::ofstream(name, std::ios::binary) << text << ":00000001FF";
        return name;
    }

    QTemporaryDir dir;
    Console console{true, 0};
    HeadlessPage page;
};

TEST_F(ImageFiles, AHexFileMustFillTheImageExactly)
{
    EXPECT_TRUE(LoadImage(console, page, HexFile(0, 16)));
    EXPECT_EQ(wb::Area(1)->bytes[127], 15);
    EXPECT_NE(page.Text(1).find("0078: 0F 0F"), std::string::npos) << "the view shows what will be written";

    const std::size_t mark = console.Mark();
    EXPECT_FALSE(LoadImage(console, page, HexFile(1, 15))) << "record 0 missing";
    EXPECT_TRUE(console.Logged(mark, 364));
    EXPECT_FALSE(LoadImage(console, page, HexFile(0, 17))) << "a record beyond the image";
    EXPECT_TRUE(console.Logged(mark, 363));
}

TEST(HeadlessPageTest, LaysOutFieldsAndViewsAsThePageDoes)
{
    HeadlessPage page;
    wb::SelectChip(0x2C);
    wb::PrepareAreas(0x2C);
    page.Lay(0x2C);
    EXPECT_EQ(page.FieldText(4), "???") << "the DS2890's fields until a value is typed";
    EXPECT_EQ(page.Text(1), "") << "no views";
    wb::SelectChip(0x2D);
    wb::PrepareAreas(0x2D);
    page.Lay(0x2D);
    EXPECT_EQ(page.FieldText(4), "00") << "the TA block";
    EXPECT_EQ(page.Text(3), "0080: FF FF FF FF FF FF FF FF   |   яяяяяяяя") << "the register page";
    page.SetRom({0x2D, 0x5A, 0x3C, 0x1E, 0x00, 0x00, 0x08, 0x7C});
    EXPECT_EQ(page.FieldText(3), "2D 5A 3C 1E 00 00 08 7C");
    wb::ResetChipState();
    wb::ResetViewRanges();
}

} // namespace
