#pragma once

#include "core/instant.h"

#include <QMetaType>
#include <QString>
#include <optional>

namespace velotta {

// What a pass did with one ride, for front ends that tell the rider ride by ride.
struct RideEvent {
    enum class Kind {
        sent,    // the backend stored it
        skipped, // never sent: too big, not a ride the backend accepts
        failed,  // charged an attempt; tried again at nextTry, or given up when nextTry is empty
        waiting, // left for a later pass without being charged (offline, stopped, still changing)
    };
    Kind kind = Kind::waiting;
    QString name;
    qint64 size = 0;
    Instant modified = Instant::distantPast();
    QString reason;                 // skipped, failed and waiting
    int attempts = 0;               // failed
    std::optional<Instant> nextTry; // failed
};

} // namespace velotta

Q_DECLARE_METATYPE(velotta::RideEvent)
