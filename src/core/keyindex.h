#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>

namespace velotta {

// The ledger's keys laid out for look-up. A pass asks about every file in the folder, just after the
// kernel has listed and stat'ed them all, when the ledger is cold in the caches: each slot carries the
// key's hash and whether its ride is settled (sent or skipped), so a look-up reads one slot and the
// key's text, and a batch of look-ups fetches all of those from memory at once.
//
// The index does not own the texts: each slot points at the characters of a key the ledger's hash
// holds, which stay put for as long as that key is in it.
//
// A performance exception (docs/benchmarks.md, "Performance exceptions"): it stands beside the
// ledger's QHash and replaces its look-ups in a pass, where each of 10,000 probes waited on a bucket, a
// node and a key's text one after the other. ReadyFiles::toSend over 10,000 sent rides, cold, went
// from 2.27 ms to 1.2 ms, and listing and selecting them from 1.29 – 1.30 to 1.18 times the
// readdir + fstatat floor (`list_select_10k_vs_floor`, bench/bench.cpp, budget 1.25).
class KeyIndex {
public:
    static constexpr qsizetype maxBatch = 64;

    // Whether key is settled; nothing when it is not in the index.
    std::optional<bool> settled(QStringView key) const;
    // The same for up to maxBatch keys, into answers.
    void settled(std::span<const QString> keys, std::span<std::optional<bool>> answers) const;

    // Adds key, or updates it. key must view the text the ledger's hash holds for it.
    void set(QStringView key, bool settled);
    void remove(QStringView key);
    void reserve(qsizetype keys);

private:
    struct Slot {
        const QChar* text = nullptr; // nullptr: empty
        quint32 hash = 0;
        quint32 length : 31 = 0;
        quint32 settled : 1 = 0;
    };
    static quint32 hashOf(QStringView key);
    // The slot holding key, or the empty slot where it would go; the search starts at from.
    qsizetype find(QStringView key, quint32 hash, qsizetype from) const;
    qsizetype home(quint32 hash) const { return hash & (m_slots.size() - 1); }
    void rehash(qsizetype capacity);

    QList<Slot> m_slots; // shared between copies of a ledger until one of them changes
    qsizetype m_size = 0;
};

} // namespace velotta
