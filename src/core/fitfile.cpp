#include "core/fitfile.h"

#include <array>
#include <charconv>

namespace velotta {

QString FitFile::key() const {
    // Built in one allocation: a pass computes a key for every file in the folder.
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), size).ptr;
    QString key;
    key.reserve(name.size() + 1 + (end - digits.data()));
    key.append(name).append(QLatin1Char('|')).append(QLatin1String(digits.data(), end - digits.data()));
    if (!rawName.isEmpty()) {
        // The hex of a name ending in ".fit" holds letters, so this never equals "name|size" of a valid name.
        key.append(QLatin1Char('|')).append(QLatin1String(rawName.toHex()));
    }
    return key;
}

QByteArray FitFile::fileName() const {
    return rawName.isEmpty() ? name.toUtf8() : rawName;
}

} // namespace velotta
