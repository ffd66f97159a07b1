#pragma once

#include <QString>
#include <memory>
#include <optional>

class QSettings;

namespace velotta {

// The app's two user settings, kept with QSettings (on Linux an INI file,
// $XDG_CONFIG_HOME/Velotta/<bundle id>.conf). Use from one thread.
class Preferences {
public:
    Preferences();
    // An INI file at filePath, for tests.
    explicit Preferences(const QString& filePath);
    ~Preferences();

    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // "zwiftFolderPath": the folder the rider chose, as stored.
    std::optional<QString> zwiftFolderPath() const;
    void setZwiftFolderPath(const QString& path);

    // "openAtLoginSet": only its presence counts; it is written as true.
    bool hasOpenAtLoginSet() const;
    void setOpenAtLoginSet();

    // "notificationsEnabled": desktop notices about passes; on unless the rider turned them off.
    bool notificationsEnabled() const;
    void setNotificationsEnabled(bool on);

    // Writes pending changes to disk now (they are also written on destruction).
    void sync();

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace velotta
