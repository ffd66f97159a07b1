#include "core/syncengine.h"
#include "support/awaiting.h"
#include "support/fakebackend.h"
#include "support/fakeclock.h"
#include "support/memorystore.h"
#include "support/ridefolder.h"

#include <QFile>
#include <QMutex>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorofuture.h>

using namespace velotta;
using velotta::test::await;
using velotta::test::FakeClock;
using velotta::test::MemoryStore;
using velotta::test::RideFolder;

namespace {

using velotta::test::FakeBackend;
using Renewal = FakeBackend::Renewal;

RiderSession session(const QString& token, Instant expires) {
    return RiderSession{token, "refresh-" + token, expires, QStringLiteral("rider@velotta.test")};
}

struct Progress {
    QMutex mutex;
    QList<QPair<int, int>> calls;
    SyncEngine::Progress callback() {
        return [this](int done, int total) {
            QMutexLocker lock(&mutex);
            calls.append({done, total});
        };
    }
};

} // namespace

class TestSyncEngine : public QObject {
    Q_OBJECT

    FakeClock clock;
    Instant settled() const { return clock.now() - 3600; }

    struct Rig {
        RideFolder folder;
        QTemporaryDir appData;
        FakeBackend backend;
        std::shared_ptr<MemoryStore> store;
        std::unique_ptr<SyncEngine> engine;
        QString ledgerPath() const { return appData.filePath("Velotta/sent.json"); }
    };

    std::unique_ptr<Rig> rig(std::optional<RiderSession> stored) {
        auto r = std::make_unique<Rig>();
        r->store = std::make_shared<MemoryStore>(std::move(stored));
        r->engine = std::make_unique<SyncEngine>(std::make_shared<FakeBackend>(r->backend), r->store,
                                                 r->ledgerPath(), clock.clock());
        return r;
    }
    RiderSession fresh(const QString& token = "t1") const { return session(token, clock.now() + 3600); }

private slots:
    void nothingToDoTouchesNothing() {
        auto r = rig(fresh());
        QCOMPARE(await(r->engine->run(r->folder.path())), PassResult());
        QCOMPARE(r->store->loads(), 0);

        PassResult unreadable;
        unreadable.folderUnreadable = true;
        QCOMPARE(await(r->engine->run(r->folder.filePath("missing"))), unreadable);
        QVERIFY(!QFile::exists(r->ledgerPath()));
        QCOMPARE(await(r->engine->pending(r->folder.filePath("missing"))), std::optional<int>());
    }

    void withoutSessionEverythingWaits() {
        auto r = rig(std::nullopt);
        for (const char* name : {"a.fit", "b.fit", "c.fit"}) {
            r->folder.write(name, 3000, settled());
        }
        Progress progress;
        PassResult expected;
        expected.needsSignIn = true;
        expected.waiting = 3;
        QCOMPARE(await(r->engine->run(r->folder.path(), progress.callback())), expected);
        QVERIFY(progress.calls.isEmpty());
        QVERIFY(r->backend.uploads().isEmpty());
        QCOMPARE(await(r->engine->pending(r->folder.path())), std::optional<int>(3));
    }

