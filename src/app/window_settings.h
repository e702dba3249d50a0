#pragma once
// What the window remembers between runs, in the platform's settings place (QSettings): the
// last port, the window's geometry, the splitter's sizes and the folder of the last data file.
// The adapter is remembered with each port it was connected through. The interface language
// keeps its own one-byte options.ini.
#include "link/link_settings.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace wb {

struct RememberedWindow {
    QByteArray geometry;
    QByteArray splitter;
    QString port;
    QString dataFolder;
};

RememberedWindow LoadWindowSettings();
void SaveWindowSettings(const RememberedWindow& remembered);

// The adapter last connected through `port`; nothing for a port never connected.
std::optional<LinkSettings> RememberedAdapter(const QString& port);
void RememberAdapter(const QString& port, const LinkSettings& settings);

// Tests keep their settings in a file of their own; an empty name restores the platform's place.
void SetWindowSettingsFile(const QString& iniFile);

} // namespace wb
