/*
 * Stores uploaded rides on disk and finds repeated uploads by the SHA-256 of their bytes. open()
 * must run before store(), as it sets the paths and rebuilds the in-memory list and hash lookup
 * from the index file. store() then writes the ride's file, appends its index line and updates
 * memory, in that order, so a failure at one step leaves nothing later that refers to it. One
 * mutex covers the paths, the list and the lookup.
 */
#include "ridestore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace velotta::devbackend {

RideStore::RideStore(const Clock& clock)
    : m_clock(clock) {}

bool RideStore::open(const QString& stateDir, QString* error) {
    std::lock_guard lock(m_mutex);
    m_folder = QDir(stateDir).filePath(QStringLiteral("rides"));
    m_index = QDir(stateDir).filePath(QStringLiteral("rides.jsonl"));
    if (!QDir().mkpath(m_folder)) {
        *error = QStringLiteral("cannot create %1").arg(m_folder);
        return false;
    }
    QFile index(m_index);
    // A missing index is a normal first start: the store begins empty and store() creates the
    // file.
    if (!index.exists()) {
        return true;
    }
    if (!index.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(m_index);
        return false;
    }
    while (!index.atEnd()) {
        // A line that is not valid JSON yields an empty object, whose empty id then fails the UUID
        // check below instead of stopping the load.
        const QJsonObject o = QJsonDocument::fromJson(index.readLine()).object();
        Ride ride{
            o.value(QStringLiteral("id")).toString(),           o.value(QStringLiteral("name")).toString(),
            o.value(QStringLiteral("size")).toInteger(),        o.value(QStringLiteral("sha256")).toString(),
            o.value(QStringLiteral("received_at")).toInteger(), o.value(QStringLiteral("rider")).toString()};
        // A line cut short by a crash, or a ride whose file is gone, is left out.
        if (QUuid::fromString(ride.id).isNull() || ride.sha256.size() != 64 ||
            m_bySha.contains(ride.sha256) ||
            !QFile::exists(QDir(m_folder).filePath(ride.id + QStringLiteral(".fit")))) {
            continue;
        }
        // The value is the ride's position in m_rides. Positions stay valid because rides are
        // appended and not removed or reordered; a removal would have to rebuild this map.
        m_bySha.insert(ride.sha256, static_cast<qsizetype>(m_rides.size()));
        m_rides.push_back(ride);
    }
    return true;
}

RideStore::Stored RideStore::store(const QByteArray& bytes, const QString& name, const QString& rider) {
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    // Held through the disk writes as well, so two simultaneous uploads of the same bytes cannot
    // both miss the lookup and be stored twice. Hashing, the part that needs no shared state, is
    // done before.
    std::lock_guard lock(m_mutex);
    // A duplicate returns the first ride unchanged: its name, rider and time are kept, and those
    // of the new upload are dropped.
    if (const auto it = m_bySha.constFind(sha); it != m_bySha.constEnd()) {
        return Stored{m_rides[static_cast<size_t>(*it)], true};
    }
    Ride ride{
        QUuid::createUuid().toString(QUuid::WithoutBraces), name, bytes.size(), sha, m_clock.now(), rider};

    // Written under a temporary name and renamed: never a half file under a ride's name. No sync to
    // disk: this is a stand-in, and benchmarks post hundreds of rides in a row.
    const QString path = QDir(m_folder).filePath(ride.id + QStringLiteral(".fit"));
    QFile file(path + QStringLiteral(".part"));
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // The file is closed before the rename, since some platforms refuse to rename an open file. On
    // failure the temporary file is removed and the empty result tells the caller that nothing was
    // stored.
    if (!written || !QFile::rename(file.fileName(), path)) {
        QFile::remove(file.fileName());
        return {};
    }
    const QByteArray line = QJsonDocument(QJsonObject{{QStringLiteral("id"), ride.id},
                                                      {QStringLiteral("name"), ride.name},
                                                      {QStringLiteral("size"), ride.size},
                                                      {QStringLiteral("sha256"), ride.sha256},
                                                      {QStringLiteral("received_at"), ride.receivedAt},
                                                      {QStringLiteral("rider"), ride.rider}})
                                .toJson(QJsonDocument::Compact) +
                            '\n';
    // The index line comes after the ride's file. A stop between the two leaves a file without a
    // line, which open() does not load, rather than a line pointing at no file.
    QFile index(m_index);
    if (!index.open(QIODevice::WriteOnly | QIODevice::Append)) {
        QFile::remove(path);
        return {};
    }
    // The length before appending is the point to cut back to if the line is written in part.
    const qint64 before = index.size();
    if (index.write(line) != line.size() || !index.flush()) {
        // Leave no half line for the next ride to be glued onto.
        index.resize(before);
        QFile::remove(path);
        return {};
    }
    // Memory changes last, when both writes have succeeded, so a failed upload can be sent again
    // without being taken for a duplicate. The position is read before the push: with 3 rides
    // stored, the new one is at 3.
    m_bySha.insert(sha, static_cast<qsizetype>(m_rides.size()));
    m_rides.push_back(ride);
    return Stored{ride, false};
}

QList<Ride> RideStore::all() const {
    std::lock_guard lock(m_mutex);
    return QList<Ride>(m_rides.begin(), m_rides.end());
}

} // namespace velotta::devbackend
