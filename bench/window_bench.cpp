// The main window: time from nothing to a shown window, and the program's resident memory
// after a scan of the demo bus (offscreen platform, in-process simulator). Each is measured
// twice: as the window starts, and with a temperature chart shown at once (its Qt Charts scene
// built eagerly, the most it can add) holding a full day of readings. Last, what one polling
// tick costs a full chart.
#include "app/main_window.h"
#include "app/temperature_chart.h"
#include "bus/wirefunctions.h"
#include "support/sim_bench.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

namespace {

double ResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// A day of polling: a reading every 4 seconds, wandering around room temperature.
void FillADay(wb::TemperatureChart& chart)
{
    const QDateTime start = QDateTime::currentDateTime().addDays(-1);
    for (std::size_t k = 0; k < wb::kTemperatureReadingCap; ++k)
        chart.AddReading(start.addSecs(static_cast<qint64>(4 * k)), 21.0 + static_cast<double>(k % 64) / 16.0);
    chart.SetAlarmLimits(30, 10);
}

wb::TemperatureChart* AddChart(wb::TForm1& form)
{
    auto* chart = new wb::TemperatureChart(&form);
    chart->resize(chart->sizeHint());
    return chart;
}

void StartWindow(benchmark::State& state, bool withChart)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        {
            wb::TForm1 form;
            if (withChart)
                AddChart(form);
            form.show();
            QApplication::processEvents();
            const auto t1 = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        }
    }
}

void ScanAndWeigh(benchmark::State& state, bool withChart)
{
    for (auto _ : state) {
        wbtest::SimBench bench;
        bench.loadDemoBus();
        wb::TForm1 form;
        if (withChart) {
            auto* chart = AddChart(form);
            // Filled before it is first shown, the chart draws the day in one pass.
            FillADay(*chart);
            state.counters["readings"] = static_cast<double>(chart->ReadingCount());
        }
        form.show();
        form.findChild<QComboBox*>("ComboBox1")->setCurrentText(QString::fromStdString(wbtest::kSimPort));
        QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
        QTest::mouseClick(form.findChild<QPushButton*>("Button3"), Qt::LeftButton);
        QApplication::processEvents();
        state.counters["devices"] = static_cast<double>(wb::DeviceList().size());
        state.counters["rss_mb"] = ResidentMegabytes();
    }
}

void BM_WindowStartup(benchmark::State& state) { StartWindow(state, false); }
BENCHMARK(BM_WindowStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WindowStartupWithChart(benchmark::State& state) { StartWindow(state, true); }
BENCHMARK(BM_WindowStartupWithChart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ResidentMemoryAfterScan(benchmark::State& state) { ScanAndWeigh(state, false); }
BENCHMARK(BM_ResidentMemoryAfterScan)->Iterations(1);

void BM_ResidentMemoryAfterScanWithFullChart(benchmark::State& state) { ScanAndWeigh(state, true); }
BENCHMARK(BM_ResidentMemoryAfterScanWithFullChart)->Iterations(1);

// What each polling tick costs the window once the chart is full: the reading added, the
// oldest dropped, the chart painted.
void BM_FullChartAddsAReading(benchmark::State& state)
{
    wb::TemperatureChart chart;
    chart.resize(chart.sizeHint());
    FillADay(chart);
    chart.show();
    QApplication::processEvents();
    QDateTime next = QDateTime::currentDateTime();
    for (auto _ : state) {
        chart.AddReading(next, 22.5);
        QApplication::processEvents();
        chart.repaint();
        next = next.addSecs(4);
    }
    state.counters["readings"] = static_cast<double>(chart.ReadingCount());
}
BENCHMARK(BM_FullChartAddsAReading)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
