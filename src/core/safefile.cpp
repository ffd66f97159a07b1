#include "core/safefile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velotta::SafeFile {

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString notRegularFile() {
    return QStringLiteral("Not a regular file");
}

int syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
}

Opened openRegular(const QByteArray& path) {
    Opened opened;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        opened.error = errno;
        return opened;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        opened.error = errno;
        ::close(fd);
        return opened;
    }
    if (!S_ISREG(info.st_mode)) {
        opened.error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return opened;
    }
    opened.fd = fd;
    opened.size = qint64(info.st_size);
    return opened;
}

std::optional<QString> replace(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    const QByteArray finalName = QFile::encodeName(target.absoluteFilePath());
    QByteArray temporary = finalName + ".XXXXXX";
    // A new file of its own (O_EXCL): never a link, a FIFO or a file another process holds.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return errnoText(errno);
    }
    // Any failure drops the temporary file and leaves the old one as it was.
    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        return errnoText(error);
    };
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return abandon(n < 0 ? errno : ENOSPC);
        }
        written += n;
    }
    // On disk before the rename, so a power cut leaves the old file or the new one, never an empty one.
    if (::fsync(fd) != 0) {
        return abandon(errno);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return errnoText(error);
    }
    if (::rename(temporary.constData(), finalName.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return errnoText(error);
    }
    if (const int error = syncFolder(QFile::encodeName(target.absolutePath()))) {
        return errnoText(error);
    }
    return std::nullopt;
}

} // namespace velotta::SafeFile
