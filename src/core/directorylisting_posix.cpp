#include "core/directorylisting.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace velotta::DirectoryListing {

std::optional<QList<Entry>> entries(const QString& folder, const std::function<bool(QStringView)>& wanted) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        return std::nullopt;
    }
    const int fd = ::dirfd(dir);
    QList<Entry> result;
    result.reserve(256);
    while (const dirent* item = ::readdir(dir)) {
        if (item->d_name[0] == '.') {
            continue; // hidden, and "." / ".."
        }
        const QString name = QFile::decodeName(item->d_name);
        if (!wanted(name)) {
            continue;
        }
        struct stat info {};
        if (::fstatat(fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        Entry entry;
        entry.name = name;
        entry.size = static_cast<qint64>(info.st_size);
        entry.modified = Instant::fromUnixSeconds(static_cast<double>(info.st_mtim.tv_sec) +
                                                  static_cast<double>(info.st_mtim.tv_nsec) / 1e9);
        entry.regularFile = S_ISREG(info.st_mode);
        result.append(std::move(entry));
    }
    ::closedir(dir);
    return result;
}

} // namespace velotta::DirectoryListing
