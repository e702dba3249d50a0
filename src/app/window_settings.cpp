#include "app/window_settings.h"

#include <QSettings>

#include <memory>

namespace wb {

namespace {

QString settingsFile;

std::unique_ptr<QSettings> Open()
{
    if (!settingsFile.isEmpty())
        return std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
    return std::make_unique<QSettings>("Wirebench", "Wirebench");
}

} // namespace

RememberedWindow LoadWindowSettings()
{
    const auto s = Open();
    return {s->value("window/geometry").toByteArray(), s->value("window/splitter").toByteArray(),
            s->value("connection/port").toString(), s->value("files/folder").toString()};
}

void SaveWindowSettings(const RememberedWindow& remembered)
{
    const auto s = Open();
    s->setValue("window/geometry", remembered.geometry);
    s->setValue("window/splitter", remembered.splitter);
    s->setValue("connection/port", remembered.port);
    s->setValue("files/folder", remembered.dataFolder);
}

void SetWindowSettingsFile(const QString& iniFile)
{
    settingsFile = iniFile;
}

} // namespace wb
