#pragma once

#include "clock.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>
#include <vector>

namespace velotta::devbackend {

struct Ride {
    QString id;
    QString name;
    qint64 size = 0;
    QString sha256;
    Millis receivedAt = 0;
    QString rider;
};

// Received rides, kept under the state folder: rides/<id>.fit plus one line per ride in rides.jsonl.
// A file is stored once: the same bytes sent again get the first copy's id.
class RideStore {
public:
    struct Stored {
        std::optional<Ride> ride; // absent: could not be written
        bool duplicate = false;
    };

    explicit RideStore(const Clock& clock);

    bool open(const QString& stateDir, QString* error);
    Stored store(const QByteArray& bytes, const QString& name, const QString& rider);
    // Oldest first.
    QList<Ride> all() const;

private:
    const Clock& m_clock;
    mutable std::mutex m_mutex;
    QString m_folder;
    QString m_index;
    std::vector<Ride> m_rides;
    QHash<QString, qsizetype> m_bySha;
};

} // namespace velotta::devbackend
