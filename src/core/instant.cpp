/*
 * Converts between Instant and the system clock or QDateTime, passing through Unix seconds held as
 * a double.
 */
#include "core/instant.h"

#include <chrono>
#include <cmath>

namespace velotta {

Instant Instant::fromDateTime(const QDateTime& time) {
    return fromUnixSeconds(static_cast<double>(time.toMSecsSinceEpoch()) / 1000.0);
}

Instant Instant::now() {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<duration<double>>(system_clock::now().time_since_epoch());
    return fromUnixSeconds(sinceEpoch.count());
}

QDateTime Instant::toDateTime() const {
    // Rounded, not cut: a product such as 1999.9999 would otherwise come out a millisecond early.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(unixSeconds() * 1000.0)), Qt::UTC);
}

} // namespace velotta
