/*
 * Keeps ride summaries in memory by key and moves them to and from a JSON file whose "rides"
 * object holds one entry per key. Loading reads the file under a size cap and decodes each entry;
 * saving encodes them all and hands the bytes to SafeFile to replace the file. Apart from that, a
 * summary can be made from a ride file itself, by feeding it chunk by chunk to a
 * RideSummaryReader; the caller inserts the result.
 */
#include "core/ridesummaries.h"

#include "core/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace velotta {

namespace {

// Larger than any FIT record (at most some 130,000 bytes), so a record cut by one read is whole after
// the next.
constexpr qsizetype chunkBytes = 256 * 1024;
// A cache file beyond this is not ours to read whole.
constexpr qint64 maxCacheBytes = 64 * 1024 * 1024;

// An empty value is left out of the object rather than written as 0, so that decode finds it empty
// again and a real 0 stays a 0.
template <typename T> void put(QJsonObject& object, QLatin1String name, const std::optional<T>& value) {
    if (value) {
        object.insert(name, double(*value));
    }
}

// The names written here are the ones decode looks up; a name changed in one place only would lose
// that field on the next load.
QJsonObject encode(const RideSummary& s) {
    QJsonObject object;
    put(object, QLatin1String("sport"), s.sport);
    put(object, QLatin1String("subSport"), s.subSport);
    if (s.start) {
        object.insert(QLatin1String("start"), s.start->unixSeconds());
    }
    put(object, QLatin1String("elapsed"), s.elapsedSeconds);
    put(object, QLatin1String("moving"), s.movingSeconds);
    put(object, QLatin1String("distance"), s.distanceMetres);
    put(object, QLatin1String("ascent"), s.ascentMetres);
    put(object, QLatin1String("watts"), s.averageWatts);
    put(object, QLatin1String("normalizedWatts"), s.normalizedWatts);
    put(object, QLatin1String("heartRate"), s.averageHeartRate);
    put(object, QLatin1String("cadence"), s.averageCadence);
    put(object, QLatin1String("manufacturer"), s.manufacturer);
    object.insert(QLatin1String("session"), s.hasSession);
    return object;
}

// A missing name and a value that is not a number both come back empty, so a damaged field costs
// only itself, not the whole entry.
std::optional<double> number(const QJsonObject& object, QLatin1String name) {
    const QJsonValue value = object.value(name);
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

std::optional<int> whole(const QJsonObject& object, QLatin1String name) {
    const auto value = number(object, name);
    // The range is checked first because converting a double that does not fit the integer type is
    // undefined. The conversion then drops any fraction: 12.5 becomes 12, differs and is refused,
    // while 12.0 passes.
    if (!value || *value < -2147483648.0 || *value > 2147483647.0 || *value != double(qint64(*value))) {
        return std::nullopt;
    }
    return int(*value);
}

RideSummary decode(const QJsonObject& object) {
    RideSummary s;
    s.sport = whole(object, QLatin1String("sport"));
    s.subSport = whole(object, QLatin1String("subSport"));
    if (const auto start = number(object, QLatin1String("start"))) {
        s.start = Instant::fromUnixSeconds(*start);
    }
    s.elapsedSeconds = number(object, QLatin1String("elapsed"));
    s.movingSeconds = number(object, QLatin1String("moving"));
    s.distanceMetres = number(object, QLatin1String("distance"));
    s.ascentMetres = whole(object, QLatin1String("ascent"));
    s.averageWatts = whole(object, QLatin1String("watts"));
    s.normalizedWatts = whole(object, QLatin1String("normalizedWatts"));
    s.averageHeartRate = whole(object, QLatin1String("heartRate"));
    s.averageCadence = whole(object, QLatin1String("cadence"));
    s.manufacturer = whole(object, QLatin1String("manufacturer"));
    s.hasSession = object.value(QLatin1String("session")).toBool();
    return s;
}

// The whole content of a regular file of at most limit bytes, or nothing.
std::optional<QByteArray> readRegular(const QByteArray& path, qint64 limit) {
    const SafeFile::Opened opened = SafeFile::openRegular(path);
    // A file of exactly limit bytes is still read. One that is larger was opened all the same, so
    // its descriptor has to be closed before returning.
    if (opened.fd < 0 || opened.size > limit) {
        if (opened.fd >= 0) {
            ::close(opened.fd);
        }
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(opened.size), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::read(opened.fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        filled += n;
    }
    ::close(opened.fd);
    // Cuts off the uninitialized tail when reading ended before the size seen at opening.
    bytes.truncate(filled);
    return bytes;
}

} // namespace

QString RideSummaries::pathBeside(const QString& ledgerPath) {
    return QFileInfo(ledgerPath).dir().filePath(QStringLiteral("ride-summaries.json"));
}

std::optional<RideSummary> RideSummaries::summariseFile(const QByteArray& path) {
    const SafeFile::Opened opened = SafeFile::openRegular(path);
    if (opened.fd < 0) {
        return std::nullopt;
    }
    RideSummaryReader reader;
    // The buffer must be larger than any record: with no room left after pending, read would be
    // asked for 0 bytes, and its answer of 0 would pass for the file's end.
    QByteArray buffer(chunkBytes, Qt::Uninitialized);
    qsizetype pending = 0; // the start of a record the last read cut, kept at the buffer's start
    bool failed = false;
    while (!reader.done()) {
        const ssize_t n = ::read(opened.fd, buffer.data() + pending, size_t(buffer.size() - pending));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0) {
            break; // the file's end: what was read is its summary
        }
        const qsizetype filled = pending + n;
        const qsizetype read = reader.read(QByteArrayView(buffer.constData(), filled));
        pending = filled - read;
        // With 262,144 bytes filled and 262,100 taken by the reader, the last 44 move to the front
        // and the next read continues at offset 44. The two ranges may overlap, which memcpy does
        // not allow.
        std::memmove(buffer.data(), buffer.constData() + read, size_t(pending));
    }
    ::close(opened.fd);
    // Unlike a file that merely ends early, a read error discards what was gathered, so a
    // half-read summary is not taken for the ride's.
    if (failed) {
        return std::nullopt;
    }
    return reader.summary();
}

RideSummaries RideSummaries::load(const QString& path) {
    RideSummaries summaries;
    const auto bytes = readRegular(QFile::encodeName(path), maxCacheBytes);
    if (!bytes) {
        return summaries;
    }
    // Needs no error check: bytes that do not parse give a null document, whose object is empty,
    // and a missing "rides" gives an empty object as well.
    const QJsonObject rides =
        QJsonDocument::fromJson(*bytes).object().value(QLatin1String("rides")).toObject();
    summaries.m_summaries.reserve(rides.size());
    for (auto it = rides.constBegin(); it != rides.constEnd(); ++it) {
        if (it.value().isObject()) {
            summaries.m_summaries.insert(it.key(), decode(it.value().toObject()));
        }
    }
    return summaries;
}

std::optional<QString> RideSummaries::save(const QString& path) const {
    QJsonObject rides;
    for (auto it = m_summaries.cbegin(); it != m_summaries.cend(); ++it) {
        rides.insert(it.key(), encode(it.value()));
    }
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{QLatin1String("rides"), rides}}).toJson(QJsonDocument::Compact);
    return SafeFile::replace(path, bytes);
}

std::optional<RideSummary> RideSummaries::find(const QString& key) const {
    const auto it = m_summaries.constFind(key);
    // Returns a copy, which stays valid when the cache is changed later.
    return it == m_summaries.cend() ? std::nullopt : std::optional(*it);
}

void RideSummaries::insert(const QString& key, const RideSummary& summary) {
    m_summaries.insert(key, summary);
}

void RideSummaries::keepOnly(const QSet<QString>& keys) {
    for (auto it = m_summaries.begin(); it != m_summaries.end();) {
        // Erasing invalidates the iterator it is given, so the loop goes on from the one erase
        // returns.
        it = keys.contains(it.key()) ? std::next(it) : m_summaries.erase(it);
    }
}

} // namespace velotta
