// One benchmark program for the simulator, the link, the model and the window. The window's
// benchmarks need an application object: on the offscreen platform, so no display is needed.
#include "app/window_settings.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(argc, argv);
    // Every window measured is a first start, and the user's own settings stay untouched.
    const QTemporaryDir settings;
    wb::SetWindowSettingsFile(settings.filePath("remembered.ini"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
