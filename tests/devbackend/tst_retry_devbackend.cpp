// "Try again" against the local stand-in: a ride given up after eight failures is sent by the next
// pass once the rider asks, exactly once, and nothing that was sent or skipped is sent again.
#include "app/ridehistory.h"
#include "backend/velottaapi.h"
#include "core/readyfiles.h"
#include "core/syncengine.h"
#include "standinsignin.h"
#include "support/awaiting.h"
#include "support/fakeclock.h"
#include "support/memorystore.h"
#include "support/ridefolder.h"
#include "support/standin/devbackendprocess.h"
#include "support/standin/httpclient.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace velotta;
using namespace std::chrono_literals;
using velotta::test::await;
using velotta::test::awaitTask;
using velotta::test::FakeClock;
using velotta::test::MemoryStore;
using velotta::test::RideFolder;

class TestRetryAgainstStandIn : public QObject {
    Q_OBJECT

    DevBackendProcess m_backend{{"--rider", "retry@velotta.test"}};
    std::unique_ptr<HttpClient> m_dev;
    std::optional<VelottaAPI> m_api;
    FakeClock m_clock{Instant::now()};

    QJsonArray rides() { return m_dev->get("/_dev/rides").array(); }

    // Counts attempts whatever their outcome, since the status is not looked at, and goes back to
    // the last time the log was cleared.
    int uploadRequests() {
        int count = 0;
        for (const auto& request : m_dev->get("/_dev/requests").array()) {
            count += request.toObject().value("path").toString().contains("fit-upload") ? 1 : 0;
        }
        return count;
    }

    RiderSession signIn(const QString& email) { return velotta::test::signInByCode(*m_api, *m_dev, email); }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(m_backend.start(&error), qPrintable(error));
        // The origin is read only after start() has succeeded; both clients are built from it.
        m_dev = std::make_unique<HttpClient>(m_backend.origin());
        m_api = VelottaAPI(QUrl(m_backend.origin()), DevBackendProcess::anonKey).withTimeout(10s);
    }

    void givenUpRideIsSentOnceAfterTryAgain() {
        auto store = std::make_shared<MemoryStore>(signIn(QStringLiteral("retry@velotta.test")));
        RideFolder folder;
        QTemporaryDir data;
        const QString ledgerPath = data.filePath("sent.json");
        const Instant old = m_clock.now() - 86400;
        folder.write("2024-05-01-18-03-12.fit", 3000, old);
        folder.write("sent.fit", 4000, old);
        folder.write("refused.fit", 5000, old);
        // A ledger key is the file name, a bar and the size in bytes, so this must match the 3000
        // written above.
        const QString givenUp = QStringLiteral("2024-05-01-18-03-12.fit|3000");

        // Eight failures recorded before this run: the engine never tries the ride again by itself.
        Ledger before;
        for (int i = 0; i < Ledger::maxAttempts; ++i) {
            before.markFailed(givenUp, "Velotta is busy", old + i);
        }
        before.markSent("sent.fit|4000", old);
        before.markSkipped("refused.fit|5000", "Not a ride file", old);
        // Saved before the engine is made, so that the engine starts from this history.
        QCOMPARE(before.save(ledgerPath), std::nullopt);

        SyncEngine engine(std::make_shared<VelottaAPI>(*m_api), store, ledgerPath, m_clock.clock());
        m_dev->postJson("/_dev/requests/clear", {});
        const int ridesBefore = int(rides().size());
        QCOMPARE(await(engine.run(folder.path())), PassResult());
        QCOMPARE(uploadRequests(), 0);

        // Worked out afresh at each call from the engine's current ledger and the folder, so the
        // later checks see what retry and the passes changed.
        const auto history = [&] {
            return RideHistory::compute(await(engine.ledger()), ReadyFiles::list(folder.path()),
                                        m_clock.now());
        };
        QCOMPARE(history().retryableKeys(), QStringList{givenUp});
        QCOMPARE(history().rides().first().state, RideHistory::State::givenUp);

        // Sent and skipped entries are not cleared, whatever the caller asks; unknown keys count nothing.
        QCOMPARE(await(engine.retry({givenUp, "sent.fit|4000", "refused.fit|5000", "unknown.fit|1"})), 1);
        // Read back from the file rather than from the engine, which shows that the cleared entry
        // reached the disk.
        QCOMPARE(Ledger::load(ledgerPath).status(givenUp), std::nullopt); // saved at once
        QVERIFY(Ledger::load(ledgerPath).status("sent.fit|4000").has_value());

        PassResult expected;
        expected.sent = 1;
        QCOMPARE(await(engine.run(folder.path())), expected);
        QCOMPARE(int(rides().size()), ridesBefore + 1);
        QCOMPARE(uploadRequests(), 1);
        QCOMPARE(history().attentionCount(), 0);

        // Nothing more: the ride is sent now, and asking again clears nothing.
        QCOMPARE(await(engine.run(folder.path())), PassResult());
        // The key is now marked as sent, so it is no longer one that retry clears.
        QCOMPARE(await(engine.retry({givenUp})), 0);
        QCOMPARE(await(engine.run(folder.path())), PassResult());
        QCOMPARE(int(rides().size()), ridesBefore + 1);
        QCOMPARE(uploadRequests(), 1);
    }

    void failingRideIsDueAtOnce() {
        auto store = std::make_shared<MemoryStore>(signIn(QStringLiteral("rider@velotta.test")));
        RideFolder folder;
        QTemporaryDir data;
        SyncEngine engine(std::make_shared<VelottaAPI>(*m_api), store, data.filePath("sent.json"),
                          m_clock.clock());
        folder.write("late.fit", 6000, m_clock.now() - 600);

        // One fault only: the first pass uses it up, and the upload after the retry meets a
        // working endpoint.
        m_dev->postJson("/_dev/faults", {{"fail_next", 1}, {"fail_status", 500}, {"endpoint", "fit-upload"}});
        PassResult failed;
        failed.failed = 1;
        QCOMPARE(await(engine.run(folder.path())), failed);
        QCOMPARE(await(engine.run(folder.path())), PassResult()); // waiting for its retry time

        // Try again skips the wait.
        QCOMPARE(await(engine.retry({"late.fit|6000"})), 1);
        PassResult sent;
        sent.sent = 1;
        // The clock still stands where it did at the failure, so it is the retry that made the
        // ride due.
        QCOMPARE(await(engine.run(folder.path())), sent);
    }
};

QTEST_GUILESS_MAIN(TestRetryAgainstStandIn)
#include "tst_retry_devbackend.moc"
