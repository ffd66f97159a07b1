// "velotta-sync --retry" and "--status" while another copy runs: the real program, twice, against the
// real stand-in of the backend. The running copy makes the ride due, sends it, and the caller only
// reports; asked for its status, the running copy answers from the ledger it owns.

#include "core/instant.h"
#include "core/ledger.h"
#include "support/apprig/apprig.h"
#include "support/ridefolder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <signal.h>

using namespace velotta;
using namespace velotta::test;

namespace {

const QString givenUp = QStringLiteral("2024-07-02-17-10-00.fit");
constexpr qint64 givenUpSize = 33000;

Instant finishedRideTime() {
    return Instant::now() + -600.0;
}

} // namespace

class RetryEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void givenUpRideRetriedThroughTheRunningCopyIsSentOnce();
    void runningCopyThatDoesNotAnswerIsReported();

private:
    std::unique_ptr<AppProcess> app(QStringList arguments) { return m_rig.app(std::move(arguments)); }
    // Runs to the end: the exit status, standard output in out and errors in errors.
    int run(QStringList arguments, QString* out = nullptr, QString* errors = nullptr) {
        return m_rig.run(std::move(arguments), out, errors);
    }
    // Rides the stand-in received of this size.
    int received(qint64 size) { return m_rig.ridesBySize().value(size); }
    int receivedTotal() { return int(m_rig.rides().size()); }
    QString ledgerPath() const { return m_rig.ledgerPath(); }

    AppRig m_rig;
    std::unique_ptr<AppProcess> m_running;
    std::unique_ptr<RideFolder> m_rides;
};

void RetryEndToEnd::initTestCase() {
    VELOTTA_START_APP_RIG(m_rig);

    m_rides = std::make_unique<RideFolder>();
    m_rides->writeBytes(QStringLiteral("2024-07-01-06-00-00.fit"), RideFolder::fitBytes(32000, 'p'),
                        finishedRideTime());

    // Signed in by pairing, as a rider would; the first pass sends the one ride there is.
    QString pass;
    auto first = m_rig.signInByPairing({QStringLiteral("--headless"), QStringLiteral("--sign-in"),
                                        QStringLiteral("--folder"), m_rides->path()},
                                       &pass);
    QVERIFY(first);
    QCOMPARE(pass, QStringLiteral("Pass finished: sent 1 skipped 0 failed 0 waiting 0"));
    QCOMPARE(first->stop(SIGTERM), std::optional(0));
    QCOMPARE(receivedTotal(), 1);
}

void RetryEndToEnd::cleanupTestCase() {
    if (m_running) {
        ::kill(static_cast<pid_t>(m_running->pid()), SIGCONT);
        m_running->stop(SIGTERM);
    }
    QCOMPARE(m_rig.stop(), std::optional(0));
}

