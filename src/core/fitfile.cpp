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
    return key;
}

} // namespace velotta
