#include "app/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef WIREBENCH_SOURCE_DIR
#define WIREBENCH_SOURCE_DIR "."
#endif

namespace wb {

QString DocumentPath(const QString& relative)
{
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath("../share/wirebench/" + relative);
    if (QFileInfo::exists(besideProgram))
        return QFileInfo(besideProgram).absoluteFilePath();
    return QFileInfo(QDir(WIREBENCH_SOURCE_DIR).filePath(relative)).absoluteFilePath();
}

} // namespace wb