    void sendsEachDueRideOnceAndSavesAfterEveryFile() {
        auto r = rig(fresh());
        r->folder.write("new.fit", 4000, settled() + 10);
        r->folder.write("old.fit", 3000, settled());
        r->folder.write("fresh.fit", 3000, clock.now() - 10);

        // While the second upload is held, the ledger on disk must already hold the first ride.
        QPromise<void> gate;
        gate.start();
        r->backend.state->gate = gate.future();
        std::optional<Ledger> duringSecond;
        const QString ledgerPath = r->ledgerPath();
        r->backend.state->onUpload = [&, ledgerPath](int index) {
            if (index == 1) {
                duringSecond = Ledger::load(ledgerPath);
            }
        };
        Progress progress;
        auto pass = r->engine->run(r->folder.path(), progress.callback());
        QTRY_COMPARE(r->backend.uploads().size(), 1);
        QCOMPARE(r->backend.uploads().size(), 1); // nothing else moves while the network is busy
        r->backend.state->gate = std::nullopt;
        gate.finish();

        PassResult expected;
        expected.sent = 2;
        QCOMPARE(await(pass), expected);
        QCOMPARE(progress.calls, (QList<QPair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
        QVERIFY(duringSecond);
        QCOMPARE(duringSecond->status("old.fit|3000").has_value(), true);
        QVERIFY(!duringSecond->status("new.fit|4000"));

        const auto uploads = r->backend.uploads();
        QCOMPARE(uploads[0].bytes, 3000);
        QCOMPARE(uploads[1].bytes, 4000);
        QCOMPARE(uploads[0].token, QStringLiteral("t1"));
        QCOMPARE(uploads[0].name, QStringLiteral("Zwift ride"));

        const Ledger onDisk = Ledger::load(r->ledgerPath());
        QCOMPARE(onDisk.sentCount(), 2);
        QCOMPARE(await(r->engine->ledger()), onDisk);

        // A second pass right away finds nothing to do; the settling file comes later.
        QCOMPARE(await(r->engine->run(r->folder.path())), PassResult());
        clock.advance(60);
        expected.sent = 1;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
    }

    void otherOperationsRunWhileAnUploadWaits() {
        auto r = rig(fresh());
        r->folder.write("a.fit", 3000, settled());
        QPromise<void> gate;
        gate.start();
        r->backend.state->gate = gate.future();
        auto pass = r->engine->run(r->folder.path());
        QTRY_COMPARE(r->backend.uploads().size(), 1);
        QCOMPARE(await(r->engine->pending(r->folder.path())), std::optional<int>(1));
        QCOMPARE(await(r->engine->ledger()), Ledger());
        gate.finish();
        QCOMPARE(await(pass).sent, 1);
        QCOMPARE(await(r->engine->pending(r->folder.path())), std::optional<int>(0));
    }

    void recordsEveryKindOfOutcome() {
        auto r = rig(fresh());
        r->folder.write("1-refused.fit", 3000, settled());
        r->folder.write("2-later.fit", 3000, settled() + 1);
        r->folder.write("3-offline.fit", 3000, settled() + 2);
        r->folder.write("4-huge.fit", SyncEngine::maxBytes + 1, settled() + 3);
        r->folder.write("5-limit.fit", SyncEngine::maxBytes, settled() + 4);
        r->folder.write("6-vanishes.fit", 3000, settled() + 5);
        r->backend.state->uploadAnswers = {UploadOutcome::rejected("Not a FIT file"),
                                           UploadOutcome::retryLater("Velotta's server answered 503"),
                                           UploadOutcome::retryLater("No connection")};
        const QString vanishing = r->folder.filePath("6-vanishes.fit");
        r->backend.state->onUpload = [vanishing](int index) {
            if (index == 3) {
                QFile::remove(vanishing); // listed, then gone before it is read
            }
        };

        PassResult expected;
        expected.sent = 1;
        expected.skipped = 2;
        expected.failed = 3;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);

        const Ledger ledger = await(r->engine->ledger());
        const Instant at = clock.now();
        QCOMPARE(ledger.status("1-refused.fit|3000"), Ledger::Status(Ledger::Skipped{"Not a FIT file", at}));
        QCOMPARE(ledger.status("2-later.fit|3000"),
                 Ledger::Status(Ledger::Failed{1, at, "Velotta's server answered 503"}));
        QCOMPARE(ledger.status("3-offline.fit|3000"), Ledger::Status(Ledger::Failed{1, at, "No connection"}));
        QCOMPARE(ledger.status(QStringLiteral("4-huge.fit|%1").arg(SyncEngine::maxBytes + 1)),
                 Ledger::Status(Ledger::Skipped{"Too big for a ride", at}));
        QCOMPARE(ledger.status(QStringLiteral("5-limit.fit|%1").arg(SyncEngine::maxBytes)),
                 Ledger::Status(Ledger::Sent{at}));
        QCOMPARE(ledger.status("6-vanishes.fit|3000"),
                 Ledger::Status(Ledger::Failed{1, at, "Couldn't read the file"}));
        QCOMPARE(r->backend.uploads().size(), 4); // the huge file never went out
        QCOMPARE(Ledger::load(r->ledgerPath()), ledger);
    }

    void offlineAttemptsGrowUntilTheyStop() {
        auto r = rig(session("t1", clock.now() + 1e6));
        r->folder.write("a.fit", 3000, settled());
        for (int attempt = 1; attempt <= 10; ++attempt) {
            r->backend.state->uploadAnswers = {UploadOutcome::retryLater("No connection")};
            const PassResult result = await(r->engine->run(r->folder.path()));
            QCOMPARE(result.failed, attempt <= 8 ? 1 : 0);
            const auto status = await(r->engine->ledger()).status("a.fit|3000");
            QCOMPARE(std::get<Ledger::Failed>(*status).attempts, std::min(attempt, 8));
            clock.advance(3600);
        }
        QCOMPARE(r->backend.uploads().size(), 8);
    }

    void renewsOnlyInsideTheMargin_data() {
        QTest::addColumn<double>("expiresIn");
        QTest::addColumn<int>("renewals");
        QTest::newRow("59 s left") << 59.0 << 1;
        QTest::newRow("already expired") << -10.0 << 1;
        QTest::newRow("60 s left") << 60.0 << 0;
    }
    void renewsOnlyInsideTheMargin() {
        QFETCH(double, expiresIn);
        QFETCH(int, renewals);
        auto r = rig(session("old", clock.now() + expiresIn));
        r->folder.write("a.fit", 3000, settled());
        const RiderSession renewed = session("new", clock.now() + 3600);
        r->backend.state->refreshAnswers = {Renewal(std::optional(renewed))};
        QCOMPARE(await(r->engine->run(r->folder.path())).sent, 1);
        QCOMPARE(r->backend.refreshCount(), renewals);
        QCOMPARE(r->backend.uploads()[0].token, renewals ? QStringLiteral("new") : QStringLiteral("old"));
        QCOMPARE(r->store->stored()->accessToken, renewals ? QStringLiteral("new") : QStringLiteral("old"));
    }

    void refusedRenewalMidPassSignsOut() {
        auto r = rig(session("t1", clock.now() + 100));
        for (const char* name : {"a.fit", "b.fit", "c.fit"}) {
            r->folder.write(name, 3000, settled());
        }
        FakeClock c = clock;
        r->backend.state->onUpload = [c](int) mutable { c.advance(50); }; // the session runs out during a
        r->backend.state->refreshAnswers = {Renewal(std::optional<RiderSession>())};
        Progress progress;
        PassResult expected;
        expected.sent = 1;
        expected.needsSignIn = true;
        expected.waiting = 2;
        QCOMPARE(await(r->engine->run(r->folder.path(), progress.callback())), expected);
        QVERIFY(!r->store->stored());
        QCOMPARE(progress.calls, (QList<QPair<int, int>>{{0, 3}, {1, 3}})); // no final report
        QCOMPARE(await(r->engine->ledger()).entries().size(), 1);
    }

    void failedRenewalKeepsTheOldSession() {
        auto r = rig(session("old", clock.now() + 30));
        r->folder.write("a.fit", 3000, settled());
        // no refresh answer scripted: the fake reports a network failure
        QCOMPARE(await(r->engine->run(r->folder.path())).sent, 1);
        QCOMPARE(r->backend.uploads()[0].token, QStringLiteral("old"));
        QCOMPARE(r->store->stored()->accessToken, QStringLiteral("old"));
        QCOMPARE(r->store->saves(), 0);
    }

    void unauthorizedEarnsOneRenewal() {
        auto r = rig(fresh("old"));
        r->folder.write("a.fit", 3000, settled());
        r->folder.write("b.fit", 3000, settled() + 1);
        r->backend.state->uploadAnswers = {UploadOutcome::unauthorized()};
        r->backend.state->refreshAnswers = {Renewal(std::optional(fresh("new")))};
        PassResult expected;
        expected.sent = 2;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
        const auto uploads = r->backend.uploads();
        QCOMPARE(uploads.size(), 3);
        QCOMPARE(uploads[0].token, QStringLiteral("old"));
        QCOMPARE(uploads[1].token, QStringLiteral("new"));
        QCOMPARE(uploads[2].token, QStringLiteral("new"));
        QCOMPARE(r->store->stored(), std::optional(fresh("new")));
    }

    void unauthorizedTwiceEndsThePass_data() {
        QTest::addColumn<bool>("renewalRefused");
        QTest::newRow("renewed, refused again") << false;
        QTest::newRow("renewal refused") << true;
    }
    void unauthorizedTwiceEndsThePass() {
        QFETCH(bool, renewalRefused);
        auto r = rig(fresh("old"));
        r->folder.write("a.fit", 3000, settled());
        r->folder.write("b.fit", 3000, settled() + 1);
        r->backend.state->uploadAnswers = {UploadOutcome::saved({}), UploadOutcome::unauthorized(),
                                           UploadOutcome::unauthorized()};
        r->backend.state->refreshAnswers = {renewalRefused ? Renewal(std::optional<RiderSession>())
                                                           : Renewal(std::optional(fresh("new")))};
        PassResult expected;
        expected.sent = 1;
        expected.needsSignIn = true;
        expected.waiting = 1;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
        QVERIFY(!await(r->engine->ledger()).status("b.fit|3000"));
        QCOMPARE(r->backend.uploads().size(), renewalRefused ? 2 : 3);
        QCOMPARE(r->store->stored().has_value(), !renewalRefused);
    }

    void stopEndsThePassAfterTheFileInHand() {
        auto r = rig(fresh());
        for (const char* name : {"a.fit", "b.fit", "c.fit"}) {
            r->folder.write(name, 3000, settled());
        }
        QPromise<void> gate;
        gate.start();
        r->backend.state->gate = gate.future();
        auto pass = r->engine->run(r->folder.path());
        QTRY_COMPARE(r->backend.uploads().size(), 1);
        auto stopped = r->engine->stop();
        gate.finish();
        await(stopped);
        PassResult expected;
        expected.sent = 1;
        expected.waiting = 2;
        QCOMPARE(await(pass), expected);
        QCOMPARE(Ledger::load(r->ledgerPath()).sentCount(), 1);
    }

    void loadsTheLedgerItWasGiven() {
        QTemporaryDir dir;
        Ledger existing;
        existing.markSent("a.fit|3000", clock.now());
        QVERIFY(!existing.save(dir.filePath("sent.json")));
        RideFolder folder;
        folder.write("a.fit", 3000, settled());
        SyncEngine engine(std::make_shared<FakeBackend>(), std::make_shared<MemoryStore>(fresh()),
                          dir.filePath("sent.json"), clock.clock());
        QCOMPARE(await(engine.pending(folder.path())), std::optional<int>(0));
        QCOMPARE(await(engine.ledger()), existing);
    }
};

QTEST_GUILESS_MAIN(TestSyncEngine)
#include "tst_syncengine.moc"
