#include "core/directorylisting.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace velotta::DirectoryListing {

namespace {

bool isUtf8(QByteArrayView bytes) {
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return true;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

} // namespace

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
        const QByteArrayView raw(item->d_name);
        const QString name = QString::fromUtf8(raw);
        if (!wanted(name)) {
            continue;
        }
        struct stat info {};
        if (::fstatat(fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        Entry entry;
        entry.name = name;
        if (!isUtf8(raw)) {
            entry.rawName = raw.toByteArray(); // the only way back to the file
        }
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
