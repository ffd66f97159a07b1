// The ride history: the ledger joined with the folder, each state with its reason and next try,
// dates from Zwift's names or the files, attention first then newest first, rides whose files are
// gone, and the list model the Rides window draws.
#include "app/ridehistory.h"
#include "app/ridelistmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace velotta;

// The test tables keep their cells by metatype, so the summary type is declared as one here,
// outside any namespace as the macro requires and ahead of its use in addColumn and QFETCH.
Q_DECLARE_METATYPE(velotta::RideSummary)

namespace {

// Every compute() below is handed this instant instead of the real time, so ages, next tries and
// printed dates such as "1 Jun 2024 at 12:01" come out the same on each run.
const Instant now = Instant::fromDateTime(QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC));

// The age counts back from now, so a larger number is an older file: 7200 gives a file time of
// 10:00 on 1 June.
FitFile file(const QString& name, qint64 size, double ageSeconds) {
    return FitFile{name, size, now - ageSeconds};
}

// Must build the same text the history uses to match a ledger entry with a file, name and size
// joined by a bar: "x.fit|5000". With any other form a sent file would show as waiting.
QString key(const QString& name, qint64 size) {
    return name + QLatin1Char('|') + QString::number(size);
}

// One ride in a line: name, state and whatever that state carries.
QString describe(const RideHistory::Ride& ride) {
    QString text = ride.name + QLatin1Char(' ') + RideListModel::stateName(ride.state);
    // Attempts are printed for these two states only, so the expected lines of waiting, sent and
    // skipped rides carry no number.
    if (ride.state == RideHistory::State::failing || ride.state == RideHistory::State::givenUp) {
        text += QStringLiteral(" %1").arg(ride.attempts);
    }
    if (!ride.reason.isEmpty()) {
        text += QStringLiteral(" (") + ride.reason + QLatin1Char(')');
    }
    if (ride.fileGone) {
        text += QStringLiteral(" gone");
    }
    return text;
}

// Keeps the history's own order, so comparing these lines checks the sorting as well as each
// ride's state.
QStringList describe(const RideHistory& history) {
    QStringList lines;
    for (const auto& ride : history.rides()) {
        lines << describe(ride);
    }
    return lines;
}

} // namespace

// QTest runs the slots in this order and calls each _data slot before the test of the same name.
// The tests share no members; each builds its own ledger. Q_OBJECT in a .cpp file is why the moc
// output is included at the end.
class RideHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void states_data();
    void states();
    void failingCarriesTheLedgersNextTry();
    void datesFromNameOrFile();
    void unreadableFolderKeepsTheLedgersRides();
    void emptyLedgerShowsTheFolderAsWaiting();
    void texts();
    void summaryTexts_data();
    void summaryTexts();
    void listModelRowsAndTryAgain();
};

