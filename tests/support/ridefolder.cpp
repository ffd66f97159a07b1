#include "support/ridefolder.h"

#include "support/fitwriter.h"

#include <QFile>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>

namespace velotta::test {

RideFolder::RideFolder() {
    Q_ASSERT(m_dir.isValid());
}

QByteArray RideFolder::fitBytes(qint64 size, char fill) {
    if (size < 16) {
        return QByteArray(size, fill);
    }
    return FitWriter::framed(QByteArray(size - 16, fill), 14, 2195);
}

void RideFolder::write(const QString& name, qint64 size, Instant modified) const {
    writeBytes(name, fitBytes(size), modified);
}

void RideFolder::writeBytes(const QString& name, const QByteArray& bytes, Instant modified) const {
    QFile file(filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write test ride %s", qPrintable(name));
    }
    file.close();
    touch(name, modified);
}

void RideFolder::touch(const QString& name, Instant modified) const {
    const double unix = modified.unixSeconds();
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(std::floor(unix));
    times[0].tv_nsec = times[1].tv_nsec = static_cast<long>((unix - std::floor(unix)) * 1e9);
    if (::utimensat(AT_FDCWD, QFile::encodeName(filePath(name)).constData(), times, AT_SYMLINK_NOFOLLOW) !=
        0) {
        qFatal("cannot set the time of %s", qPrintable(name));
    }
}

} // namespace velotta::test
