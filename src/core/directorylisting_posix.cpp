#include "core/directorylisting.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace velotta::DirectoryListing {

namespace {

// The name as text: plain ASCII, nearly every name, is widened in the same pass that checks it;
// anything else is decoded as UTF-8. ascii tells which it was.
QString nameText(QByteArrayView raw, bool& ascii) {
    QString name(raw.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(name.data());
    unsigned char seen = 0;
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        seen |= byte;
        *out++ = byte;
    }
    ascii = seen < 0x80;
    return ascii ? name : QString::fromUtf8(raw);
}

bool isUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

} // namespace

std::optional<QList<Entry>> entries(const QString& folder, bool (*wanted)(QStringView name)) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        return std::nullopt;
    }
    const int fd = ::dirfd(dir);
    QList<Entry> result;
    // A guess from the folder's own size (ext4 and tmpfs give a few dozen bytes an entry), so a
    // folder of 10,000 rides does not grow the list six times over.
    struct stat folderInfo {};
    const qint64 guess = ::fstat(fd, &folderInfo) == 0 ? qint64(folderInfo.st_size) / 24 : 0;
    result.reserve(qsizetype(std::clamp<qint64>(guess, 256, 1 << 20)));
    while (const dirent* item = ::readdir(dir)) {
        if (item->d_name[0] == '.') {
            continue; // hidden, and "." / ".."
        }
        const QByteArrayView raw(item->d_name);
        bool ascii = true;
        QString name = nameText(raw, ascii);
        if (!wanted(name)) {
            continue;
        }
        struct stat info {};
        if (::fstatat(fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        Entry entry;
        entry.name = std::move(name);
        if (!ascii && !isUtf8(raw)) {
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