// Each row holds the folder's files, the ledger, the lines describe() should give in order, and
// how many rides need attention.
void RideHistoryTest::states_data() {
    using Files = QList<FitFile>;
    QTest::addColumn<Files>("files");
    QTest::addColumn<Ledger>("ledger");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("attention");

    // Ages in seconds; older files sort lower.
    const Files folder{
        file("a-sent.fit", 3000, 5000),    file("b-waiting.fit", 3000, 4000),
        file("c-failing.fit", 3000, 3000), file("d-givenup.fit", 3000, 2000),
        file("e-toobig.fit", 3000, 1000),
    };
    Ledger ledger;
    ledger.markSent(key("a-sent.fit", 3000), now - 4900);
    // Three failures stay below Ledger::maxAttempts, so the ride is still failing and will be
    // tried again.
    for (int i = 0; i < 3; ++i) {
        ledger.markFailed(key("c-failing.fit", 3000), "No connection", now - 600);
    }
    // Eight failures reach Ledger::maxAttempts, which turns failing into given up. The literal 8
    // here and in the expected texts must change along with that limit.
    for (int i = 0; i < 8; ++i) {
        ledger.markFailed(key("d-givenup.fit", 3000), "Server error", now - 60);
    }
    ledger.markSkipped(key("e-toobig.fit", 3000), "Too big for a ride", now - 900);
    // The two attention rides lead, 2000 s old before 3000 s; the others follow by file age: 1000,
    // 4000, 5000. A skipped ride does not count as needing attention, hence 2.
    QTest::newRow("every state, attention on top, then newest first")
        << folder << ledger
        << QStringList{"d-givenup.fit givenUp 8 (Server error)", "c-failing.fit failing 3 (No connection)",
                       "e-toobig.fit skipped (Too big for a ride)", "b-waiting.fit waiting",
                       "a-sent.fit sent"}
        << 2;

    Ledger gone;
    gone.markSent(key("old.fit", 5000), now - 90000);
    // A failing ride keeps counting for attention after its file is gone, although it can no
    // longer be retried. With no file to date it, the ledger's time places it.
    gone.markFailed(key("vanished.fit", 4000), "Server error", now - 30);
    gone.markSent(key("kept.fit", 3000), now - 100);
    QTest::newRow("rides whose files are gone are still listed")
        << Files{file("kept.fit", 3000, 200)} << gone
        << QStringList{"vanished.fit failing 1 (Server error) gone", "kept.fit sent", "old.fit sent gone"}
        << 1;

    // The key includes the size, so the sent entry "x.fit|5000" does not cover the file
    // "x.fit|6000". The file waits to be sent and the old entry is listed as gone.
    Ledger rewritten;
    rewritten.markSent(key("x.fit", 5000), now - 500);
    QTest::newRow("a file rewritten with another size is another ride")
        << Files{file("x.fit", 6000, 100)} << rewritten << QStringList{"x.fit waiting", "x.fit sent gone"}
        << 0;

    // The in-progress file is left out altogether. Size alone does not condemn a file: tiny.fit
    // and growing.fit both have 100 bytes, but the one written 5 s ago may still grow and waits,
    // while the hour-old one is skipped.
    QTest::newRow("files that are not rides yet")
        << Files{file("inprogress-ride.fit", 9000, 10), file("fresh.fit", 9000, 10),
                 file("tiny.fit", 100, 3600), file("growing.fit", 100, 5)}
        << Ledger()
        << QStringList{"growing.fit waiting", "fresh.fit waiting",
                       "tiny.fit skipped (Too small to be a ride)"}
        << 0;

    Ledger refused;
    refused.markSkipped(key("notes.fit", 3000), "Not a FIT file", now - 10);
    // Two failures of one key add up to a single ride with 2 attempts. It is listed above
    // notes.fit, though its file is far older (8000 s against 100 s), because attention comes
    // before date.
    refused.markFailed(key("retried.fit", 3000), "Server busy", now - 7200);
    refused.markFailed(key("retried.fit", 3000), "Server busy", now - 3600);
    QTest::newRow("skipped by the backend, and a failure later retried")
        << Files{file("notes.fit", 3000, 100), file("retried.fit", 3000, 8000)} << refused
        << QStringList{"retried.fit failing 2 (Server busy)", "notes.fit skipped (Not a FIT file)"} << 1;

    QTest::newRow("nothing at all") << Files{} << Ledger() << QStringList{} << 0;
}

void RideHistoryTest::states() {
    QFETCH(QList<FitFile>, files);
    QFETCH(Ledger, ledger);
    QFETCH(QStringList, expected);
    QFETCH(int, attention);

    const RideHistory history = RideHistory::compute(ledger, files, now);
    QCOMPARE(describe(history), expected);
    QCOMPARE(history.attentionCount(), attention);
    // A folder that was listed counts as readable even when the list is empty, as in the last row;
    // only a missing list means unreadable.
    QVERIFY(!history.folderUnreadable());
    // The row with vanished.fit is where the two sides differ: it needs attention but has no file,
    // so it must not be offered for retry.
    for (const auto& ride : history.rides()) {
        // Try again only where sending failed and there is still a file to send.
        QCOMPARE(ride.canRetry(), ride.needsAttention() && !ride.fileGone);
        QCOMPARE(history.retryableKeys().contains(ride.key), ride.canRetry());
    }
}

