#pragma once

#include "core/instant.h"
#include "core/keyindex.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <variant>

namespace velotta {

// What the app has done with every ride file it has dealt with, and when a failed one is due again.
// Kept as "Velotta/sent.json"; the sync engine holds the only live copy and is its only writer.
class Ledger {
public:
    struct Sent {
        Instant at;
        friend bool operator==(const Sent&, const Sent&) = default;
    };
    struct Skipped {
        QString reason;
        Instant at;
        friend bool operator==(const Skipped&, const Skipped&) = default;
    };
    struct Failed {
        qint64 attempts = 0;
        Instant last;
        QString reason;
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    using Status = std::variant<Sent, Skipped, Failed>;

    static constexpr qint64 maxAttempts = 8;

    Ledger() = default;

    const QHash<QString, Status>& entries() const { return m_entries; }
    std::optional<Status> status(const QString& key) const;

    // Seconds to wait after n failed attempts: 2 minutes doubling per failure, capped at an hour.
    static double wait(qint64 afterAttempts);
    // A failure whose last attempt lies after now (recorded while the clock ran ahead) is not due
    // until bringForward has counted its wait from now.
    bool shouldTry(const QString& key, Instant now) const;
    // The same for up to KeyIndex::maxBatch keys at once, into answers: a pass asks about every file
    // in the folder, and a batch waits on the memory once instead of once a key.
    void shouldTry(std::span<const QString> keys, Instant now, std::span<bool> answers) const;

    void markSent(const QString& key, Instant at);
    void markSkipped(const QString& key, const QString& reason, Instant at);
    void markFailed(const QString& key, const QString& reason, Instant at);
    // Puts a status recorded elsewhere (the journal) in place; an entry already sent stays sent.
    void apply(const QString& key, const Status& status);

    qint64 sentCount() const;

    // Moves the last attempt of every failure recorded after now (the clock was set back since)
    // to now, so its wait counts from now instead of from a date that may be months away. The
    // keys it changed, for the caller to record.
    QStringList bringForward(Instant now);

    // Drops the entry for key, so the ride is due again at once (the rider's "Try again"); false
    // when there was none.
    bool forget(const QString& key);

    // What reading the ledger file found. Reading is all or nothing.
    struct Loaded;
    static Loaded read(const QString& path);
    // The ledger in the file, or an empty one whatever went wrong; for readers that only look.
    static Ledger load(const QString& path);
    // Moves an unreadable ledger file out of the way as "<path>.unreadable-<UTC yyyyMMddTHHmmssZ>",
    // never replacing an earlier one. Gives the new path, or nothing with the reason in error.
    static std::optional<QString> setAside(const QString& path, Instant at, QString* error = nullptr);
    // Makes the folder of the ledger at path, and the folders above it, when missing; the ledger's
    // own folder is kept private to its owner (0700). Gives the reason on failure.
    static std::optional<QString> makeFolder(const QString& path);
    // At start: removes the temporary files of saves a crash cut short ("<path>.XXXXXX") and makes
    // the ledger's folder private to its owner when it is not.
    static void tidyFolder(const QString& path);
    static std::optional<Ledger> decode(const QByteArray& json);
    QByteArray encode() const;
    // Writes the whole file atomically and makes the rename durable; on failure returns the reason
    // (the system's words, such as "Permission denied") and leaves the old file intact.
    std::optional<QString> save(const QString& path) const;

    friend bool operator==(const Ledger& a, const Ledger& b) { return a.m_entries == b.m_entries; }

private:
    void put(const QString& key, Status status);
    // Whether key is due, given what the index says of it.
    bool isDue(std::optional<bool> settled, const QString& key, Instant now) const;

    QHash<QString, Status> m_entries;
    KeyIndex m_index; // the same keys, for shouldTry
    // No failure has a last attempt after this: bringForward has nothing to do before it.
    Instant m_latestAttempt = Instant::distantPast();
};

// What reading the ledger file found.
struct Ledger::Loaded {
    enum class State {
        absent,            // no file: a first run
        loaded,            // read and understood
        unreadableContent, // read, but not a ledger (garbage, truncated, wrong types)
        unreadableFile,    // there, but could not be read (permissions, I/O error, not a file)
    };
    State state = State::absent;
    Ledger ledger;  // empty unless loaded
    QString reason; // unreadableFile: why, in the system's words
};

} // namespace velotta
