#include "core/keyindex.h"

#include <QHashFunctions>

#include <array>
#include <bit>

namespace velotta {

namespace {

// Asks the memory for a line the next steps will read, without waiting for it.
inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

} // namespace

quint32 KeyIndex::hashOf(QStringView key) {
    const size_t hash = qHash(key, QHashSeed::globalSeed());
    return quint32(hash ^ (quint64(hash) >> 32));
}

qsizetype KeyIndex::find(QStringView key, quint32 hash, qsizetype from) const {
    const Slot* table = m_slots.constData();
    const qsizetype mask = m_slots.size() - 1;
    for (qsizetype i = from;; i = (i + 1) & mask) {
        const Slot& slot = table[i];
        // The hash and length part nearly every other key without reading its text.
        if (!slot.text || (slot.hash == hash && slot.length == quint32(key.size()) &&
                           QStringView(slot.text, key.size()) == key)) {
            return i;
        }
    }
}

std::optional<bool> KeyIndex::settled(QStringView key) const {
    if (m_size == 0) {
        return std::nullopt;
    }
    const quint32 hash = hashOf(key);
    const Slot& slot = m_slots.constData()[find(key, hash, home(hash))];
    if (!slot.text) {
        return std::nullopt;
    }
    return slot.settled != 0;
}

void KeyIndex::settled(std::span<const QString> keys, std::span<std::optional<bool>> answers) const {
    Q_ASSERT(keys.size() <= size_t(maxBatch) && answers.size() >= keys.size());
    if (m_size == 0) {
        std::fill_n(answers.begin(), keys.size(), std::nullopt);
        return;
    }
    const Slot* table = m_slots.constData();
    const qsizetype mask = m_slots.size() - 1;
    // Three sweeps, each asking for the memory the next one reads: every key's first slot, then the
    // text of the first slot whose hash matches, then the comparison.
    std::array<quint32, maxBatch> hashes{};
    for (size_t i = 0; i < keys.size(); ++i) {
        hashes[i] = hashOf(keys[i]);
        prefetch(&table[home(hashes[i])]);
    }
    std::array<qsizetype, maxBatch> candidates{};
    for (size_t i = 0; i < keys.size(); ++i) {
        qsizetype at = home(hashes[i]);
        while (table[at].text &&
               (table[at].hash != hashes[i] || table[at].length != quint32(keys[i].size()))) {
            at = (at + 1) & mask;
        }
        candidates[i] = at;
        prefetch(table[at].text);
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        const Slot& slot = table[find(keys[i], hashes[i], candidates[i])];
        answers[i] = slot.text ? std::optional<bool>(slot.settled != 0) : std::nullopt;
    }
}

void KeyIndex::set(QStringView key, bool settled) {
    // At most three quarters full, so a missing key ends its probe soon.
    if ((m_size + 1) * 4 > m_slots.size() * 3) {
        rehash(std::max<qsizetype>(16, m_slots.size() * 2));
    }
    const quint32 hash = hashOf(key);
    Slot& slot = m_slots[find(key, hash, home(hash))];
    if (!slot.text) {
        slot.hash = hash;
        slot.length = quint32(key.size());
        ++m_size;
    }
    static const QChar noText{};
    slot.text = key.isNull() ? &noText : key.data(); // the text the ledger holds now; never null
    slot.settled = settled ? 1 : 0;
}

void KeyIndex::remove(QStringView key) {
    if (m_size == 0) {
        return;
    }
    const quint32 hash = hashOf(key);
    qsizetype hole = find(key, hash, home(hash));
    if (!m_slots.constData()[hole].text) {
        return;
    }
    --m_size;
    Slot* table = m_slots.data();
    const qsizetype mask = m_slots.size() - 1;
    // Linear probing without tombstones: move back each later key of the run whose own slot does
    // not lie cyclically between the hole and it, so every key stays reachable from its own slot.
    for (qsizetype next = (hole + 1) & mask; table[next].text; next = (next + 1) & mask) {
        const qsizetype own = home(table[next].hash);
        const bool reachable = hole <= next ? (hole < own && own <= next) : (hole < own || own <= next);
        if (!reachable) {
            table[hole] = table[next];
            hole = next;
        }
    }
    table[hole] = Slot{};
}

void KeyIndex::reserve(qsizetype keys) {
    const auto wanted = qsizetype(std::bit_ceil(quint64(std::max<qsizetype>(keys, 12) * 4 / 3 + 1)));
    if (wanted > m_slots.size()) {
        rehash(wanted);
    }
}

void KeyIndex::rehash(qsizetype capacity) {
    const QList<Slot> old = std::exchange(m_slots, QList<Slot>(capacity));
    Slot* table = m_slots.data();
    const qsizetype mask = capacity - 1;
    for (const Slot& slot : old) {
        if (!slot.text) {
            continue;
        }
        qsizetype i = home(slot.hash);
        while (table[i].text) {
            i = (i + 1) & mask;
        }
        table[i] = slot;
    }
}

} // namespace velotta
