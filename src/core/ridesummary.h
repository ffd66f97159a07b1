#pragma once

#include "core/instant.h"

#include <QByteArrayView>
#include <QString>
#include <memory>
#include <optional>

namespace velotta {

// What a ride was, as its FIT file's session summary says: read from the file's bytes, without I/O of
// its own. Every field is absent unless the file carries a valid value for it.
struct RideSummary {
    // FIT's sport and sub-sport numbers (cycling is 2; indoor cycling 6, virtual activity 58).
    std::optional<int> sport;
    std::optional<int> subSport;
    std::optional<Instant> start;
    std::optional<double> elapsedSeconds;
    // The session's moving time where the file gives one, else its timer time (the ride less its pauses).
    std::optional<double> movingSeconds;
    std::optional<double> distanceMetres;
    std::optional<int> ascentMetres;
    std::optional<int> averageWatts;
    std::optional<int> normalizedWatts;
    std::optional<int> averageHeartRate;
    std::optional<int> averageCadence;
    // The maker of the recording device, as FIT numbers it (Zwift is 260).
    std::optional<int> manufacturer;
    // Whether the file holds a session message: a ride still being recorded has none yet.
    bool hasSession = false;

    static constexpr int cycling = 2;

    // Reads the summary of the first session in bytes, a whole file (see RideSummaryReader).
    static RideSummary read(QByteArrayView bytes);

    // The maker's name for the FIT manufacturer numbers riders meet, else an empty text.
    static QString makerName(int manufacturer);

    friend bool operator==(const RideSummary&, const RideSummary&) = default;
};

// Reads a ride's summary from its bytes in chunks, so a long ride is summarised while it is read,
// without holding the file. Bytes that are not a FIT file, or a file cut short or damaged, give what
// could be read before the damage; the work is linear in the bytes, the memory bounded.
class RideSummaryReader {
public:
    RideSummaryReader();
    ~RideSummaryReader();
    RideSummaryReader(const RideSummaryReader&) = delete;
    RideSummaryReader& operator=(const RideSummaryReader&) = delete;

    // Reads the whole records at the start of bytes, the file's next bytes after those read before,
    // and returns how many bytes it read. The rest is the start of a record the chunk cut: pass it
    // again with the bytes that follow. A record is at most 130,000 bytes or so.
    qsizetype read(QByteArrayView bytes);
    // Whether more bytes can change nothing: the session was read, or the file is damaged or not FIT.
    bool done() const;
    // What was read; after the file's last bytes, the file's summary.
    RideSummary summary() const;

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace velotta
