// The main window: time from nothing to a shown window, and the program's resident memory
// after a scan of the demo bus (offscreen platform, in-process simulator).
#include "app/main_window.h"
#include "bus/wirefunctions.h"
#include "support/sim_bench.h"

#include <QApplication>
#include <QComboBox>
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

void BM_WindowStartup(benchmark::State& state)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        {
            wb::TForm1 form;
            form.show();
            QApplication::processEvents();
            const auto t1 = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        }
    }
}
BENCHMARK(BM_WindowStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ResidentMemoryAfterScan(benchmark::State& state)
{
    for (auto _ : state) {
        wbtest::SimBench bench;
        bench.loadDemoBus();
        wb::TForm1 form;
        form.show();
        form.findChild<QComboBox*>("ComboBox1")->setCurrentText(QString::fromStdString(wbtest::kSimPort));
        QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
        QTest::mouseClick(form.findChild<QPushButton*>("Button3"), Qt::LeftButton);
        QApplication::processEvents();
        state.counters["devices"] = static_cast<double>(wb::DeviceList().size());
        state.counters["rss_mb"] = ResidentMegabytes();
    }
}
BENCHMARK(BM_ResidentMemoryAfterScan)->Iterations(1);

} // namespace
