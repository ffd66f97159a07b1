#include "core/fitfile.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace velotta {

QString FitFile::key() const {
    QString key;
    writeKey(key);
    return key;
}

void FitFile::writeKey(QString& key) const {
    // Written straight into key's memory: a pass computes a key for every file in the folder, and
    // appending piece by piece costs several times the writing.
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), size).ptr;
    const qsizetype digitCount = end - digits.data();
    const QByteArray hex = rawName.isEmpty() ? QByteArray() : rawName.toHex();
    // The hex of a name ending in ".fit" holds letters, so "name|size|hex" never equals "name|size"
    // of a valid name.
    const qsizetype length = name.size() + 1 + digitCount + (hex.isEmpty() ? 0 : 1 + hex.size());
    key.resize(length); // keeps key's memory when it is large enough
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    out = std::copy_n(reinterpret_cast<const char16_t*>(name.constData()), name.size(), out);
    *out++ = u'|';
    out = std::copy(digits.data(), end, out);
    if (!hex.isEmpty()) {
        *out++ = u'|';
        std::copy(hex.cbegin(), hex.cend(), out);
    }
}

QByteArray FitFile::fileName() const {
    return rawName.isEmpty() ? name.toUtf8() : rawName;
}

} // namespace velotta
