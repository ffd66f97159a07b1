/*
 * Checks which single line and which kind StatusText gives for a set of inputs, and the separate
 * line for the time of the last check. Two tables drive statusLine and status: one mixes sign-in,
 * folder, sending and ride counts, the other weighs the conditions a pass can report. Several rows
 * set more than one condition at once, so the expected line also fixes which one wins. The table
 * tests build a fresh Inputs for each row, while watchFailed changes one Inputs step by step, so
 * its checks depend on their order.
 */
#include "app/statustext.h"

#include <QTest>

using namespace velotta;

namespace {
PassResult result(int failed, bool unreadable = false, bool needsSignIn = false) {
    PassResult r;
    r.failed = failed;
    r.folderUnreadable = unreadable;
    r.needsSignIn = needsSignIn;
    // Rows with a pass carry this count along with their own sentTotal. "one ride" has sentTotal 1
    // and still expects "1 Zwift ride in Velotta", so the number shown has to come from sentTotal
    // and not from the last pass.
    r.sent = 4;
    return r;
}
} // namespace

// Qt Test runs a slot ending in _data before the slot it is named for, then runs that one once per
// row. QFETCH finds a column by its name and type at run time, so a renamed column must be changed
// in both.
class TestStatusText : public QObject {
    Q_OBJECT
private slots:
    void statusLine_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("hasFolder");
        QTest::addColumn<int>("sendingDone"); // -1: not sending
        QTest::addColumn<int>("sendingTotal");
        QTest::addColumn<int>("lastFailed"); // -1: no pass yet
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<int>("sentTotal");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        using enum StatusText::Kind;

