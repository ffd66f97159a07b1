#include "app/ridedetails.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRideDetails, "velotta.rides")

namespace velotta {

RideDetails::RideDetails(QString cachePath)
    : m_cachePath(std::move(cachePath)) {}

bool RideDetails::fill(RideHistory& history, const QString& folder, std::chrono::milliseconds budget) {
    const std::lock_guard lock(m_mutex);
    if (!m_loaded) {
        m_cache = RideSummaries::load(m_cachePath);
        m_loaded = true;
    }
    const qsizetype before = m_cache.size();
    QSet<QString> keys;
    bool added = false;
    bool leftOver = false;
    QElapsedTimer timer;
    timer.start();
    history.attachSummaries([&](const RideHistory::Ride& ride) -> std::optional<RideSummary> {
        if (ride.key.isEmpty()) {
            return std::nullopt;
        }
        keys.insert(ride.key);
        if (auto known = m_cache.find(ride.key)) {
            return known;
        }
        if (ride.fileGone || folder.isEmpty()) {
            return std::nullopt;
        }
        if (timer.elapsed() >= budget.count()) {
            leftOver = true;
            return std::nullopt;
        }
        // Opened by the bytes the listing found, not by the shown name: a name that is not valid
        // UTF-8 only shows with replacement characters, and opening by that finds another file or none.
        const QByteArray name = ride.rawName.isEmpty() ? QFile::encodeName(ride.name) : ride.rawName;
        const auto summary = RideSummaries::summariseFile(QFile::encodeName(folder) + '/' + name);
        if (!summary) {
            return std::nullopt; // gone or swapped since the listing: tried again next time
        }
        m_cache.insert(ride.key, *summary);
        added = true;
        return summary;
    });
    if (!history.folderUnreadable()) {
        m_cache.keepOnly(keys);
    }
    if (added || m_cache.size() != before) {
        if (const auto error = m_cache.save(m_cachePath)) {
            qCWarning(lcRideDetails) << "can't save the ride summaries:" << *error;
        }
    }
    return leftOver;
}

RideSummaries RideDetails::cached() const {
    const std::lock_guard lock(m_mutex);
    return m_cache;
}

} // namespace velotta
