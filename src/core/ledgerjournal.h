#pragma once

#include "core/ledger.h"

#include <QString>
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
class LedgerJournal {
public:
    explicit LedgerJournal(QString ledgerPath);
    ~LedgerJournal();

    LedgerJournal(const LedgerJournal&) = delete;
    LedgerJournal& operator=(const LedgerJournal&) = delete;

    static QString pathFor(const QString& ledgerPath);
    const QString& ledgerPath() const { return m_ledgerPath; }

    // Appends the entry and makes it durable; on failure the reason, and the record may be missing.
    std::optional<QString> append(const QString& key, const Ledger::Status& status);
    // Whether records were appended since the journal was last folded or opened.
    bool hasRecords() const { return m_appended; }

    // Applies the whole records of the journal beside ledgerPath to ledger, in order; how many.
    static qsizetype replay(const QString& ledgerPath, Ledger& ledger);

    // Saves ledger (which must hold every record) as the ledger file, then removes the journal. On
    // failure the reason; the journal then stays, so nothing recorded is lost.
    std::optional<QString> fold(const Ledger& ledger);

private:
    void close();

    QString m_ledgerPath;
    int m_fd = -1;
    bool m_appended = false;
};

} // namespace velotta
