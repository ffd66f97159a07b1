#pragma once

#include <QString>

#include <mutex>

namespace velotta::devbackend {

// The stand-in's console: one line at a time from any thread, flushed at once so scripts reading the
// output see each line as it happens. Never given a token.
class Console {
public:
    void line(const QString& text);
    void error(const QString& text);

private:
    std::mutex m_mutex;
};

} // namespace velotta::devbackend
