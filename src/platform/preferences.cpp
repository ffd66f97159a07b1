/*
 * Keeps the settings in one QSettings object that lives as long as its owner. Getters and setters
 * go straight to it with no copy beside it, so a value just set is read back at once, even before
 * sync() brings it to disk.
 */
#include "platform/preferences.h"

#include <velotta/config.h>

#include <QSettings>
#include <QStandardPaths>

namespace velotta {

namespace {
constexpr auto folderKey = "zwiftFolderPath";
constexpr auto openAtLoginKey = "openAtLoginSet";
} // namespace

Preferences::Preferences()
    : Preferences(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/Velotta/") + QString::fromUtf8(config::bundleId) +
                  QStringLiteral(".conf")) {}

Preferences::Preferences(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
Preferences::~Preferences() = default;

std::optional<QString> Preferences::zwiftFolderPath() const {
    const QVariant value = m_settings->value(QLatin1String(folderKey));
    // A missing key gives an invalid variant, and an unquoted comma in a hand-edited INI file
    // gives a list; both count as no choice. A stored empty string is still returned.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

void Preferences::setZwiftFolderPath(const QString& path) {
    m_settings->setValue(QLatin1String(folderKey), path);
}

bool Preferences::hasOpenAtLoginSet() const {
    return m_settings->contains(QLatin1String(openAtLoginKey));
}

void Preferences::setOpenAtLoginSet() {
    m_settings->setValue(QLatin1String(openAtLoginKey), true);
}

void Preferences::sync() {
    m_settings->sync();
}

bool Preferences::notificationsEnabled() const {
    const QVariant value = m_settings->value(QStringLiteral("notificationsEnabled"));
    // Anything but a stored "off" keeps them on.
    return !(value.isValid() && value.toString() == QLatin1String("false"));
}

void Preferences::setNotificationsEnabled(bool on) {
    m_settings->setValue(QStringLiteral("notificationsEnabled"), on);
}

} // namespace velotta
