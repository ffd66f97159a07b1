// The ledger's journal: records survive a crash at any instant, a record cut short is passed over,
// folding leaves one ledger file, and a ride once recorded as sent never becomes due again.

#include "core/ledgerjournal.h"
#include "support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velotta;
using velotta::test::FileSizeLimit;

namespace {

// A fixed instant, not the clock, so the times a test writes and the times it expects compare
// equal on each run.
const Instant t0 = Instant::fromUnixSeconds(1'740'000'000.0);

// The argument is an offset in seconds from t0, so sent(4) is a ride sent at t0 + 4. Returning the
// Status type rather than Ledger::Sent lets the result go straight to append, apply and
// std::optional comparisons.
Ledger::Status sent(double at) {
    return Ledger::Sent{t0 + at};
}

// A file that cannot be opened gives an empty array, so a missing file and an empty one look the
// same to the caller.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content and counts a short write as failure. The parent folder must exist
// already, since QFile does not create it.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// What a restart finds: the ledger file with the journal replayed onto it.
Ledger restart(const QString& ledgerPath) {
    // The order matters: the ledger file is the base and the journal's newer records go on top.
    // Replaying leaves the journal in place, so a test can call this repeatedly and get the same
    // answer.
    Ledger ledger = Ledger::load(ledgerPath);
    LedgerJournal::replay(ledgerPath, ledger, t0);
    return ledger;
}

// A new QFileInfo for each call avoids a size cached before the journal was written to. A missing
// file gives 0.
qint64 sizeOf(const QString& path) {
    return QFileInfo(path).size();
}

} // namespace

// One temporary folder serves every test, and ledger and journal sit in its Velotta subfolder.
// Calls such as append, reserve, save and fold return an optional error, so QVERIFY(!call) asserts
// success and QVERIFY(call) asserts failure.
class TestLedgerJournal : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString ledgerPath() const { return m_dir.filePath(QStringLiteral("Velotta/sent.json")); }
    // Derived from the ledger's path by the same function a caller would use, so the tests do not
    // depend on how the journal is named.
    QString journalPath() const { return LedgerJournal::pathFor(ledgerPath()); }

private slots:
    // Runs before each test and each data row. Removing the folder makes the journal create it
    // anew; files placed beside it, such as "elsewhere", are not covered and are removed by the
    // tests that make them.
    void init() { QDir(m_dir.filePath(QStringLiteral("Velotta"))).removeRecursively(); }

    void recordsSurviveACrashBeforeTheFold() {
        Ledger before;
        before.markSent(QStringLiteral("old.fit|1"), t0);
        QVERIFY(!before.save(ledgerPath()));
        // Snapshot taken before any append, to show later that appending touches only the journal.
        const QByteArray ledgerBytes = readAll(ledgerPath());

        Ledger expected = before;
        {
            LedgerJournal journal(ledgerPath());
            QVERIFY(!journal.hasRecords());
            QVERIFY(!journal.append(QStringLiteral("a.fit|10"), sent(1)));
            QVERIFY(!journal.append(QStringLiteral("b.fit|20"),
                                    Ledger::Failed{1, t0 + 2, QStringLiteral("503")}));
            QVERIFY(!journal.append(QStringLiteral("c.fit|30"),
                                    Ledger::Skipped{QStringLiteral("Too big"), t0 + 3}));
            QVERIFY(!journal.append(QStringLiteral("b.fit|20"), sent(4))); // the later record wins
            QVERIFY(journal.hasRecords());
            // The process dies here: no fold.
        }
        // Built without the failed record of b.fit|20, because only the last state of a ride may
        // remain: failed at t0 + 2 is replaced by sent at t0 + 4.
        expected.apply(QStringLiteral("a.fit|10"), sent(1));
        expected.apply(QStringLiteral("c.fit|30"), Ledger::Skipped{QStringLiteral("Too big"), t0 + 3});
        expected.apply(QStringLiteral("b.fit|20"), sent(4));

        QCOMPARE(readAll(ledgerPath()), ledgerBytes); // the ledger file was not rewritten per ride
        QCOMPARE(restart(ledgerPath()), expected);

        // Folding at load: one ledger file, no journal, the same entries.
        Ledger loaded = Ledger::load(ledgerPath());
        // Counts records, not rides: a, b, c and b again make four, though only three rides are
        // involved.
        QCOMPARE(LedgerJournal::replay(ledgerPath(), loaded, t0).records, qsizetype(4));
        // A new object that appended nothing itself. Folding must therefore also clear away a
        // journal left on disk by an earlier process.
        LedgerJournal journal(ledgerPath());
        QVERIFY(!journal.fold(loaded));
        QVERIFY(!QFile::exists(journalPath()));
        QCOMPARE(Ledger::load(ledgerPath()), expected);
    }

