// The backend client and the sync engine end to end against the local stand-in: sign-in, renewal,
// uploads, a refused token renewed mid-pass, and a temporary server fault retried later.
#include "backend/velottaapi.h"
#include "core/sessioncache.h"
#include "core/syncengine.h"
#include "standinsignin.h"
#include "support/awaiting.h"
#include "support/fakeclock.h"
#include "support/memorystore.h"
#include "support/ridefolder.h"
#include "support/standin/devbackendprocess.h"
#include "support/standin/httpclient.h"

#include <QJsonArray>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace velotta;
using namespace std::chrono_literals;
using velotta::test::await;
using velotta::test::awaitTask;
using velotta::test::FakeClock;
using velotta::test::MemoryStore;
using velotta::test::RideFolder;

class TestClientAgainstStandIn : public QObject {
    Q_OBJECT

    DevBackendProcess m_backend{{"--rider", "second@velotta.test"}};
    std::unique_ptr<HttpClient> m_dev;
    std::optional<VelottaAPI> m_api;
    FakeClock m_clock{Instant::now()};

    QJsonArray rides() { return m_dev->get("/_dev/rides").array(); }

    RiderSession signIn(const QString& email) { return velotta::test::signInByCode(*m_api, *m_dev, email); }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(m_backend.start(&error), qPrintable(error));
        m_dev = std::make_unique<HttpClient>(m_backend.origin());
        m_api = VelottaAPI(QUrl(m_backend.origin()), DevBackendProcess::anonKey).withTimeout(10s);
    }

    void cleanup() { m_dev->postJson("/_dev/faults/clear", {}); }

    void signsInAndRenews() {
        const RiderSession session = signIn(QStringLiteral("rider@velotta.test"));
        QCOMPARE(session.email, std::optional<QString>("rider@velotta.test"));
        QVERIFY(session.expiresAt > Instant::now() + 3500);

        const auto renewed = awaitTask(m_api->refresh(session));
        QVERIFY(renewed.ok() && renewed.value());
        QVERIFY(renewed.value()->refreshToken != session.refreshToken); // rotated
        QCOMPARE(renewed.value()->email, session.email);

        // The rider's sessions revoked: renewal is refused, so the engine would ask to sign in again.
        m_dev->postForm("/_dev/riders/rider@velotta.test/revoke", {});
        const auto refused = awaitTask(m_api->refresh(*renewed.value()));
        QVERIFY(refused.ok());
        QVERIFY(!refused.value());
    }

    void passesUploadRenewAndRetry() {
        const int before = int(rides().size());
        auto store = std::make_shared<MemoryStore>(signIn(QStringLiteral("second@velotta.test")));
        RideFolder folder;
        QTemporaryDir data;
        SyncEngine engine(std::make_shared<VelottaAPI>(*m_api), store, data.filePath("sent.json"),
                          m_clock.clock());
        const Instant old = m_clock.now() - 600;
        folder.write("a.fit", 3000, old);
        folder.write("b.fit", 4000, old + 1);

        PassResult expected;
        expected.sent = 2;
        QCOMPARE(await(engine.run(folder.path())), expected);
        QCOMPARE(int(rides().size()), before + 2);
        QCOMPARE(rides().last().toObject().value("name").toString(), QStringLiteral("Zwift ride"));

        // The access token refused once: renewed in the pass, the ride still goes, the new session is kept.
        m_dev->postJson("/_dev/faults", {{"unauthorized_uploads", 1}});
        const QString oldToken = store->stored()->accessToken;
        folder.write("c.fit", 5000, old + 2);
        expected.sent = 1;
        QCOMPARE(await(engine.run(folder.path())), expected);
        QVERIFY(store->stored()->accessToken != oldToken);
        QCOMPARE(int(rides().size()), before + 3);

        // An overloaded server: the pass stops, the ride waits and is not charged an attempt.
        m_dev->postJson("/_dev/faults", {{"fail_next", 1}, {"fail_status", 503}, {"endpoint", "fit-upload"}});
        folder.write("d.fit", 6000, old + 3);
        PassResult offline;
        offline.waiting = 1;
        offline.offline = true;
        QCOMPARE(await(engine.run(folder.path())), offline);
        QVERIFY(!await(engine.ledger()).status("d.fit|6000"));

        // A fault about the ride itself: recorded, then sent by the first pass after the retry wait.
        m_dev->postJson("/_dev/faults", {{"fail_next", 1}, {"fail_status", 500}, {"endpoint", "fit-upload"}});
        expected.sent = 0;
        expected.failed = 1;
        QCOMPARE(await(engine.run(folder.path())), expected);
        const auto status = await(engine.ledger()).status("d.fit|6000");
        QVERIFY(std::holds_alternative<Ledger::Failed>(*status));
        QCOMPARE(await(engine.run(folder.path())), PassResult()); // not due yet
        m_clock.advance(Ledger::wait(1));
        expected.sent = 1;
        expected.failed = 0;
        QCOMPARE(await(engine.run(folder.path())), expected);

        // The same bytes again under another name are stored once by the backend.
        folder.writeBytes("copy-of-a.fit", RideFolder::fitBytes(3000), old + 4);
        QCOMPARE(await(engine.run(folder.path())).sent, 1);
        QCOMPARE(int(rides().size()), before + 4);
    }

    // The keyring loses the write of a renewed session: the stand-in refuses the spent refresh token
    // after its grace, so only the session held in memory keeps the rider signed in.
    void renewedSessionOutlivesAKeyringThatLostIt() {
        const auto signedIn = awaitTask(
            m_api->signIn(QStringLiteral("review@velotta.test"), QStringLiteral("review-pass-123")));
        QVERIFY(signedIn.ok());
        RiderSession stored = signedIn.value();
        stored.lifetime.reset();
        stored.localExpiresAt.reset();
        stored.expiresAt = m_clock.now() + 30; // due for renewal at once
        auto keyring = std::make_shared<MemoryStore>(stored);
        keyring->setRefusesWrites(true);
        RideFolder folder;
        QTemporaryDir data;
        SyncEngine engine(std::make_shared<VelottaAPI>(*m_api), std::make_shared<SessionCache>(keyring),
                          data.filePath("sent.json"), m_clock.clock(), m_clock.steady());
        const Instant old = m_clock.now() - 600;
        folder.write("a.fit", 3100, old);
        QCOMPARE(await(engine.run(folder.path())).sent, 1);
        QCOMPARE(keyring->stored(), std::optional(stored)); // the renewal did not reach the keyring

        // An hour later the renewed session is due itself; the spent token would be refused now.
        m_dev->postJson("/_dev/clock", {{"advance", 3600}});
        m_clock.advance(3600);
        folder.write("b.fit", 3200, old + 1);
        PassResult expected;
        expected.sent = 1;
        QCOMPARE(await(engine.run(folder.path())), expected);

        keyring->setRefusesWrites(false);
        folder.write("c.fit", 3300, old + 2);
        QCOMPARE(await(engine.run(folder.path())), expected);
        QVERIFY(keyring->stored()->refreshToken != stored.refreshToken);
        const auto renewed = awaitTask(m_api->refresh(*keyring->stored()));
        QVERIFY(renewed.ok() && renewed.value()); // what the keyring holds still works
    }

    void signOutEndsTheSessionAtTheBackend_data() {
        QTest::addColumn<bool>("accessExpired");
        QTest::newRow("access token valid") << false;
        QTest::newRow("access token expired") << true;
    }
    void signOutEndsTheSessionAtTheBackend() {
        QFETCH(bool, accessExpired);
        const auto signedIn = awaitTask(
            m_api->signIn(QStringLiteral("review@velotta.test"), QStringLiteral("review-pass-123")));
        QVERIFY(signedIn.ok());
        const auto other = awaitTask(
            m_api->signIn(QStringLiteral("review@velotta.test"), QStringLiteral("review-pass-123")));
        if (accessExpired) {
            m_dev->postJson("/_dev/clock", {{"advance", 3601}});
        }
        QVERIFY(awaitTask(m_api->logout(signedIn.value())));
        const auto refused = awaitTask(m_api->refresh(signedIn.value()));
        QVERIFY(refused.ok());
        QVERIFY(!refused.value());
        // Only this computer's session ended.
        const auto kept = awaitTask(m_api->refresh(other.value()));
        QVERIFY(kept.ok() && kept.value());
    }

    void signOutToNothingListeningEndsPromptly() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const VelottaAPI api(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort())),
                             DevBackendProcess::anonKey);
        closed.close();
        QVERIFY(!awaitTask(api.logout(RiderSession{"a", "r", Instant::now() + 3600, {}})));
    }

    void pairsThroughThePhone() {
        const auto pairing = awaitTask(m_api->startPairing());
        QVERIFY(pairing.ok());
        QVERIFY(pairing.value().link.startsWith(m_backend.origin()));
        QCOMPARE(awaitTask(m_api->poll(pairing.value())).value().kind(), VelottaAPI::PairPoll::Kind::waiting);
        QUrlQuery approve;
        approve.addQueryItem("email", "rider@velotta.test");
        QCOMPARE(m_dev->postForm("/_dev/pairings/" + pairing.value().code + "/approve", approve).status, 200);
        const auto polled = awaitTask(m_api->poll(pairing.value()));
        QCOMPARE(polled.value().kind(), VelottaAPI::PairPoll::Kind::signedIn);
        QCOMPARE(polled.value().session()->email, std::optional<QString>("rider@velotta.test"));
    }
};

QTEST_GUILESS_MAIN(TestClientAgainstStandIn)
#include "tst_client_devbackend.moc"
