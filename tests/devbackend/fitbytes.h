#pragma once

#include <QByteArray>
#include <QtGlobal>

// FIT files for tests: a header, some record bytes and the file CRC, each part adjustable so a test can
// break exactly one thing.
struct FitBytes {
    // A sound FIT file with `records` bytes of data (the stand-in does not read the records).
    static QByteArray make(int headerSize = 14, int records = 64, quint8 seed = 1);
    // CRC-16/ARC, the FIT CRC, computed bit by bit (independent of the stand-in's table version).
    static quint16 crc(const QByteArray& bytes);
    // Re-computes the file CRC at the end (after a test changed the data).
    static QByteArray withFileCrc(QByteArray withoutCrc);
};