        // A send in progress (0 of 3) and 2 failed rides are set as well; the sign-in line has to
        // win over both.
        QTest::newRow("signed out beats everything")
            << false << true << 0 << 3 << 2 << false << true << 5 << "Sign in to send your Zwift rides"
            << int(needsAttention);
        QTest::newRow("no folder") << true << false << -1 << 0 << -1 << false << false << 0
                                   << "Choose your Zwift folder" << int(needsAttention);
        // The line names the ride under way, not the number finished: 0 done of 3 reads as "1 of
        // 3". The failure of the last pass gives way to it.
        QTest::newRow("sending first of three") << true << true << 0 << 3 << 1 << false << true << 7
                                                << "Sending your Zwift rides: 1 of 3" << int(working);
        // This row and the next differ in input only by folderExists: an unreadable folder that is
        // missing is waited for, while one that exists needs its permissions changed.
        QTest::newRow("missing folder")
            << true << true << -1 << 0 << 0 << true << false << 3
            << "Waiting for Zwift's first ride on this computer" << int(needsAttention);
        QTest::newRow("folder without permission")
            << true << true << -1 << 0 << 0 << true << true << 3
            << QString::fromUtf8(
                   "Velotta can't open the Zwift folder. Allow your user to read it in the folder's "
                   "permissions.")
            << int(needsAttention);
        QTest::newRow("one failed, even after earlier rides")
            << true << true << -1 << 0 << 1 << false << true << 12
            << "1 ride will be sent again when Velotta can be reached" << int(needsAttention);
        QTest::newRow("two failed") << true << true << -1 << 0 << 2 << false << true << 0
                                    << "2 rides will be sent again when Velotta can be reached"
                                    << int(needsAttention);
        // With lastFailed at -1 there is no last result at all, and that alone must not count as a
        // problem.
        QTest::newRow("nothing sent yet") << true << true << -1 << 0 << -1 << false << true << 0
                                          << "Ready for your next Zwift ride" << int(allGood);
        QTest::newRow("one ride") << true << true << -1 << 0 << 0 << false << true << 1
                                  << "1 Zwift ride in Velotta" << int(allGood);
        QTest::newRow("twelve rides") << true << true << -1 << 0 << 0 << false << true << 12
                                      << "12 Zwift rides in Velotta" << int(allGood);
        QTest::newRow("thousands without grouping") << true << true << -1 << 0 << 0 << false << true << 1234
                                                    << "1234 Zwift rides in Velotta" << int(allGood);
    }
    // What a pass reports that the rider can act on is named, in this order of weight.
    void passConditions_data() {
        QTest::addColumn<PassResult>("pass");
        QTest::addColumn<bool>("storeUnreachable");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        using enum StatusText::Kind;
        const QString problem = QStringLiteral("Velotta can't save its record of sent rides in /x/sent.json");
        const QString notice = QStringLiteral("The record of sent rides was unreadable and was kept aside");
        PassResult ledger = result(0);
        ledger.ledgerProblem = problem;
        // Set so that the ledger problem has to outrank being offline.
        ledger.offline = true;
        QTest::newRow("ledger cannot be saved") << ledger << false << problem << int(needsAttention);
        PassResult store = result(0);
        store.storeUnavailable = true;
        // The store has to win over a ledger problem in the same pass. Together with the rows
        // around it this fixes the order: store, ledger, offline, failed rides.
        store.ledgerProblem = problem;
        QTest::newRow("store unavailable in the pass")
            << store << false << StatusText::keyringUnreachable() << int(needsAttention);
        // The pass itself reports nothing wrong here; the separate storeUnreachable input has to
        // be enough for the same line.
        QTest::newRow("store found unreachable later")
            << result(0) << true << StatusText::keyringUnreachable() << int(needsAttention);
        // The one failed ride would by itself read "1 ride will be sent again when Velotta can be
        // reached"; the offline line takes its place.
        PassResult offline = result(1);
        offline.offline = true;
        QTest::newRow("offline")
            << offline << false
            << QStringLiteral(
                   "Velotta can't be reached right now; your rides wait and are sent when it answers")
            << int(needsAttention);
        PassResult kept = result(0);
        kept.ledgerNotice = notice;
        QTest::newRow("ledger kept aside, said once") << kept << false << notice << int(needsAttention);
    }
    void passConditions() {
        QFETCH(PassResult, pass);
        QFETCH(bool, storeUnreachable);
        QFETCH(QString, line);
        QFETCH(int, kind);
        StatusText::Inputs state;
        state.signedIn = true;
        state.hasFolder = true;
        state.lastResult = pass;
        state.storeUnreachable = storeUnreachable;
        // Gives the quiet count line something to show, so a condition that is overlooked does not
        // pass by chance.
        state.sentTotal = 3;
        QCOMPARE(StatusText::statusLine(state), line);
        QCOMPARE(int(StatusText::status(state).kind), kind);
    }

    void statusLine() {
        QFETCH(bool, signedIn);
        QFETCH(bool, hasFolder);
        QFETCH(int, sendingDone);
        QFETCH(int, sendingTotal);
        QFETCH(int, lastFailed);
        QFETCH(bool, unreadable);
        QFETCH(bool, folderExists);
        QFETCH(int, sentTotal);
        QFETCH(QString, line);
        QFETCH(int, kind);

        StatusText::Inputs state;
        state.signedIn = signedIn;
        state.hasFolder = hasFolder;
        // Zero is a real value here, the first ride being under way, so only a negative number
        // leaves both sending fields at their defaults.
        if (sendingDone >= 0) {
            state.sendingDone = sendingDone;
            state.sendingTotal = sendingTotal;
        }
        // Zero failures means a pass that ended without any, which is not the same as no pass yet;
        // only -1 leaves lastResult unset.
        if (lastFailed >= 0) {
            state.lastResult = result(lastFailed, unreadable);
        }
        state.folderExists = folderExists;
        state.sentTotal = sentTotal;
        QCOMPARE(StatusText::statusLine(state), line);
        // The check mark only where all is well.
        QCOMPARE(int(StatusText::status(state).kind), kind);
    }

    // A folder that cannot be watched is said over the quiet lines, but not over a failed ride, a
    // folder that cannot be opened or a ride being sent.
    void watchFailed() {
        StatusText::Inputs state;
        state.signedIn = true;
        state.hasFolder = true;
        state.sentTotal = 3;
        // A result must be present before the steps below write through lastResult->; an empty
        // pass adds no condition of its own.
        state.lastResult = PassResult{};
        state.watchFailed = true;
        state.checkEveryMinutes = 5;
        QCOMPARE(
            StatusText::statusLine(state),
            QStringLiteral("Velotta can't watch the Zwift folder; it checks for new rides every 5 minutes"));
        QCOMPARE(StatusText::status(state).kind, StatusText::Kind::needsAttention);
        // One minute drops the number: "every minute", not "every 1 minutes".
        state.checkEveryMinutes = 1;
        QCOMPARE(
            StatusText::statusLine(state),
            QStringLiteral("Velotta can't watch the Zwift folder; it checks for new rides every minute"));
        state.lastResult->failed = 1;
        QCOMPARE(StatusText::statusLine(state),
                 QStringLiteral("1 ride will be sent again when Velotta can be reached"));
        // The failure is cleared first so that the unreadable folder is the only thing weighed
        // against watchFailed, which stays true to the end. folderExists was never set, and the
        // line expected is the one for a missing folder.
        state.lastResult->failed = 0;
        state.lastResult->folderUnreadable = true;
        QCOMPARE(StatusText::statusLine(state),
                 QStringLiteral("Waiting for Zwift's first ride on this computer"));
    }

    void restoringIsNotSignedOut() {
        StatusText::Inputs state;
        state.restoringSignIn = true;
        // Only the sign-in prompt is ruled out; the wording shown while restoring is left open.
        QVERIFY(StatusText::statusLine(state) != QStringLiteral("Sign in to send your Zwift rides"));
    }

    void lastCheckUsesTheShortLocalTime() {
        QCOMPARE(StatusText::lastCheckLine(std::nullopt), QString());
        // Built in local time so that the expected hour holds in whatever time zone the test runs.
        const QDateTime local(QDate(2026, 3, 1), QTime(18, 5, 42), Qt::LocalTime);
        const QString us = StatusText::lastCheckLine(Instant::fromDateTime(local),
                                                     QLocale(QLocale::English, QLocale::UnitedStates));
        // Start and end are compared separately because the space before PM differs between
        // versions of the locale data, some using a narrow no-break space.
        QVERIFY2(us.startsWith(QStringLiteral("Last checked at 6:05")) && us.endsWith(QStringLiteral("PM")),
                 qPrintable(us));
        QVERIFY(!us.contains(QStringLiteral("42"))); // no seconds, no date
        QCOMPARE(StatusText::lastCheckLine(Instant::fromDateTime(local), QLocale(QLocale::German)),
                 QStringLiteral("Last checked at 18:05"));
    }
};

QTEST_GUILESS_MAIN(TestStatusText)
#include "tst_statustext.moc"