void RetryEndToEnd::givenUpRideRetriedThroughTheRunningCopyIsSentOnce() {
    // A ride that failed eight times: given up, no pass tries it by itself.
    m_rides->writeBytes(givenUp, RideFolder::fitBytes(givenUpSize, 'q'), finishedRideTime());
    auto loaded = Ledger::read(ledgerPath());
    QCOMPARE(loaded.state, Ledger::Loaded::State::loaded);
    const QString key = givenUp + u'|' + QString::number(givenUpSize);
    for (qint64 attempt = 0; attempt < Ledger::maxAttempts; ++attempt) {
        loaded.ledger.markFailed(key, QStringLiteral("The server answered 500"), Instant::now() + -60.0);
    }
    QCOMPARE(loaded.ledger.save(ledgerPath()), std::nullopt);

    m_running = app({QStringLiteral("--headless")});
    QVERIFY(m_running);
    const auto startPass = m_running->waitForLine(QStringLiteral("^Pass finished: .*$"));
    QVERIFY2(startPass, qPrintable(m_running->output() + m_running->errors()));
    QCOMPARE(startPass->captured(0), QStringLiteral("Pass finished: sent 0 skipped 0 failed 0 waiting 0"));
    QCOMPARE(received(givenUpSize), 0);

    QString out;
    QString errors;
    // A path is no ride's name: refused before the running copy is asked.
    QCOMPARE(run({QStringLiteral("--retry"), QStringLiteral("../Velotta/sent.json")}, &out, &errors), 1);
    QVERIFY2(errors.contains(QStringLiteral("--retry takes a ride's file name")), qPrintable(errors));
    // A name the running copy has no failed ride of.
    QCOMPARE(run({QStringLiteral("--retry"), QStringLiteral("2024-01-01-00-00-00.fit")}, &out, &errors), 1);
    QCOMPARE(out, QString());
    QCOMPARE(errors,
             QStringLiteral("velotta-sync: 2024-01-01-00-00-00.fit is not a failed or given-up ride\n"));

    // The given-up ride by name: the running copy makes it due and sends it.
    QCOMPARE(run({QStringLiteral("--retry"), givenUp}, &out, &errors), 0);
    QCOMPARE(out, QStringLiteral("1 ride is due again; the running Velotta Sync sends it now\n"));
    QCOMPARE(errors, QString());
    const auto rideLine =
        m_running->waitForLine(QStringLiteral("^%1 \\(.*$").arg(QRegularExpression::escape(givenUp)));
    QVERIFY2(rideLine, qPrintable(m_running->output() + m_running->errors()));
    QVERIFY2(rideLine->captured(0).endsWith(QStringLiteral("): sent")), qPrintable(rideLine->captured(0)));
    const auto retryPass = m_running->waitForLine(QStringLiteral("^Pass finished: .*$"));
    QVERIFY(retryPass);
    QCOMPARE(retryPass->captured(0), QStringLiteral("Pass finished: sent 1 skipped 0 failed 0 waiting 0"));
    QCOMPARE(received(givenUpSize), 1);

    // Sent now: there is nothing to try again, by name or at all.
    QCOMPARE(run({QStringLiteral("--retry"), givenUp}, &out, &errors), 1);
    QCOMPARE(errors, QStringLiteral("velotta-sync: %1 is not a failed or given-up ride\n").arg(givenUp));
    QCOMPARE(run({QStringLiteral("--retry"), QStringLiteral("all")}, &out, &errors), 1);
    QCOMPARE(errors, QStringLiteral("velotta-sync: no ride needs sending again\n"));

    // --status beside the running copy: that copy answers from the ledger it owns, exactly as the
    // program prints it once no copy runs.
    QString answered;
    QCOMPARE(run({QStringLiteral("--status")}, &answered, &errors), 0);
    QCOMPARE(errors, QString());
    QVERIFY2(answered.contains(givenUp), qPrintable(answered));
    QVERIFY2(answered.contains(QStringLiteral("Signed in")), qPrintable(answered));

    // Whatever runs next, the ride is not sent a second time.
    QVERIFY2(m_running->stop(SIGTERM) == std::optional(0),
             qPrintable(m_running->output() + m_running->errors()));
    m_running.reset();
    QCOMPARE(run({QStringLiteral("--status")}, &out, &errors), 0);
    QCOMPARE(answered, out);
    QCOMPARE(run({QStringLiteral("--once")}, &out), 0);
    QCOMPARE(out, QStringLiteral("sent 0 skipped 0 failed 0 waiting 0\n"));
    QCOMPARE(received(givenUpSize), 1);
    QCOMPARE(receivedTotal(), 2);
    const QJsonObject entries =
        QJsonDocument::fromJson(m_rig.ledgerBytes()).object()[QStringLiteral("entries")].toObject();
    QVERIFY(entries[key].toObject().contains(QStringLiteral("sent")));
}

void RetryEndToEnd::runningCopyThatDoesNotAnswerIsReported() {
    m_running = app({QStringLiteral("--headless")});
    QVERIFY(m_running);
    QVERIFY(m_running->waitForLine(QStringLiteral("^Pass finished: .*$")));

    // A copy that holds the guard but is stopped answers nothing: the caller gives up in bounded
    // time, says so, and ends with 4.
    QCOMPARE(::kill(static_cast<pid_t>(m_running->pid()), SIGSTOP), 0);
    QString out;
    QString errors;
    const int status = run({QStringLiteral("--retry"), QStringLiteral("all")}, &out, &errors);
    QCOMPARE(::kill(static_cast<pid_t>(m_running->pid()), SIGCONT), 0);
    QCOMPARE(status, 4);
    QCOMPARE(out, QString());
    QCOMPARE(errors,
             QStringLiteral("velotta-sync: Velotta Sync is already running but did not answer; nothing "
                            "was made due (stop it, then run --retry again)\n"));

    // Nor does --status get an answer from it; it says so and ends with 4 (it never reads the ledger
    // that copy owns).
    QCOMPARE(::kill(static_cast<pid_t>(m_running->pid()), SIGSTOP), 0);
    const int statusExit = run({QStringLiteral("--status")}, &out, &errors);
    QCOMPARE(::kill(static_cast<pid_t>(m_running->pid()), SIGCONT), 0);
    QCOMPARE(statusExit, 4);
    QCOMPARE(out, QString());
    QCOMPARE(errors, QStringLiteral("velotta-sync: Velotta Sync is already running but did not answer (stop "
                                    "it, then run --status again)\n"));

    // Woken, it takes the request the caller left behind in its stride and carries on.
    QCOMPARE(run({QStringLiteral("--retry"), QStringLiteral("all")}, &out, &errors), 1);
    QCOMPARE(errors, QStringLiteral("velotta-sync: no ride needs sending again\n"));
    QVERIFY2(m_running->stop(SIGTERM) == std::optional(0),
             qPrintable(m_running->output() + m_running->errors()));
    m_running.reset();
    QCOMPARE(receivedTotal(), 2);
}

QTEST_GUILESS_MAIN(RetryEndToEnd)
#include "tst_retry_e2e.moc"
