// Photographs Wirebench as a user sees it: the real window on the X server given by DISPLAY
// (Xvfb on a machine without one), talking to wirebench-sim through a real pty. Writes PNG
// files into the folder given as the first argument.
//   tools/screenshots.sh   (runs this under xvfb-run)
#include "app/main_window.h"
#include "app/window_settings.h"
#include "model/chipfunctions.h"
#include "model/messages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>

namespace {

bool Save(QWidget& w, const QString& file)
{
    QApplication::processEvents();
    QTest::qWait(200);
    const bool ok = w.grab().save(file);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(file));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: wirebench-screenshots OUT-DIR WIREBENCH-SIM ASSETS-DIR\n");
        return 2;
    }
    const QString out = QFileInfo(argv[1]).absoluteFilePath();
    QDir().mkpath(out);

    QTemporaryDir work("/tmp/wb-XXXXXX");
    for (const QString& f : QDir(argv[3]).entryList({"img_0*.jpg"}))
        QFile::copy(QDir(argv[3]).filePath(f), work.filePath(f));
    QDir::setCurrent(work.path());
    // The pictures show a first start, whatever this machine's user has set up.
    wb::SetWindowSettingsFile(work.filePath("remembered.ini"));

    QProcess sim;
    const QString link = work.filePath("port");
    sim.start(argv[2], {"--link", link, "--state", work.filePath("state.json")});
    for (int i = 0; i < 100 && !QFileInfo::exists(link); ++i)
        QThread::msleep(50);
    if (!QFileInfo::exists(link)) {
        std::fprintf(stderr, "wirebench-sim did not start\n");
        return 1;
    }

    bool ok = true;
    for (int language : {0, 1}) {
        wb::ResetChipState();
        wb::TForm1 form;
        form.show();
        if (language == 1)
            form.findChild<QAction*>("Lang2")->trigger();
        if (language == 0) {
            // A refused Connect is read where it happens, before any chip page.
            form.findChild<QComboBox*>("ComboBox1")->setCurrentText("COM7");
            QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
            ok = Save(form, QDir(out).filePath("log-before-any-page.png")) && ok;
            form.findChild<QAction*>("ClearLog1")->trigger();
        }
        form.findChild<QComboBox*>("ComboBox1")->setCurrentText(link);
        QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
        QTest::mouseClick(form.findChild<QPushButton*>("Button3"), Qt::LeftButton);
        form.findChild<QTableWidget*>("StringGrid1")->setCurrentCell(0, 0);
        ok = Save(form, QDir(out).filePath(language ? "main-window-ru.png" : "main-window-en.png")) && ok;
        if (language == 0) {
            // One page per layout: the first chip of each.
            QStringList seen;
            for (const wb::CatalogueEntry& chip : wb::ChipCatalogue()) {
                auto* action = form.findChild<QAction*>(QString::fromUtf8(chip.menuItem.data(), static_cast<int>(chip.menuItem.size())));
                if (!action)
                    continue;
                action->trigger();
                const QString name = QString::fromUtf8(chip.name.data(), static_cast<int>(chip.name.size()));
                ok = Save(form, QDir(out).filePath("page-" + name + ".png")) && ok;
            }
        }
        form.findChild<QAction*>("Lang1")->trigger();
        form.close();
    }
    sim.terminate();
    sim.waitForFinished(3000);
    return ok ? 0 : 1;
}
