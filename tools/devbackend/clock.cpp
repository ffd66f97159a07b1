/*
 * Adds a forward-only offset to the system time, so advance() shifts what now() returns, while
 * iso() and local() merely format the instant they are given.
 */
#include "clock.h"

#include <QDateTime>

namespace velotta::devbackend {

Millis Clock::now() const {
    return QDateTime::currentMSecsSinceEpoch() + m_offset.load();
}

void Clock::advance(Millis by) {
    if (by > 0) {
        m_offset += by;
    }
}

QString Clock::iso(Millis at) {
    return QDateTime::fromMSecsSinceEpoch(at, Qt::UTC).toString(Qt::ISODateWithMs);
}

QString Clock::local(Millis at) {
    return QDateTime::fromMSecsSinceEpoch(at).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace velotta::devbackend
