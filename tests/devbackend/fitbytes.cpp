/*
 * Builds FIT files in memory: make lays out the header and patterned data, then withFileCrc seals
 * both with the checksum from crc.
 */
#include "fitbytes.h"

quint16 FitBytes::crc(const QByteArray& bytes) {
    quint16 crc = 0;
    for (const char c : bytes) {
        crc ^= static_cast<quint8>(c);
        for (int bit = 0; bit < 8; ++bit) {
            // Bits leave at the low end, so the polynomial is in its reflected form.
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001) : static_cast<quint16>(crc >> 1);
        }
    }
    return crc;
}

QByteArray FitBytes::withFileCrc(QByteArray withoutCrc) {
    const quint16 value = crc(withoutCrc);
    // Low byte first, so crc over the finished bytes comes to 0.
    withoutCrc.append(static_cast<char>(value & 0xFF));
    withoutCrc.append(static_cast<char>(value >> 8));
    return withoutCrc;
}

QByteArray FitBytes::make(int headerSize, int records, quint8 seed) {
    QByteArray header(headerSize, '\0');
    header[0] = static_cast<char>(headerSize);
    header[1] = 0x20;                    // protocol version
    header[2] = static_cast<char>(0x08); // profile version, little-endian
    header[3] = static_cast<char>(0x08);
    for (int i = 0; i < 4; ++i) {
        // Data length in bytes, low byte first: 300 is stored as 2C 01 00 00.
        header[4 + i] = static_cast<char>((records >> (8 * i)) & 0xFF);
    }
    header.replace(8, 4, ".FIT");
    if (headerSize == 14) {
        const quint16 headerCrc = crc(header.left(12));
        header[12] = static_cast<char>(headerCrc & 0xFF);
        header[13] = static_cast<char>(headerCrc >> 8);
    }
    QByteArray data(records, '\0');
    for (int i = 0; i < records; ++i) {
        // 7 is odd, so two seeds differ at every position; seed 1 starts 7, 38, 69.
        data[i] = static_cast<char>((i * 31 + seed * 7) & 0xFF);
    }
    return withFileCrc(header + data);
}
