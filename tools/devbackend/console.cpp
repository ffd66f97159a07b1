/*
 * Writes whole lines to stdout or stderr in the local 8-bit encoding, holding one mutex across
 * write and flush so lines from different threads cannot mix.
 */
#include "console.h"

#include <cstdio>

namespace velotta::devbackend {

void Console::line(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::lock_guard lock(m_mutex);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void Console::error(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::lock_guard lock(m_mutex);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace velotta::devbackend