// Adds one failure per round to the same ledger and computes the history anew, walking a ride from
// its first attempt to the last one allowed.
void RideHistoryTest::failingCarriesTheLedgersNextTry() {
    Ledger ledger;
    const QString k = key("ride.fit", 3000);
    for (int attempts = 1; attempts <= Ledger::maxAttempts; ++attempts) {
        ledger.markFailed(k, "No connection", now - 10);
        const auto ride =
            RideHistory::compute(ledger, QList<FitFile>{file("ride.fit", 3000, 9000)}, now).rides()[0];
        QCOMPARE(ride.attempts, attempts);
        if (attempts < Ledger::maxAttempts) {
            QCOMPARE(ride.state, RideHistory::State::failing);
            // The wait counts from the last failure, 10 s before now, and its length is looked up
            // by the number of attempts so far.
            QCOMPARE(ride.nextTry, std::optional<Instant>(now - 10 + Ledger::wait(attempts)));
            // The time shown is the one the ledger itself would pick.
            QVERIFY(!ledger.shouldTry(k, *ride.nextTry - 0.001));
            // The boundary is inclusive: a millisecond earlier the ledger refuses, at exactly
            // nextTry it agrees. If the history worked out its own time, the list could promise a
            // try the ledger would not make.
            QVERIFY(ledger.shouldTry(k, *ride.nextTry));
        } else {
            QCOMPARE(ride.state, RideHistory::State::givenUp);
            QCOMPARE(ride.nextTry, std::nullopt);
            // Giving up has no hidden expiry: even 1e9 seconds on, over 31 years, the ledger does
            // not try the ride by itself.
            QVERIFY(!ledger.shouldTry(k, now + 1e9));
        }
    }
}

// Checks where a ride's date comes from, in order of preference: the start time in its name, the
// file's time, then the ledger's time when the file is gone.
void RideHistoryTest::datesFromNameOrFile() {
    // Zwift's name gives the local time the ride started (the tests run in UTC).
    const QList<FitFile> files{
        file("2024-05-01-18-03-12.fit", 3000, 99999),
        file("Morning ride.fit", 3000, 7200),
        FitFile{"no-time.fit", 3000, Instant::distantPast()},
    };
    Ledger ledger;
    // The upper-case extension checks that the name is still recognised as a start time whatever
    // the case of its suffix.
    ledger.markSent(key("2023-12-24-07-30-00.FIT", 4000), now - 100); // gone: the name still dates it
    ledger.markSent(key("plain.fit", 4000), now - 3000);              // gone: the ledger's time dates it

    const RideHistory history = RideHistory::compute(ledger, files, now);
    // For lookup by name only, which works because no name occurs twice here. The hash loses the
    // order, so that is checked below from the history itself.
    QHash<QString, RideHistory::Ride> byName;
    for (const auto& ride : history.rides()) {
        byName.insert(ride.name, ride);
    }
    const auto utc = [](int y, int mo, int d, int h, int mi, int s) {
        return Instant::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC));
    };
    // The file's own time, 99999 s before now, would give 31 May at 08:13:21; the start time in
    // the name wins.
    QCOMPARE(byName["2024-05-01-18-03-12.fit"].date, utc(2024, 5, 1, 18, 3, 12));
    QVERIFY(byName["2024-05-01-18-03-12.fit"].dateFromName);
    QCOMPARE(byName["Morning ride.fit"].date, now - 7200);
    QVERIFY(!byName["Morning ride.fit"].dateFromName);
    QCOMPARE(byName["2023-12-24-07-30-00.FIT"].date, utc(2023, 12, 24, 7, 30, 0));
    QCOMPARE(byName["plain.fit"].date, now - 3000);
    QCOMPARE(RideText::date(byName["no-time.fit"]), QStringLiteral("Date unknown"));

    // None of these rides needs attention, so date alone sorts them, whichever source it came from
    // and whether the ride is sent or waiting. The one without a date goes last.
    const QStringList order{"plain.fit", "Morning ride.fit", "2024-05-01-18-03-12.fit",
                            "2023-12-24-07-30-00.FIT", "no-time.fit"};
    QStringList names;
    for (const auto& ride : history.rides()) {
        names << ride.name;
    }
    QCOMPARE(names, order);

    // A name that looks like a time but is none falls back to the file's time.
    const auto odd =
        RideHistory::compute(Ledger(), QList<FitFile>{file("2024-13-45-99-00-00.fit", 3000, 500)}, now);
    QCOMPARE(odd.rides()[0].date, now - 500);
}