    // Between saving the ledger and removing the journal, both files hold the same ride. Replaying
    // a record the ledger already contains must change nothing, which is what makes that order of
    // steps survivable.
    void crashAfterTheFoldSavedReplaysToTheSame() {
        LedgerJournal journal(ledgerPath());
        Ledger ledger;
        ledger.markSent(QStringLiteral("a.fit|1"), t0);
        QVERIFY(!journal.append(QStringLiteral("a.fit|1"), sent(0)));
        // The fold's save happened, then the process died before the journal was removed.
        QVERIFY(!ledger.save(ledgerPath()));
        QVERIFY(QFile::exists(journalPath()));
        QCOMPARE(restart(ledgerPath()), ledger);
    }

    void recordCutShortIsPassedOver() {
        // Two whole records, then every possible prefix of a third, as a crash mid-write leaves it.
        QByteArray whole;
        {
            LedgerJournal journal(ledgerPath());
            QVERIFY(!journal.append(QStringLiteral("a.fit|1"), sent(1)));
            QVERIFY(!journal.append(QStringLiteral("b.fit|2"), Ledger::Failed{2, t0, QStringLiteral("x")}));
            // Read while the journal object is still alive: each append must have reached the file
            // by the time it returns, not only when the journal is closed.
            whole = readAll(journalPath());
            QVERIFY(!journal.append(QStringLiteral("c.fit|3"), sent(3)));
        }
        // Everything past the first two records is the third one, since no room was reserved and
        // append simply extended the file.
        const QByteArray third = readAll(journalPath()).mid(whole.size());
        QVERIFY(third.endsWith('\n'));
        Ledger expected;
        expected.apply(QStringLiteral("a.fit|1"), sent(1));
        expected.apply(QStringLiteral("b.fit|2"), Ledger::Failed{2, t0, QStringLiteral("x")});
        // The longest prefix tried is third.size() - 2 bytes, which lacks the last byte before the
        // newline. One byte more would leave out only the newline, and the record's text would be
        // complete. A cut of 0 would just be the two whole records.
        for (qsizetype cut = 1; cut < third.size() - 1; ++cut) {
            QVERIFY(writeAll(journalPath(), whole + third.left(cut)));
            QVERIFY2(restart(ledgerPath()) == expected, third.left(cut).constData());
        }

        // A record appended after the cut one still counts.
        QVERIFY(writeAll(journalPath(), whole + third.left(third.size() / 2)));
        {
            // The file now ends in half a record with no newline. The new record must not run on
            // from that fragment, or both would be unreadable as one line.
            LedgerJournal journal(ledgerPath());
            QVERIFY(!journal.append(QStringLiteral("d.fit|4"), sent(4)));
        }
        expected.apply(QStringLiteral("d.fit|4"), sent(4));
        QCOMPARE(restart(ledgerPath()), expected);
    }

    void sentStaysSentWhenTheLedgerFileWasReplaced() {
        {
            LedgerJournal journal(ledgerPath());
            // An older failure for a ride that the replacement ledger will hold as sent. Replaying
            // it must not turn the ride back into one to be retried.
            QVERIFY(!journal.append(QStringLiteral("x.fit|1"), Ledger::Failed{3, t0, QStringLiteral("503")}));
            QVERIFY(!journal.append(QStringLiteral("y.fit|2"), sent(2)));
        }
        // Meanwhile another ledger file took the place of the one the journal was written beside.
        Ledger replacement;
        replacement.markSent(QStringLiteral("x.fit|1"), t0 + 100);
        replacement.markSkipped(QStringLiteral("z.fit|3"), QStringLiteral("Too big"), t0);
        QVERIFY(!replacement.save(ledgerPath()));

        const Ledger found = restart(ledgerPath());
        // The ledger's sent time of t0 + 100 stands against the journal's failure, while y.fit|2
        // is added from the journal and z.fit|3 is kept from the ledger.
        QCOMPARE(found.status(QStringLiteral("x.fit|1")), std::optional<Ledger::Status>(sent(100)));
        QCOMPARE(found.status(QStringLiteral("y.fit|2")), std::optional<Ledger::Status>(sent(2)));
        QCOMPARE(found.status(QStringLiteral("z.fit|3")),
                 std::optional<Ledger::Status>(Ledger::Skipped{QStringLiteral("Too big"), t0}));
        // 1e6 seconds is more than eleven days after t0, so the answer is not merely a retry delay
        // that has yet to pass.
        QVERIFY(!found.shouldTry(QStringLiteral("x.fit|1"), t0 + 1e6));
    }

