#include "updates/regularfile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velotta::RegularFile {

int openForReading(const QString& path) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer that never comes.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool open(const QString& path, QFile& file) {
    const int fd = openForReading(path);
    if (fd < 0) {
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

std::optional<QByteArray> read(const QString& path, qint64 maxBytes) {
    QFile file;
    if (!open(path, file)) {
        return std::nullopt;
    }
    const qint64 size = file.size();
    if (size > maxBytes) {
        return std::nullopt;
    }
    // One byte more than the file held when asked: a file that changed size meanwhile is refused.
    QByteArray bytes = file.read(size + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() != size) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace velotta::RegularFile
