#pragma once

#include "core/ridesummary.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

namespace velotta {

// The summaries of the rides met so far, kept in a small file of their own beside the ledger (never in
// it), so that showing the rides reads no ride file again. Only a cache: a missing or damaged file is
// an empty cache, and any summary can be read again from its ride.
class RideSummaries {
public:
    // "ride-summaries.json" in the ledger's folder.
    static QString pathBeside(const QString& ledgerPath);

    // The summary of the ride file at path (its raw bytes), read in chunks while the file is read; nothing
    // when it cannot be opened and read as a regular file (gone, a link, a FIFO). Blocks on the disk.
    static std::optional<RideSummary> summariseFile(const QByteArray& path);

    static RideSummaries load(const QString& path);
    // Replaces the file whole; on failure the reason.
    std::optional<QString> save(const QString& path) const;

    std::optional<RideSummary> find(const QString& key) const;
    void insert(const QString& key, const RideSummary& summary);
    // Forgets the rides not in keys (the history's), so the cache never outgrows the history.
    void keepOnly(const QSet<QString>& keys);
    qsizetype size() const { return m_summaries.size(); }

    friend bool operator==(const RideSummaries&, const RideSummaries&) = default;

private:
    QHash<QString, RideSummary> m_summaries;
};

} // namespace velotta
