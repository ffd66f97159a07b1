#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>

namespace velotta::devbackend {

// Milliseconds since 1970-01-01T00:00:00Z.
using Millis = qint64;

// The stand-in's wall clock. It can only be moved forward (through /_dev/clock), so tests can check code
// expiry, the resend limit, token expiry and the refresh reuse grace without waiting.
class Clock {
public:
    Millis now() const;
    Millis offset() const { return m_offset.load(); }
    void advance(Millis by);

    // 2025-03-01T09:30:00.250Z
    static QString iso(Millis at);
    // Local time for people reading the page: 2025-03-01 10:30:00
    static QString local(Millis at);

private:
    std::atomic<Millis> m_offset{0};
};

} // namespace velotta::devbackend
