#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velotta::devbackend {

// Is it a FIT file? Checks the header (size, ".FIT" signature, header CRC when present), that the data
// records the header announces are all there, and the file CRC. Chained FIT files are checked one by one.
class FitCheck {
public:
    // Absent for a sound file; otherwise the reason, in words for the rider's ledger.
    static std::optional<QString> problem(const QByteArray& bytes);

    // FIT CRC-16 (polynomial 0xA001, a nibble at a time), continuing from `crc`.
    static quint16 crc(const char* data, qsizetype size, quint16 crc = 0);
};

} // namespace velotta::devbackend
