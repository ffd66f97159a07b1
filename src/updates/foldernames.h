#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <dirent.h>
#include <optional>

namespace velotta {

// The names in one folder, "." and ".." left out; nothing when it cannot be opened. readdir, not
// QDir, so that links are listed as themselves and never followed.
inline std::optional<QStringList> folderNames(const QByteArray& folder) {
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        return std::nullopt;
    }
    QStringList names;
    while (const dirent* item = ::readdir(dir)) {
        const QString name = QFile::decodeName(item->d_name);
        if (name != u"." && name != u"..") {
            names.append(name);
        }
    }
    ::closedir(dir);
    return names;
}

} // namespace velotta
