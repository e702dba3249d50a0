#include "model/temperature_csv.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using wb::ReadingTime;

ReadingTime Utc(year_month_day date, seconds timeOfDay)
{
    return sys_days{date} + timeOfDay;
}

// A German-style number format: decimal comma, full stops between thousands.
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// Every case here runs under a process locale that writes numbers with a decimal comma: the
// CSV must not follow it.
class TemperatureCsv : public testing::Test {
protected:
    void SetUp() override { previous_ = std::locale::global(std::locale(std::locale::classic(), new CommaNumbers)); }
    void TearDown() override { std::locale::global(previous_); }

private:
    std::locale previous_;
};

TEST_F(TemperatureCsv, TimeStampsAreLocalTimeWithTheirUtcOffset)
{
    struct Case {
        ReadingTime utc;
        seconds offset;
        const char* text;
    };
    const Case cases[] = {
        {Utc(2026y / 12 / 12, 20h + 38min + 31s), 1h, "2026-12-12T21:38:31+01:00"},
        {Utc(2026y / 12 / 12, 20h + 38min + 31s) + 999ms, 1h, "2026-12-12T21:38:31+01:00"}, // to the second
        {Utc(2026y / 12 / 12, 20h + 38min + 31s), 0s, "2026-12-12T20:38:31+00:00"},
        {Utc(2026y / 12 / 31, 23h + 30min), 5h + 45min, "2027-01-01T05:15:00+05:45"},
        {Utc(2026y / 3 / 1, 2h), -(3h + 30min), "2026-02-28T22:30:00-03:30"},
        {Utc(2028y / 3 / 1, 1h), -2h, "2028-02-29T23:00:00-02:00"},
        {Utc(2026y / 7 / 4, 0s), -10h, "2026-07-03T14:00:00-10:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wb::IsoTimestamp(c.utc, c.offset), c.text);
}

TEST_F(TemperatureCsv, CelsiusHasAFullStopAndNoMoreDecimalsThanAReadingHolds)
{
    struct Case {
        double celsius;
        const char* text;
    };
    const Case cases[] = {
        {23.0625, "23.0625"}, {25.0, "25"},     {-0.5, "-0.5"},    {-10.125, "-10.125"}, {125.0, "125"},
        {-55.0, "-55"},       {1234.5, "1234.5"}, {0.0, "0"},        {-0.00001, "0"},
        {double(0.1f), "0.1"}, // a float's reading, widened: its binary tail is not data
    };
    for (const Case& c : cases)
        EXPECT_EQ(wb::CelsiusText(c.celsius), c.text) << c.celsius;
}

TEST_F(TemperatureCsv, AHeaderThenOneCrLfLineForEachReadingOldestFirst)
{
    wb::TemperatureSeries series;
    EXPECT_EQ(wb::TemperatureCsv(series), "time,celsius\r\n");

    // Across the end of summer time in Central Europe: the offset is the one of each reading.
    const ReadingTime change = Utc(2026y / 10 / 25, 1h);
    const wb::UtcOffsetAt cet = [change](ReadingTime t) -> seconds { return t < change ? 2h : 1h; };
    series.SetAlarmLimits({30, 10});
    series.Add(change - 4s, 21.5);
    series.Add(change, 21.4375);
    series.Add(change + 4s, -0.0625);
    EXPECT_EQ(wb::TemperatureCsv(series, cet), "time,celsius\r\n"
                                               "2026-10-25T02:59:56+02:00,21.5\r\n"
                                               "2026-10-25T02:00:00+01:00,21.4375\r\n"
                                               "2026-10-25T02:00:04+01:00,-0.0625\r\n");
}

TEST_F(TemperatureCsv, LocalOffsetsFollowTheTimeZoneAndItsDaylightSavingRule)
{
    const char* previous = std::getenv("TZ");
    const std::string saved = previous ? previous : "";
    struct Case {
        const char* tz;
        ReadingTime when;
        seconds offset;
    };
    // POSIX rules need no zone files.
    const Case cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", Utc(2026y / 1 / 15, 12h), 1h},
        {"CET-1CEST,M3.5.0,M10.5.0/3", Utc(2026y / 7 / 15, 12h), 2h},
        {"EST5EDT,M3.2.0,M11.1.0", Utc(2026y / 1 / 15, 3h), -5h}, // the local date is the day before
        {"<+0545>-5:45", Utc(2026y / 12 / 31, 23h), 5h + 45min},
        {"UTC0", Utc(2026y / 6 / 1, 0s), 0s},
    };
    for (const Case& c : cases) {
        setenv("TZ", c.tz, 1);
        tzset();
        EXPECT_EQ(wb::LocalUtcOffset(c.when), c.offset) << c.tz;
    }
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(TemperatureCsv, SavedThroughAFileThatOnlyAppearsWhole)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("wb-csv-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    wb::TemperatureSeries series;
    series.Add(Utc(2026y / 12 / 12, 20h), 23.0625);
    const wb::UtcOffsetAt utc = [](ReadingTime) { return 0s; };

    const fs::path target = dir / "polled.csv";
    std::ofstream(target) << "an older export";
    EXPECT_EQ(wb::SaveTemperatureCsv(target.string(), series, utc), std::nullopt);
    std::stringstream written;
    written << std::ifstream(target, std::ios::binary).rdbuf();
    EXPECT_EQ(written.str(), "time,celsius\r\n2026-12-12T20:00:00+00:00,23.0625\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1); // no temporary left

    const std::string nowhere = (dir / "missing" / "polled.csv").string();
    const auto error = wb::SaveTemperatureCsv(nowhere, series, utc);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(nowhere), std::string::npos) << *error;
    fs::remove_all(dir);
}

} // namespace