    // Reserving grows the file ahead of time, and a later append writes inside that room. A ride's
    // outcome can then be recorded even when the file can no longer grow.
    void reservedRoomTakesTheRecordWhenTheDiskIsFull() {
        LedgerJournal journal(ledgerPath());
        QVERIFY(!journal.append(QStringLiteral("a.fit|1"), sent(1)));
        QVERIFY(!journal.reserve(QStringLiteral("b.fit|2")));
        // This size includes the reserved room. It serves as the file size limit below and must
        // stay the same through all the appends made under that limit.
        const qint64 size = sizeOf(journalPath());
        QVERIFY(!journal.reserve(QStringLiteral("b.fit|2"))); // the room is there already
        QCOMPARE(sizeOf(journalPath()), size);
        // Half of reasonRoom, so a record with this reason leaves part of the room set aside for
        // reasons unused.
        const QString longReason(LedgerJournal::reasonRoom / 2, u'r');
        // Declared outside the limited scope because the entry counts after it depend on how many
        // rides fitted.
        int kept = 0;
        {
            FileSizeLimit full{rlim_t(size)}; // from here no file can grow
            QVERIFY(full.set());
            QVERIFY(!journal.append(QStringLiteral("b.fit|2"), Ledger::Failed{7, t0, longReason}));
            // Every ride that finds room has its record kept, until the room is used up.
            for (; kept < 1000; ++kept) {
                const QString key = QStringLiteral("ride-%1.fit|3000").arg(kept);
                // An error here means the remaining room is too small for this ride and the file
                // cannot grow. That is the expected way out of the loop, so nothing is appended
                // for this key and it is not counted.
                if (journal.reserve(key)) {
                    break;
                }
                QVERIFY(!journal.append(key, Ledger::Failed{7, t0, longReason}));
            }
            // At least one extra ride must have fitted, and the loop must have ended because the
            // room ran out, not because it reached its bound of 1000.
            QVERIFY(kept > 0 && kept < 1000);
            QCOMPARE(sizeOf(journalPath()), size);
        }
        // The 2 are a.fit|1 and b.fit|2; the rest are the rides recorded in the loop.
        QCOMPARE(restart(ledgerPath()).entries().size(), qsizetype(2 + kept));
        Ledger expected;
        expected.apply(QStringLiteral("a.fit|1"), sent(1));
        const Ledger found = restart(ledgerPath());
        QCOMPARE(found.status(QStringLiteral("a.fit|1")), expected.status(QStringLiteral("a.fit|1")));
        QVERIFY(found.status(QStringLiteral("b.fit|2")).has_value());

        // The room left over is passed over by every later reader and writer.
        {
            LedgerJournal again(ledgerPath());
            QVERIFY(!again.append(QStringLiteral("d.fit|4"), sent(4)));
        }
        Ledger replayed;
        const auto replay = LedgerJournal::replay(ledgerPath(), replayed, t0);
        // Leftover room must not be counted as a record of an unknown kind.
        QCOMPARE(replay.notUnderstood, qsizetype(0));
        QVERIFY(replayed.status(QStringLiteral("d.fit|4")).has_value());
        // One more than before the last append: a, b and d plus the rides from the loop.
        QCOMPARE(replayed.entries().size(), qsizetype(3 + kept));
    }

