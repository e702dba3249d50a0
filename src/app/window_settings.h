#pragma once
// What the window remembers between runs, in the platform's settings place (QSettings): the
// last port, the window's geometry, the splitter's sizes and the folder of the last data file.
// The interface language keeps its own one-byte options.ini.
#include <QByteArray>
#include <QString>

namespace wb {

struct RememberedWindow {
    QByteArray geometry;
    QByteArray splitter;
    QString port;
    QString dataFolder;
};

RememberedWindow LoadWindowSettings();
void SaveWindowSettings(const RememberedWindow& remembered);

// Tests keep their settings in a file of their own; an empty name restores the platform's place.
void SetWindowSettingsFile(const QString& iniFile);

} // namespace wb
