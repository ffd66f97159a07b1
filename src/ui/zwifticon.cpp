#include "ui/zwifticon.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QSettings>
#include <QStandardPaths>

namespace velotta {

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
            if (QFileInfo(icon).isAbsolute() ? QFileInfo::exists(icon) : QIcon::hasThemeIcon(icon)) {
                return icon;
            }
        }
    }
    return {};
}

} // namespace

ZwiftIcon::ZwiftIcon()
    : QQuickImageProvider(QQuickImageProvider::Pixmap) {}

QString ZwiftIcon::source() {
    static const QString found = lookUp();
    return found;
}

bool ZwiftIcon::found() {
    return !source().isEmpty();
}

QPixmap ZwiftIcon::requestPixmap(const QString&, QSize* size, const QSize& requestedSize) {
    const QString name = source();
    if (name.isEmpty()) {
        return {};
    }
    const QIcon icon = QFileInfo(name).isAbsolute() ? QIcon(name) : QIcon::fromTheme(name);
    const QSize target = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(64, 64);
    const QPixmap pixmap = icon.pixmap(target);
    if (size) {
        *size = pixmap.size();
    }
    return pixmap;
}

} // namespace velotta
