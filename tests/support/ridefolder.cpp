#include "support/ridefolder.h"

#include <QFile>
#include <QtEndian>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>

namespace velotta::test {

namespace {

quint16 fitCrc(const char* data, qsizetype size) {
    static constexpr quint16 table[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                                          0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400};
    quint16 crc = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<quint8>(data[i]);
        quint16 tmp = table[crc & 0xF];
        crc = (crc >> 4) & 0x0FFF;
        crc = crc ^ tmp ^ table[byte & 0xF];
        tmp = table[crc & 0xF];
        crc = (crc >> 4) & 0x0FFF;
        crc = crc ^ tmp ^ table[(byte >> 4) & 0xF];
    }
    return crc;
}

} // namespace

RideFolder::RideFolder() {
    Q_ASSERT(m_dir.isValid());
}

QByteArray RideFolder::fitBytes(qint64 size, char fill) {
    if (size < 16) {
        return QByteArray(size, fill);
    }
    QByteArray bytes(size, fill);
    bytes[0] = 14;
    bytes[1] = 0x20;
    qToLittleEndian<quint16>(2195, bytes.data() + 2);
    qToLittleEndian<quint32>(static_cast<quint32>(size - 16), bytes.data() + 4);
    bytes.replace(8, 4, ".FIT");
    qToLittleEndian<quint16>(fitCrc(bytes.constData(), 12), bytes.data() + 12);
    qToLittleEndian<quint16>(fitCrc(bytes.constData(), size - 2), bytes.data() + size - 2);
    return bytes;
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
