// The journal beside the ledger, as found on disk after any crash or by another version: replaying
// any bytes must never make a ride sent before due again, every record it applies must be one that
// stands whole on its own line, and what a journal writes must replay to the same ledger.
#include "core/ledgerjournal.h"
#include "fuzzing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace velotta;

namespace {

const Instant at = Instant::fromUnixSeconds(1.7e9);

Ledger startingLedger() {
    Ledger ledger;
    ledger.markSent(QStringLiteral("a.fit|3000"), at - 100);
    ledger.markSkipped(QStringLiteral("b.fit|3000"), QStringLiteral("Too big for a ride"), at - 100);
    ledger.markFailed(QStringLiteral("c.fit|3000"), QStringLiteral("No connection"), at - 100);
    return ledger;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytes(data, size);
    const Ledger before = startingLedger();
    Ledger ledger = before;
    const auto replay = LedgerJournal::replayBytes(bytes, ledger, at);
    fuzz::require(replay.state == LedgerJournal::Replay::State::read, "bytes always replay");
    fuzz::require(replay.notUnderstood <= bytes.count('\n') + 1, "at most one record a line");
    fuzz::require(ledger.status(QStringLiteral("a.fit|3000")) == before.status(QStringLiteral("a.fit|3000")),
                  "a ride sent stays sent");
    fuzz::require(!ledger.shouldTry(QStringLiteral("a.fit|3000"), at + 1e9), "a ride sent is never due");
    for (const QString& key : replay.heldBack) {
        const auto status = ledger.status(key);
        fuzz::require(status.has_value(), "a ride held back has an entry");
    }

    // Replaying the same bytes again changes nothing more.
    Ledger twice = ledger;
    LedgerJournal::replayBytes(bytes, twice, at);
    fuzz::require(twice == ledger, "replaying twice is replaying once");

    // What the ledger now holds, written as a journal and replayed onto an empty ledger, is the same.
    // In memory where there is such a file system: each record is synced to the disk.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/fuzz-journal-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/fuzz-journal-XXXXXX"));
    const QString ledgerPath = dir.filePath(QStringLiteral("sent.json"));
    QFile::remove(LedgerJournal::pathFor(ledgerPath));
    {
        LedgerJournal journal(ledgerPath);
        for (auto it = ledger.entries().cbegin(); it != ledger.entries().cend(); ++it) {
            fuzz::require(!journal.reserve(it.key()), "room is reserved");
            fuzz::require(!journal.append(it.key(), it.value()), "a record is written");
        }
    }
    Ledger again;
    const auto written = LedgerJournal::replay(ledgerPath, again, at);
    fuzz::require(written.notUnderstood == 0, "a journal reads its own records");
    fuzz::require(again == ledger, "records survive writing and replaying");
    return 0;
}