// Passes std::nullopt for the files, which is not the same as an empty list: an empty list would
// mark both rides as gone and leave b.fit without a retry.
void RideHistoryTest::unreadableFolderKeepsTheLedgersRides() {
    Ledger ledger;
    ledger.markSent(key("a.fit", 3000), now - 100);
    for (int i = 0; i < 8; ++i) {
        ledger.markFailed(key("b.fit", 3000), "Server error", now - 50);
    }
    const RideHistory history = RideHistory::compute(ledger, std::nullopt, now);
    QVERIFY(history.folderUnreadable());
    // Not knowing the folder is not the same as the files being gone: Try again still offered.
    QCOMPARE(describe(history), (QStringList{"b.fit givenUp 8 (Server error)", "a.fit sent"}));
    QCOMPARE(history.retryableKeys(), QStringList{key("b.fit", 3000)});
    QVERIFY(RideText::formatForTerminal(history).contains("can't be read"));
}

void RideHistoryTest::emptyLedgerShowsTheFolderAsWaiting() {
    // An unreadable ledger loads as an empty one: every finished ride is due again, and says so.
    const QList<FitFile> files{file("a.fit", 3000, 5000), file("b.fit", 3000, 4000)};
    const RideHistory history = RideHistory::compute(Ledger(), files, now);
    QCOMPARE(describe(history), (QStringList{"b.fit waiting", "a.fit waiting"}));
    QCOMPARE(history.attentionCount(), 0);
    // With nothing needing attention the text is empty, not "0 rides need attention".
    QCOMPARE(history.attentionText(), QString());
    QCOMPARE(RideText::formatForTerminal(RideHistory::compute(Ledger(), QList<FitFile>{}, now)),
             QStringLiteral("No rides yet"));
}

