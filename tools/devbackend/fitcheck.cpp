/*
 * Validates uploaded bytes as one or more FIT files laid end to end. The public check walks the
 * buffer, and for each position a helper tests the header, the announced length and the checksums,
 * then reports how far to advance. The tests run in an order that keeps every read inside the
 * buffer.
 */
#include "fitcheck.h"

namespace velotta::devbackend {

namespace {

// Starts from the highest byte and shifts down to the lowest: 0x10 0x02 gives 0x0210, or 528. The
// cast to unsigned stops bytes above 0x7F from being sign-extended. At most four bytes fit, and
// the caller must make sure they exist.
quint32 littleEndian(const QByteArray& bytes, qsizetype at, int count) {
    quint32 value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<quint8>(bytes.at(at + i));
    }
    return value;
}

// The reason one FIT file starting at `at` is unsound, or nothing; `length` receives its total size.
std::optional<QString> checkOne(const QByteArray& bytes, qsizetype at, qsizetype& length) {
    // Twelve bytes cover the fields that both header sizes share, so the reads up to the signature
    // need no further check.
    const qsizetype left = bytes.size() - at;
    if (left < 12) {
        return QStringLiteral("Not a FIT file: %1 bytes is too short for a FIT header").arg(left);
    }
    const int headerSize = static_cast<quint8>(bytes.at(at));
    if (headerSize != 12 && headerSize != 14) {
        return QStringLiteral("Not a FIT file: header size %1, expected 12 or 14").arg(headerSize);
    }
    // Matters for a 14-byte header with only 12 or 13 bytes left; without it the header CRC would
    // be read past the end.
    if (left < headerSize) {
        return QStringLiteral("Not a FIT file: the %1-byte header is cut off").arg(headerSize);
    }
    if (bytes.mid(at + 8, 4) != QByteArrayLiteral(".FIT")) {
        return QStringLiteral("Not a FIT file: the header lacks the \".FIT\" signature");
    }
    if (headerSize == 14) {
        // The header CRC sits in bytes 12 and 13 and covers the 12 bytes before it.
        const quint16 stated = static_cast<quint16>(littleEndian(bytes, at + 12, 2));
        // Zero means the writer did not compute it, which FIT allows.
        if (stated != 0 && stated != FitCheck::crc(bytes.constData() + at, 12)) {
            return QStringLiteral("Damaged FIT file: the header CRC does not match");
        }
    }
    // Held in 64 bits so that a data size near the 32-bit maximum cannot overflow the sum. A
    // 14-byte header with 100 data bytes and the 2-byte file CRC makes 116.
    const qint64 dataSize = littleEndian(bytes, at + 4, 4);
    const qint64 total = headerSize + dataSize + 2;
    if (left < total) {
        return QStringLiteral("Damaged FIT file: cut off after %1 of %2 bytes").arg(left).arg(total);
    }
    // The range includes the stored CRC itself: running this CRC over data followed by its own
    // checksum, low byte first, leaves zero when they agree.
    if (FitCheck::crc(bytes.constData() + at, static_cast<qsizetype>(total)) != 0) {
        return QStringLiteral("Damaged FIT file: the file CRC does not match");
    }
    length = static_cast<qsizetype>(total);
    return std::nullopt;
}

} // namespace

// Each byte takes two table steps, low nibble first; swapping them would change the result.
quint16 FitCheck::crc(const char* data, qsizetype size, quint16 crc) {
    static constexpr quint16 table[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                                          0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400};
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<quint8>(data[i]);
        quint16 tmp = table[crc & 0xF];
        crc = static_cast<quint16>(((crc >> 4) & 0x0FFF) ^ tmp ^ table[byte & 0xF]);
        tmp = table[crc & 0xF];
        crc = static_cast<quint16>(((crc >> 4) & 0x0FFF) ^ tmp ^ table[(byte >> 4) & 0xF]);
    }
    return crc;
}

std::optional<QString> FitCheck::problem(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        return QStringLiteral("Not a FIT file: the file is empty");
    }
    qsizetype at = 0;
    // A sound file is at least 14 bytes long, so each round moves forward and the loop ends. After
    // a 116-byte file the next check starts at 116.
    while (at < bytes.size()) {
        qsizetype length = 0;
        if (auto reason = checkOne(bytes, at, length)) {
            // Past the first file, any failure is reported as surplus bytes, counted from the end
            // of the last sound file.
            if (at == 0) {
                return reason;
            }
            return QStringLiteral("Damaged FIT file: %1 unexpected bytes after the end of the data")
                .arg(bytes.size() - at);
        }
        at += length;
    }
    return std::nullopt;
}

} // namespace velotta::devbackend
