#pragma once

#include "app/ridehistory.h"
#include "core/ridesummaries.h"

#include <QString>
#include <chrono>
#include <mutex>

namespace velotta {

// Gives the history's rides their summaries: from the cache beside the ledger, and the rides not met
// before read from their files, newest first, for at most a time budget per call, so a long history
// fills in over a few calls rather than holding up the first. Called from worker threads, one at a time.
class RideDetails {
public:
    explicit RideDetails(QString cachePath);

    // Attaches the summaries to history's rides, reading from folder the files of those not yet
    // summarised while budget lasts, and saves the cache when it changed. Whether rides whose files are
    // there were left without a summary for lack of time. Blocks on the disk.
    bool fill(RideHistory& history, const QString& folder, std::chrono::milliseconds budget);

    // The cache, for tests.
    RideSummaries cached() const;

private:
    QString m_cachePath;
    mutable std::mutex m_mutex;
    bool m_loaded = false;
    RideSummaries m_cache;
};

} // namespace velotta