void RideHistoryTest::texts() {
    // Fixed, so that the expected dates and decimal points do not depend on the machine's
    // settings.
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    QCOMPARE(RideHistory::attentionText(1), QStringLiteral("1 ride needs attention"));
    QCOMPARE(RideHistory::attentionText(3), QStringLiteral("3 rides need attention"));
    // Units step by 1024: 2,500,000 / 1,048,576 is 2.38, shown as 2.4. Steps of 1000 would give
    // 2.5.
    QCOMPARE(RideText::size(2'500'000, locale), QStringLiteral("2.4 MB"));

    Ledger ledger;
    // Sent at 19:40 but started at 18:03 by its name. The detail line must show the first time and
    // the terminal's date column the second.
    ledger.markSent(key("2024-05-01-18-03-12.fit", 3000),
                    Instant::fromDateTime(QDateTime(QDate(2024, 5, 1), QTime(19, 40), Qt::UTC)));
    ledger.markFailed(key("f.fit", 3000), "No connection", now - 60);
    for (int i = 0; i < 8; ++i) {
        ledger.markFailed(key("g.fit", 3000), "Velotta is busy", now - 30);
    }
    // Left out of the file list below on purpose, so that its detail also gets the sentence about
    // the missing file.
    ledger.markSkipped(key("s.fit", 3000), "Too big for a ride", now - 10);
    const RideHistory history =
        RideHistory::compute(ledger,
                             QList<FitFile>{file("2024-05-01-18-03-12.fit", 3000, 99999),
                                            file("f.fit", 3000, 500), file("g.fit", 3000, 400)},
                             now);
    QHash<QString, QString> detail;
    for (const auto& ride : history.rides()) {
        detail.insert(ride.name, RideText::detail(ride, locale));
    }
    QCOMPARE(detail["2024-05-01-18-03-12.fit"], QStringLiteral("Sent to Velotta on 1 May 2024 at 19:40"));
    // The failure was at 11:59, a minute before now, and the first wait is added to that, not to
    // now.
    QCOMPARE(detail["f.fit"],
             QStringLiteral("Attempt 1 of 8 failed: No connection. Trying again on 1 Jun 2024 at 12:01."));
    QCOMPARE(detail["g.fit"], QStringLiteral("Gave up after 8 attempts: Velotta is busy."));
    QCOMPARE(detail["s.fit"],
             QStringLiteral("Won't be sent: Too big for a ride. The file is no longer in the Zwift folder."));

    const QString terminal = RideText::formatForTerminal(history, locale);
    const QStringList lines = terminal.split(u'\n');
    // One heading and four rides. A line break at the end would make a sixth, empty entry.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], QStringLiteral("2 rides need attention"));
    // The order is that of the history: g.fit (400 s old) before f.fit (500 s), then skipped
    // s.fit, and the ride of 1 May last.
    QVERIFY2(lines[1].contains("g.fit") && lines[1].contains("Gave up after 8"), qPrintable(lines[1]));
    QVERIFY2(lines[4].contains("Wed 1 May 2024, 18:03") && lines[4].contains("2.9 kB"), qPrintable(lines[4]));
}

void RideHistoryTest::summaryTexts_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<RideSummary>("summary");
    QTest::addColumn<QString>("text");
    RideSummary ride;
    ride.hasSession = true;
    ride.distanceMetres = 42137.42;
    ride.elapsedSeconds = 4400;
    // Moving time is preferred over elapsed: 4321 s reads 1:12, while the 4400 s above would read
    // 1:13.
    ride.movingSeconds = 4321;
    ride.averageWatts = 212;
    QTest::newRow("kilometres") << "en_AU" << ride << QStringLiteral("42.1 km · 1:12 · 212 W");
    QTest::newRow("the locale's decimal comma")
        << "de_DE" << ride << QStringLiteral("42,1 km · 1:12 · 212 W");
    // The locale picks the unit as well as the decimal sign: 42137.42 m / 1609.344 is 26.18, shown
    // as 26.2 mi.
    QTest::newRow("miles") << "en_US" << ride << QStringLiteral("26.2 mi · 1:12 · 212 W");
    QTest::newRow("miles in Britain") << "en_GB" << ride << QStringLiteral("26.2 mi · 1:12 · 212 W");
    RideSummary noMoving = ride;
    // Without moving time the elapsed time steps in, and without watts that part disappears
    // together with its separator.
    noMoving.movingSeconds.reset();
    noMoving.averageWatts.reset();
    QTest::newRow("elapsed time when no moving time")
        << "en_AU" << noMoving << QStringLiteral("42.1 km · 1:13");
    RideSummary short_ = ride;
    // 0.96 km rounds to 1.0 at one decimal; it is not switched to metres.
    short_.distanceMetres = 960;
    short_.movingSeconds = 29;
    QTest::newRow("under a minute, under a kilometre")
        << "en_AU" << short_ << QStringLiteral("1.0 km · 0:00 · 212 W");
    RideSummary inProgress = ride;
    // The distance, times and watts are still set, so this shows that the missing session alone is
    // enough to leave the text empty.
    inProgress.hasSession = false;
    QTest::newRow("no session yet") << "en_AU" << inProgress << QString();
    RideSummary nothing;
    nothing.hasSession = true;
    QTest::newRow("a session saying nothing") << "en_AU" << nothing << QString();
}

