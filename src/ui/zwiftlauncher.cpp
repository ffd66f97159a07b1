/*
 * Finds an icon for the launcher, first by known names in the icon theme, then through desktop
 * entries, and keeps the answer for the life of the process.
 */
#include "ui/zwiftlauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QSettings>
#include <QStandardPaths>

namespace velotta::ZwiftLauncher {

namespace {

QString lookUp() {
    for (const QString& name : {QStringLiteral("zwift"), QStringLiteral("ZwiftLauncher"),
                                QStringLiteral("com.zwift.ZwiftLauncher")}) {
        if (QIcon::hasThemeIcon(name)) {
            return name;
        }
    }
    // A launcher installed through Wine, Lutris or a similar tool leaves a desktop entry naming its
    // icon.
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& folder : folders) {
        QDir dir(folder);
        const auto entries = dir.entryInfoList({QStringLiteral("*.desktop")}, QDir::Files);
        for (const QFileInfo& entry : entries) {
            if (!entry.fileName().contains(QStringLiteral("zwift"), Qt::CaseInsensitive)) {
                continue;
            }
            QSettings desktop(entry.absoluteFilePath(), QSettings::IniFormat);
            const QString icon = desktop.value(QStringLiteral("Desktop Entry/Icon")).toString();
            if (icon.isEmpty()) {
                continue;
            }
            // An entry can outlive its icon, so one that names a missing file or unknown theme
            // icon is passed over and the search goes on.
            if (QFileInfo(icon).isAbsolute() ? QFileInfo::exists(icon) : QIcon::hasThemeIcon(icon)) {
                return icon;
            }
        }
    }
    return {};
}

} // namespace

QString iconSource() {
    // Runs on the first call only. An empty answer is kept too, so a launcher installed later
    // shows up after a restart.
    static const QString found = lookUp();
    return found;
}

} // namespace velotta::ZwiftLauncher
