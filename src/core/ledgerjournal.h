#pragma once

#include "core/ledger.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace velotta {

// The append-only companion of the ledger file, "<ledger>.journal": what happened to each ride of a
// pass, one record per line, each on disk before append() returns. Writing a record costs the same
// however long the ledger is; the records are folded into the ledger file at the end of a pass and
// when the ledger is loaded.
//
// A record holds one entry in the ledger's own encoding ({"entries":{key:status}}). Replaying is
// in order and passes over a record that is not whole (a write cut by a crash, never reported as
// written). A ride the ledger already holds as sent stays sent whatever a record says, so a journal
// replayed onto another ledger file never makes a ride due again.
//
// Room for the next record is written ahead as padding (spaces) at the end of the file, which
// replaying passes over and the record overwrites: once reserve() has succeeded for a ride, its
// record needs no more space on the disk, so a full disk stops a ride before it is sent instead of
// losing the record of it after.
class LedgerJournal {
public:
    // Room kept for the reason a record may carry, beyond the record of a sent ride.
    static constexpr qsizetype reasonRoom = 512;

    explicit LedgerJournal(QString ledgerPath);
    ~LedgerJournal();

    LedgerJournal(const LedgerJournal&) = delete;
    LedgerJournal& operator=(const LedgerJournal&) = delete;

    static QString pathFor(const QString& ledgerPath);
    const QString& ledgerPath() const { return m_ledgerPath; }

    // Makes sure the journal holds room for key's record (any outcome, a reason of up to reasonRoom
    // bytes) and that the room is on disk; on failure the reason, and nothing may be sent that
    // would need the record.
    std::optional<QString> reserve(const QString& key);
    // Appends the entry and makes it durable; on failure the reason, and the record may be missing.
    std::optional<QString> append(const QString& key, const Ledger::Status& status);
    // Whether records were appended since the journal was last folded or opened.
    bool hasRecords() const { return m_appended; }
    // Removes a journal that holds nothing but the room written ahead (a pass that recorded no ride).
    void discardRoom();
    // Removes the journal beside ledgerPath, which must hold nothing that counts.
    static void remove(const QString& ledgerPath);

    // What replaying found.
    struct Replay {
        enum class State {
            absent,     // no journal
            read,       // read; records applied
            notRegular, // a FIFO, link, folder or device in its place: not opened, not followed
            unreadable, // a file that could not be read; reason says why
        };
        State state = State::absent;
        qsizetype records = 0; // entries applied
        // Whole records of a kind this version does not know. The rides they name are held back
        // as given up (heldBackReason) unless the ledger already settled them: what the record
        // said is not known, and sending them again could send them twice.
        qsizetype notUnderstood = 0;
        QStringList heldBack;
        QString reason;
    };
    static const QString heldBackReason;

    // Applies the whole records of the journal beside ledgerPath to ledger, in order; at is the
    // time given to rides held back.
    static Replay replay(const QString& ledgerPath, Ledger& ledger, Instant at);
    // The same for the journal's bytes.
    static Replay replayBytes(QByteArrayView bytes, Ledger& ledger, Instant at);

    // Saves ledger (which must hold every record) as the ledger file, then removes the journal. On
    // failure the reason; the journal then stays, so nothing recorded is lost.
    std::optional<QString> fold(const Ledger& ledger);
    // The same, but the journal is kept as "<journal>.unreadable-<stamp>" instead of removed, for
    // what this version could not read in it; keptAs tells its new name. Should only the keeping
    // fail, the journal stays where it is (replaying it again changes nothing).
    std::optional<QString> foldKeepingAside(const Ledger& ledger, Instant at, QString* keptAs);

private:
    std::optional<QString> open();
    void close();

    QString m_ledgerPath;
    int m_fd = -1;
    qint64 m_end = 0;  // where the next record goes: the end of the records, before the padding
    qint64 m_size = 0; // the file's size, padding included
    bool m_created = false;
    bool m_appended = false;
};

} // namespace velotta