void RideHistoryTest::summaryTexts() {
    QFETCH(QString, locale);
    QFETCH(RideSummary, summary);
    QFETCH(QString, text);
    QCOMPARE(RideText::summary(summary, QLocale(locale)), text);

    // In the terminal the summary stands where the size stood; a ride without one keeps its size.
    RideHistory history = RideHistory::compute(Ledger(), QList<FitFile>{file("a.fit", 3000, 99999)}, now);
    // Gives the row's summary to the only ride, whatever its key. Where the text is empty, the
    // line must fall back to the size.
    history.attachSummaries([&](const RideHistory::Ride&) { return std::optional(summary); });
    const QString line = RideText::formatForTerminal(history, QLocale(locale));
    QVERIFY2(text.isEmpty() ? line.contains(RideText::size(3000, QLocale(locale))) : line.contains(text),
             qPrintable(line));
}

void RideHistoryTest::listModelRowsAndTryAgain() {
    Ledger ledger;
    ledger.markSent(key("sent.fit", 3000), now - 100);
    for (int i = 0; i < 8; ++i) {
        ledger.markFailed(key("given.fit", 3000), "Server error", now - 50);
    }
    // Failed once and absent from the file list, so it counts for attention but cannot be retried.
    ledger.markFailed(key("gone.fit", 3000), "Server error", now - 1000);
    const RideHistory history = RideHistory::compute(
        ledger, QList<FitFile>{file("sent.fit", 3000, 500), file("given.fit", 3000, 400)}, now);

    RideListModel model;
    // Watches the model and fails the test if its signals, indexes or row counts contradict each
    // other during any change below. Declared after the model, so it is destroyed first.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&model, &RideListModel::historyChanged);
    model.setHistory(history);
    QCOMPARE(changed.count(), 1);
    model.setHistory(history); // the same history again changes nothing
    QCOMPARE(changed.count(), 1);

    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.attentionText(), QStringLiteral("2 rides need attention"));
    // Looks up roles by the names the view uses. A misspelt name would not fail here: key() then
    // returns 0, which is Qt::DisplayRole.
    const auto role = [&](int row, const QByteArray& name) {
        return model.data(model.index(row), model.roleNames().key(name));
    };
    QCOMPARE(role(0, "name").toString(), QStringLiteral("given.fit"));
    QCOMPARE(role(0, "state").toString(), QStringLiteral("givenUp"));
    QCOMPARE(role(0, "stateText").toString(), QStringLiteral("Given up"));
    QCOMPARE(role(0, "canRetry").toBool(), true);
    QCOMPARE(role(1, "name").toString(), QStringLiteral("gone.fit"));
    QCOMPARE(role(1, "fileGone").toBool(), true);
    QCOMPARE(role(1, "canRetry").toBool(), false);
    QVERIFY(!role(1, "nextTry").toString().isEmpty());
    QCOMPARE(role(2, "state").toString(), QStringLiteral("sent"));
    QCOMPARE(role(2, "canRetry").toBool(), false);

    QSignalSpy retry(&model, &RideListModel::retryRequested);
    model.tryAgain(key("sent.fit", 3000)); // a sent ride is never cleared
    model.tryAgain(key("gone.fit", 3000)); // nothing left to send
    QCOMPARE(retry.count(), 0);
    model.tryAgain(key("given.fit", 3000));
    // Sends one signal with the list of retryable keys, not one per ride; gone.fit is left out of
    // it.
    model.tryAgainAll();
    QCOMPARE(retry.count(), 2);
    QCOMPARE(retry[0][0].toStringList(), QStringList{key("given.fit", 3000)});
    QCOMPARE(retry[1][0].toStringList(), QStringList{key("given.fit", 3000)});

    // Going back to an empty history must remove the rows and reset the count, still under the
    // tester's watch.
    model.setHistory(RideHistory());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.attentionCount(), 0);
}

// Runs with a QCoreApplication, so no display is needed; the list model is tested without a view.
QTEST_GUILESS_MAIN(RideHistoryTest)
#include "tst_ridehistory.moc"
