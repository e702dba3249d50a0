// The hex views and data files at the largest size the catalogue has, the DS1996's 8 KB: what
// a chip read, a file load or a keystroke costs before the widget gets its text.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <random>
#include <string>

#include "model/chipfunctions.h"
#include "model/hexedit.h"
#include "model/hexview.h"
#include "model/memfiles.h"

namespace {

namespace fs = std::filesystem;

struct PlainViews : wb::HexViews {
    std::array<std::string, 9> texts;
    int TabIndex() const override { return 0; }
    std::string Text(unsigned view) const override { return texts[view]; }
    void SetText(unsigned view, const std::string& text, int) override { texts[view] = text; }
    void SetCaret(unsigned, int) override {}
};

// DS1996 chosen, area 1 full of varied bytes, every view freshly laid out.
PlainViews ChooseDs1996()
{
    wb::ResetChipState();
    wb::SelectChip(0x0C);
    wb::PrepareAreas(0x0C);
    std::mt19937 random(1996);
    for (std::uint32_t i = 0; i < wb::Area(1)->length; ++i)
        wb::Area(1)->bytes[i] = static_cast<std::uint8_t>(random());
    PlainViews views;
    for (unsigned view = 1; view <= 8; ++view)
        views.texts[view] = *wb::InitAreaViews(view);
    return views;
}

void BM_Ds1996InitView(benchmark::State& state)
{
    ChooseDs1996();
    for (auto _ : state)
        benchmark::DoNotOptimize(wb::InitAreaViews(1));
}
BENCHMARK(BM_Ds1996InitView);

void BM_Ds1996RenderView(benchmark::State& state)
{
    PlainViews views = ChooseDs1996();
    for (auto _ : state)
        benchmark::DoNotOptimize(wb::RenderAreaView(1, 1, views.texts[1]));
}
BENCHMARK(BM_Ds1996RenderView);

void BM_Ds1996ParseView(benchmark::State& state)
{
    PlainViews views = ChooseDs1996();
    const std::string text = wb::RenderAreaView(1, 1, views.texts[1])->text;
    for (auto _ : state)
        benchmark::DoNotOptimize(wb::ParseAreaView(1, 1, text));
}
BENCHMARK(BM_Ds1996ParseView);

// The slowest keystroke: a character typed on the last of 1,024 lines.
void BM_Ds1996KeyOnLastLine(benchmark::State& state)
{
    PlainViews views = ChooseDs1996();
    const std::string text = wb::RenderAreaView(1, 1, views.texts[1])->text;
    const int caret = wb::FlatPosition(1023, 40);
    for (auto _ : state)
        benchmark::DoNotOptimize(wb::EditHexView(text, caret, wb::Key::Typing(U'я'), wb::ViewRangeOf(1)));
}
BENCHMARK(BM_Ds1996KeyOnLastLine);

fs::path BenchFolder()
{
    const fs::path folder = fs::temp_directory_path() / "wirebench-model-bench";
    fs::create_directories(folder);
    return folder;
}

// Includes what a load does after reading: rendering the 8 KB view.
void BM_HexLoad8K(benchmark::State& state)
{
    PlainViews views = ChooseDs1996();
    const std::string file = (BenchFolder() / "load.hex").string();
    wb::SaveHex(file, views);
    for (auto _ : state)
        benchmark::DoNotOptimize(wb::LoadHex(file, views));
    fs::remove_all(BenchFolder());
}
BENCHMARK(BM_HexLoad8K)->Unit(benchmark::kMicrosecond);

// Includes parsing the 8 KB view and the temporary file with its rename.
void BM_HexSave8K(benchmark::State& state)
{
    PlainViews views = ChooseDs1996();
    views.texts[1] = wb::RenderAreaView(1, 1, views.texts[1])->text;
    const std::string file = (BenchFolder() / "save.hex").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(wb::SaveHex(file, views));
    fs::remove_all(BenchFolder());
}
BENCHMARK(BM_HexSave8K)->Unit(benchmark::kMicrosecond);

} // namespace