    // A ride whose record cannot be understood may already have been sent, so it is given up
    // rather than tried again. Rides the ledger already holds as sent or skipped keep that state.
    void recordOfAnUnknownKindHoldsItsRideBack() {
        Ledger ledger;
        ledger.markSent(QStringLiteral("old.fit|1"), t0);
        ledger.markFailed(QStringLiteral("failing.fit|2"), QStringLiteral("503"), t0);
        ledger.markSkipped(QStringLiteral("skipped.fit|3"), QStringLiteral("Too big"), t0);
        const QByteArray bytes =
            R"({"entries":{"a.fit|10":{"sent":{"at":1}}}})"
            "\n"
            R"({"entries":{"b.fit|20":{"queued":{"at":2}}}})"
            "\n"
            R"({"entries":{"old.fit|1":{"uploaded":{}},"failing.fit|2":{"uploaded":{}},"skipped.fit|3":{"x":{}}}})"
            "\n"
            R"({"entries":{"c.fit|30":{"sent":{"at":3}},"e.fit|50":{"verified":true}}})"
            "\n"
            R"([1,2,3])"
            "\n"
            "{\"entries\":{\"d.fit|40\":{\"se"
            "     \n"
            "        ";
        // Differs from t0, so the statuses below show that a held-back ride takes the time of the
        // replay while settled rides keep their own.
        const Instant at = t0 + 99;
        const auto replay = LedgerJournal::replayBytes(bytes, ledger, at);
        QCOMPARE(replay.state, LedgerJournal::Replay::State::read);
        // The line with c and e counts here for c even though e on the same line is not
        // understood: an unknown entry does not spoil its neighbours.
        QCOMPARE(replay.records, qsizetype(2)); // a and c
        // Counted by line, these are b's, the one with three rides, the one with c and e, and the
        // array. The cut record and the blank padding are not among them.
        QCOMPARE(replay.notUnderstood, qsizetype(4));
        QStringList held = replay.heldBack;
        // Sorted so that the comparison does not depend on the order in which the rides were
        // found.
        held.sort();
        QCOMPARE(held, (QStringList{"b.fit|20", "e.fit|50", "failing.fit|2", "old.fit|1", "skipped.fit|3"}));
        // Setting the attempts to the maximum is what keeps the ride from becoming due. For
        // failing.fit|2 this replaces its earlier failure, including the reason "503".
        const Ledger::Status givenUp = Ledger::Failed{Ledger::maxAttempts, at, LedgerJournal::heldBackReason};
        QCOMPARE(ledger.status("b.fit|20"), givenUp);
        QCOMPARE(ledger.status("e.fit|50"), givenUp);
        QCOMPARE(ledger.status("failing.fit|2"), givenUp);
        QCOMPARE(ledger.status("old.fit|1"), Ledger::Status(Ledger::Sent{t0}));                   // settled
        QCOMPARE(ledger.status("skipped.fit|3"), Ledger::Status(Ledger::Skipped{"Too big", t0})); // settled
        // Times in the journal's text are reference seconds, not Unix seconds, so "at":1 is
        // compared through fromReferenceSeconds.
        QCOMPARE(ledger.status("a.fit|10"), Ledger::Status(Ledger::Sent{Instant::fromReferenceSeconds(1)}));
        QCOMPARE(ledger.status("c.fit|30"), Ledger::Status(Ledger::Sent{Instant::fromReferenceSeconds(3)}));
        QVERIFY(!ledger.status("d.fit|40")); // cut short: never reported as written
        for (const QString& key : held) {
            // More than thirty years later still not due, whether the ride was given up, sent or
            // skipped.
            QVERIFY(!ledger.shouldTry(key, at + 1e9));
        }
    }

    void escapedLoneSurrogatesReadAsTheyAreWritten() {
        // No file name decodes to a lone surrogate, but another writer may escape one. What the
        // ledger holds after replaying must be what it writes, or the ride written back would not be
        // the ride held back.
        const QByteArray bytes =
            R"({"entries":{"\udddd.fit|5":{"sent":{"au":1}}}})"
            "\n"
            R"({"entries":{"x\ud83d.fit|6":{"failed":{"attempts":1,"last":2,"reason":"\udc00"}}}})"
            "\n";
        Ledger ledger;
        const auto replay = LedgerJournal::replayBytes(bytes, ledger, t0);
        const QString replacement(QChar(QChar::ReplacementCharacter));
        // The first record says "sent" but has no "at", so it is not understood and its ride is
        // held back. Its key is reported with the replacement character, the same form the ledger
        // stores.
        QCOMPARE(replay.heldBack, QStringList{replacement + ".fit|5"});
        QCOMPARE(ledger.status("x" + replacement + ".fit|6"),
                 Ledger::Status(Ledger::Failed{1, Instant::fromReferenceSeconds(2), replacement}));
        {
            LedgerJournal journal(ledgerPath());
            // Writes both entries to a new journal, the held-back one included, to check that keys
            // and reasons come back unchanged from what the ledger holds in memory.
            for (auto it = ledger.entries().cbegin(); it != ledger.entries().cend(); ++it) {
                QVERIFY(!journal.reserve(it.key()));
                QVERIFY(!journal.append(it.key(), it.value()));
            }
        }
        Ledger again;
        QCOMPARE(LedgerJournal::replay(ledgerPath(), again, t0).notUnderstood, qsizetype(0));
        QCOMPARE(again, ledger);
        QVERIFY(!ledger.save(ledgerPath()));
        QCOMPARE(Ledger::load(ledgerPath()), ledger);
    }

