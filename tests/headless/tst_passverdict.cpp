// How a one-off pass ends: the exit status scripts read and the one line on stderr, from the pass's
// result alone, in the order of what the rider must deal with first.
#include "headless/oneshot.h"

#include <QTest>

using namespace velotta;

// Hand-built pass results go through OneShot::verdict, and the exit status and problem text that
// come back are compared with a table. Qt Test calls verdict once per row of verdict_data; the
// metatype declaration lets a PassResult travel in a table column. Rows that set several causes at
// once pin which one wins, and a successful run expects status 0 with an empty text.
Q_DECLARE_METATYPE(velotta::PassResult)

class TestPassVerdict : public QObject {
    Q_OBJECT
private slots:
    void verdict_data() {
        QTest::addColumn<PassResult>("result");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("problem");

        PassResult clean;
        clean.sent = 3;
        QTest::newRow("all sent") << clean << 0 << "";
        QTest::newRow("nothing to do") << PassResult{} << 0 << "";

        // Three causes are set together: alone, the missing store would give 5 and the failed
        // rides 7. Expecting 6 and the ledger's own text pins that an unsaved record outranks
        // both.
        PassResult ledger;
        ledger.ledgerProblem = QStringLiteral("Velotta can't save its record of sent rides in /x/sent.json");
        ledger.storeUnavailable = true;
        ledger.failed = 2;
        QTest::newRow("the record cannot be kept, above all") << ledger << 6 << ledger.ledgerProblem;

        // needsSignIn is set as well, yet 5 is expected rather than 2: while the keyring is away,
        // the rider must not be told to sign in again.
        PassResult store;
        store.storeUnavailable = true;
        store.needsSignIn = true;
        QTest::newRow("keyring away, not signed out")
            << store << 5
            << "the keyring cannot be reached, so the saved sign-in cannot be read; unlock or start your "
               "desktop's keyring";

        PassResult signIn;
        signIn.needsSignIn = true;
        signIn.waiting = 4;
        QTest::newRow("sign-in needed")
            << signIn << 2
            << "Velotta asked to sign in again; run velotta-sync --headless --sign-in "
               "to sign in";

        PassResult folder;
        folder.folderUnreadable = true;
        QTest::newRow("folder unreadable") << folder << 3 << "cannot read the Zwift folder /rides";

        // Shares status 7 with the failed rows below, so only the text tells them apart: with one
        // failed ride counted, the offline message must still win.
        PassResult offline;
        offline.offline = true;
        offline.failed = 1;
        QTest::newRow("offline") << offline << 7
                                 << "Velotta cannot be reached; the waiting rides are sent on the next run";

        PassResult one;
        one.sent = 2;
        one.failed = 1;
        QTest::newRow("one failed") << one << 7 << "1 ride failed; it is tried again on a later run";
        PassResult two;
        two.failed = 2;
        QTest::newRow("two failed") << two << 7 << "2 rides failed; it is tried again on a later run";

        // Skipped rides are final and said per ride: not a failure of the run.
        PassResult skipped;
        skipped.skipped = 2;
        QTest::newRow("skipped only") << skipped << 0 << "";
    }
    void verdict() {
        QFETCH(PassResult, result);
        QFETCH(int, status);
        QFETCH(QString, problem);
        // The folder unreadable row expects this path inside its text, so the two must change
        // together.
        const OneShot::Verdict verdict = OneShot::verdict(result, QStringLiteral("/rides"));
        QCOMPARE(int(verdict.status), status);
        QCOMPARE(verdict.problem, problem);
    }
};

QTEST_GUILESS_MAIN(TestPassVerdict)
#include "tst_passverdict.moc"