    // Each row names what stands at the journal's path; the test below runs once per row, with
    // init() before each.
    void journalThatIsNoFileIsNeitherReadNorFollowed_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("symbolic link") << "link";
        QTest::newRow("folder") << "folder";
    }
    void journalThatIsNoFileIsNeitherReadNorFollowed() {
        QFETCH(QString, what);
        // The folder has to exist before a FIFO or link can be placed in it, as no journal has
        // created it yet.
        QVERIFY(QDir().mkpath(QFileInfo(ledgerPath()).path()));
        const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
        // A valid journal with a real record, kept outside the Velotta folder. If the link were
        // followed, a.fit|1 would turn up in the ledger, so an empty ledger shows that it was not.
        LedgerJournal writer(elsewhere);
        QVERIFY(!writer.append(QStringLiteral("a.fit|1"), sent(1)));
        const QByteArray untouched = readAll(LedgerJournal::pathFor(elsewhere));
        if (what == "fifo") {
            // Nobody ever writes to it: a blocking open would never return.
            QCOMPARE(::mkfifo(QFile::encodeName(journalPath()).constData(), 0600), 0);
        } else if (what == "link") {
            QVERIFY(QFile::link(LedgerJournal::pathFor(elsewhere), journalPath()));
        } else {
            QVERIFY(QDir().mkpath(journalPath()));
        }
        Ledger ledger;
        const auto replay = LedgerJournal::replay(ledgerPath(), ledger, t0);
        QCOMPARE(replay.state, LedgerJournal::Replay::State::notRegular);
        QCOMPARE(ledger, Ledger());
        LedgerJournal journal(ledgerPath());
        // Reserving and appending must both report an error, since either could otherwise write
        // through the link or wait on the FIFO.
        QVERIFY(journal.reserve(QStringLiteral("b.fit|2")).has_value());
        QVERIFY(journal.append(QStringLiteral("b.fit|2"), sent(2)).has_value());
        QCOMPARE(readAll(LedgerJournal::pathFor(elsewhere)), untouched);
        // Of these two calls only one applies: remove() takes away a FIFO or link, rmdir() an
        // empty folder. The other fails without effect.
        QFile::remove(journalPath());
        QDir().rmdir(journalPath());
        QFile::remove(LedgerJournal::pathFor(elsewhere));
    }

    // Only the owner may read or write the journal, and only the owner may enter its folder. Since
    // init() removed the folder, the mode checked is the one the journal gave it on creation.
    void journalIsPrivate() {
        LedgerJournal journal(ledgerPath());
        QVERIFY(!journal.append(QStringLiteral("a.fit|1"), sent(1)));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(journalPath()).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(ledgerPath()).path()).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0700);
    }

    void unwritableJournalSaysWhy_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("a folder in its place") << "folder";
        QTest::newRow("a symbolic link in its place") << "link";
    }

    void unwritableJournalSaysWhy() {
        QFETCH(QString, what);
        QVERIFY(QDir().mkpath(QFileInfo(ledgerPath()).path()));
        const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
        // Plain text rather than a journal, so any write through the link would show as a changed
        // content.
        QVERIFY(writeAll(elsewhere, "untouched"));
        if (what == "folder") {
            QVERIFY(QDir().mkpath(journalPath()));
        } else {
            QVERIFY(QFile::link(elsewhere, journalPath()));
        }
        LedgerJournal journal(ledgerPath());
        const auto error = journal.append(QStringLiteral("a.fit|1"), sent(0));
        QVERIFY(error);
        QVERIFY(!error->isEmpty());
        // A failed append must not leave the journal believing it holds something to fold.
        QVERIFY(!journal.hasRecords());
        QCOMPARE(readAll(elsewhere), QByteArray("untouched"));
        QFile::remove(elsewhere);
        QFile::remove(journalPath());
        QDir().rmdir(journalPath());
    }
};

// The guiless main needs no display, as nothing here uses widgets or windows. The moc file is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLedgerJournal)
#include "tst_ledgerjournal.moc"
