/*
 * Runs sync passes end to end against a scripted backend, a session store in memory, a clock moved
 * by hand and real files on disk. A test typically writes rides whose modification times make them
 * due, awaits a pass, compares the whole PassResult and then checks the uploads, the ledger and
 * the files beside it. Scripted upload answers are used up in order, and an upload with none left
 * is saved. Hooks on the fake upload, keyed by its index, change files, clock or disk in the
 * middle of a pass. A restart is played by destroying the engine and building another on the same
 * ledger path.
 */
#include "core/ledgerjournal.h"
#include "core/sessioncache.h"
#include "core/syncengine.h"
#include "support/awaiting.h"
#include "support/fakebackend.h"
#include "support/fakeclock.h"
#include "support/filesizelimit.h"
#include "support/memorystore.h"
#include "support/ridefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPromise>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velotta;
using velotta::test::await;
using velotta::test::FakeClock;
using velotta::test::FileSizeLimit;
using velotta::test::MemoryStore;
using velotta::test::RideFolder;

namespace {

using velotta::test::FakeBackend;
using Renewal = FakeBackend::Renewal;

// The refresh token is derived from the access token, so "new" carries "refresh-new" and a test
// can tell which refresh token a renewal spent.
RiderSession session(const QString& token, Instant expires) {
    return RiderSession{token, "refresh-" + token, expires, QStringLiteral("rider@velotta.test")};
}

// Collects the reports of a pass as (done, total) pairs. The mutex lets the engine report from
// another thread; the tests read calls without it, but only once the pass has been awaited. The
// callback captures this, so the object has to outlive the pass.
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

// What a restart would find: the ledger file with its journal replayed onto it.
Ledger recorded(const QString& ledgerPath) {
    // The file comes first and the journal goes on top, since the journal holds what was recorded
    // after the file was last written. It reads the disk alone and asks no running engine.
    Ledger ledger = Ledger::load(ledgerPath);
    LedgerJournal::replay(ledgerPath, ledger, Instant::now());
    return ledger;
}

// On leaving a test, opens the FIFO at path for writing and closes it again: an engine stuck in a
// blocking open of it returns, so a test that finds the engine hanging fails instead of hanging too.
struct FifoRelease {
    QByteArray path;
    ~FifoRelease() {
        // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody is reading, so
        // this cannot hang itself. If a reader is stuck in open, the call succeeds and frees it,
        // and the close then gives it end of file. An empty path, used where no FIFO is involved,
        // just fails to open.
        const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

} // namespace

// QtTest runs the private slots in order on one object, so the clock is shared: time a test
// advances stays advanced for those after it. Times are therefore counted from clock.now() and not
// from a fixed start.
class TestSyncEngine : public QObject {
    Q_OBJECT

    FakeClock clock;
    // An hour old on the fake clock, which is long enough for a ride to count as finished. A file
    // changed ten seconds ago is still left alone.
    Instant settled() const { return clock.now() - 3600; }

    // Members are destroyed in reverse order, so the engine goes first, while the folders, the
    // backend and the store it works with still exist. Keep it last.
    struct Rig {
        RideFolder folder;
        QTemporaryDir appData;
        FakeBackend backend;
        std::shared_ptr<MemoryStore> store;
        std::unique_ptr<SyncEngine> engine;
        // The rig does not create the Velotta folder, so on a first run the code under test has
        // to.
        QString ledgerPath() const { return appData.filePath("Velotta/sent.json"); }
    };

    // The rig lives on the heap, so pointers a hook takes to its parts stay good after it is
    // returned.
    std::unique_ptr<Rig> rig(std::optional<RiderSession> stored) {
        auto r = std::make_unique<Rig>();
        r->store = std::make_shared<MemoryStore>(std::move(stored));
        // The engine gets a copy of the backend, but both copies share one state: answers scripted
        // on r->backend reach the engine, and its uploads can be read back there. No steady clock
        // is passed, so tests about a token's lifetime build their engine themselves.
        r->engine = std::make_unique<SyncEngine>(std::make_shared<FakeBackend>(r->backend), r->store,
                                                 r->ledgerPath(), clock.clock());
        return r;
    }
    // An hour left is far outside the renewal margin of 60 seconds, so a pass with this session
    // renews only when the server refuses the token.
    RiderSession fresh(const QString& token = "t1") const { return session(token, clock.now() + 3600); }

private slots:
    void nothingToDoTouchesNothing() {
        auto r = rig(fresh());
        QCOMPARE(await(r->engine->run(r->folder.path())), PassResult());
        // With no ride due the pass ends before it asks for the session, so an idle pass does not
        // touch the store.
        QCOMPARE(r->store->loads(), 0);

        PassResult unreadable;
        unreadable.folderUnreadable = true;
        QCOMPARE(await(r->engine->run(r->folder.filePath("missing"))), unreadable);
        QVERIFY(!QFile::exists(r->ledgerPath()));
        // No value means the folder could not be read, which is not the same as a count of 0.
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
        // Without a session not even the opening report of 0 out of 3 is made.
        QVERIFY(progress.calls.isEmpty());
        QVERIFY(r->backend.uploads().isEmpty());
        // Counting pending rides needs no session, so the number can be shown while signed out.
        QCOMPARE(await(r->engine->pending(r->folder.path())), std::optional<int>(3));
    }

    void sendsEachDueRideOnceAndSavesAfterEveryFile() {
        auto r = rig(fresh());
        // Written first but modified ten seconds after old.fit, so uploads of 3000 and then 4000
        // bytes show that rides go by modification time and not by order of creation or name.
        r->folder.write("new.fit", 4000, settled() + 10);
        r->folder.write("old.fit", 3000, settled());
        // Too recent to be due. It is counted neither in the progress total, which is 2, nor as
        // waiting.
        r->folder.write("fresh.fit", 3000, clock.now() - 10);

        // While the second upload is held, what a restart would read (the ledger file with its
        // journal) must already hold the first ride; the ledger file itself is written once a pass.
        QPromise<void> gate;
        // The gate holds the first upload open until the test has looked around. The snapshot is
        // taken by the hook as the second upload, index 1, begins, when the first ride must
        // already be on record.
        gate.start();
        r->backend.state->gate = gate.future();
        std::optional<Ledger> duringSecond;
        // Starts as true so that the check after the pass also fails if the hook did not run.
        bool fileWrittenDuringPass = true;
        const QString ledgerPath = r->ledgerPath();
        r->backend.state->onUpload = [&, ledgerPath](int index) {
            if (index == 1) {
                duringSecond = Ledger::load(ledgerPath);
                fileWrittenDuringPass = QFile::exists(ledgerPath);
                LedgerJournal::replay(ledgerPath, *duringSecond, Instant::now());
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
        // One report before the first ride and one after each ride: 0, 1 and 2 out of 2.
        QCOMPARE(progress.calls, (QList<QPair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
        QVERIFY(duringSecond);
        // A ledger key is the file name and the size in bytes, joined by a bar.
        QCOMPARE(duringSecond->status("old.fit|3000").has_value(), true);
        QVERIFY(!duringSecond->status("new.fit|4000"));

        const auto uploads = r->backend.uploads();
        QCOMPARE(uploads[0].bytes, 3000);
        QCOMPARE(uploads[1].bytes, 4000);
        QCOMPARE(uploads[0].token, QStringLiteral("t1"));
        QCOMPARE(uploads[0].name, QStringLiteral("Zwift ride"));

        QVERIFY(!fileWrittenDuringPass);
        QVERIFY(!QFile::exists(LedgerJournal::pathFor(r->ledgerPath()))); // folded at the end
        const Ledger onDisk = Ledger::load(r->ledgerPath());
        QCOMPARE(onDisk.sentCount(), 2);
        // The ledger held in memory and the one on disk must agree, or a restart would decide
        // differently from the running engine.
        QCOMPARE(await(r->engine->ledger()), onDisk);

        // A second pass right away finds nothing to do; the settling file comes later.
        QCOMPARE(await(r->engine->run(r->folder.path())), PassResult());
        // Makes fresh.fit 70 seconds old, which is settled enough to go.
        clock.advance(60);
        expected.sent = 1;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
    }

    // Each ride is read into the memory of the one before; every upload must still carry its own
    // file whole, also when the backend holds on to an earlier ride's bytes.
    void eachUploadCarriesItsOwnFile_data() {
        QTest::addColumn<bool>("holdBytes");
        QTest::newRow("bytes let go") << false;
        QTest::newRow("bytes held") << true;
    }
    void eachUploadCarriesItsOwnFile() {
        QFETCH(bool, holdBytes);
        auto r = rig(fresh());
        r->backend.state->holdBytes = holdBytes;
        // The sizes fall, rise and then pass the first one: 300000, 4000, 200001, 400000. Bytes
        // left over from a longer ride, or lost when the memory has to grow, would show in the
        // comparison.
        const QList<QByteArray> files{RideFolder::fitBytes(300'000, 'a'), RideFolder::fitBytes(4'000, 'b'),
                                      RideFolder::fitBytes(200'001, 'c'), RideFolder::fitBytes(400'000, 'd')};
        for (int i = 0; i < files.size(); ++i)
            r->folder.writeBytes(QStringLiteral("%1.fit").arg(i), files[i],
                                 settled() + i); // sent in this order

        QCOMPARE(await(r->engine->run(r->folder.path())).sent, 4);
        const auto uploads = r->backend.uploads();
        QCOMPARE(uploads.size(), files.size());
        for (int i = 0; i < files.size(); ++i)
            QVERIFY2(uploads[i].content == files[i],
                     qPrintable(QStringLiteral("ride %1 arrived altered").arg(i)));
        QCOMPARE(r->backend.state->scratchReleases, 1); // once the pass is over, nothing is kept
    }

    void otherOperationsRunWhileAnUploadWaits() {
        auto r = rig(fresh());
        r->folder.write("a.fit", 3000, settled());
        QPromise<void> gate;
        gate.start();
        r->backend.state->gate = gate.future();
        auto pass = r->engine->run(r->folder.path());
        QTRY_COMPARE(r->backend.uploads().size(), 1);
        // The ride in hand counts as pending until its outcome is recorded. If these calls queued
        // up behind the pass they could not return, because the gate is opened only after them.
        QCOMPARE(await(r->engine->pending(r->folder.path())), std::optional<int>(1));
        QCOMPARE(await(r->engine->ledger()), Ledger());
        gate.finish();
        QCOMPARE(await(pass).sent, 1);
        QCOMPARE(await(r->engine->pending(r->folder.path())), std::optional<int>(0));
    }

    void recordsEveryKindOfOutcome() {
        auto r = rig(fresh());
        // The modification times rise with the number in each name, which fixes the sending order
        // and so which scripted answer each ride gets.
        r->folder.write("1-refused.fit", 3000, settled());
        r->folder.write("2-later.fit", 3000, settled() + 1);
        r->folder.write("3-offline.fit", 3000, settled() + 2);
        r->folder.write("4-huge.fit", SyncEngine::maxBytes + 1, settled() + 3);
        // The limit is inclusive: a file of exactly maxBytes goes out, while one byte more is
        // skipped for good.
        r->folder.write("5-limit.fit", SyncEngine::maxBytes, settled() + 4);
        r->folder.write("6-vanishes.fit", 3000, settled() + 5);
        r->backend.state->uploadAnswers = {UploadOutcome::rejected("Not a FIT file"),
                                           UploadOutcome::retryLater("Velotta's server answered 503"),
                                           UploadOutcome::retryLater("No connection")};
        const QString vanishing = r->folder.filePath("6-vanishes.fit");
        // Index 3 is 5-limit.fit, since the huge file before it is not uploaded and takes no
        // index. 6-vanishes.fit is thus removed while the ride before it is on its way.
        r->backend.state->onUpload = [vanishing](int index) {
            if (index == 3) {
                QFile::remove(vanishing); // listed, then gone before it is read
            }
        };

        // Sent is 5; skipped are 1 and 4; failed are 2, 3 and 6.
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
        // A single file that disappears is charged an attempt. When the whole folder goes away the
        // rides are not charged, see folderGoneDuringAPassChargesNothing.
        QCOMPARE(ledger.status("6-vanishes.fit|3000"),
                 Ledger::Status(Ledger::Failed{1, at, "Couldn't read the file"}));
        QCOMPARE(r->backend.uploads().size(), 4); // the huge file never went out
        QCOMPARE(Ledger::load(r->ledgerPath()), ledger);
    }

    // Follows one ride through repeated retryLater answers. These count as attempts, unlike
    // unreachable ones, and after eight the ride is given up.
    void offlineAttemptsGrowUntilTheyStop() {
        // Ten passes an hour apart take 36000 seconds; a session good for a million keeps renewals
        // out of the test.
        auto r = rig(session("t1", clock.now() + 1e6));
        r->folder.write("a.fit", 3000, settled());
        for (int attempt = 1; attempt <= 10; ++attempt) {
            r->backend.state->uploadAnswers = {UploadOutcome::retryLater("No connection")};
            const PassResult result = await(r->engine->run(r->folder.path()));
            // Passes 9 and 10 find nothing due, so they report no failure, the count stays at 8
            // and the scripted answer is left unused.
            QCOMPARE(result.failed, attempt <= 8 ? 1 : 0);
            const auto status = await(r->engine->ledger()).status("a.fit|3000");
            QCOMPARE(std::get<Ledger::Failed>(*status).attempts, std::min(attempt, 8));
            // An hour is at least as long as the wait after any of the first seven failures, so
            // the next pass tries again.
            clock.advance(3600);
        }
        QCOMPARE(r->backend.uploads().size(), 8);
    }

    void renewsOnlyInsideTheMargin_data() {
        QTest::addColumn<double>("expiresIn");
        QTest::addColumn<int>("renewals");
        QTest::newRow("59 s left") << 59.0 << 1;
        QTest::newRow("already expired") << -10.0 << 1;
        // The margin is exclusive: with exactly 60 seconds left the session is still used as it
        // is, with 59 it is renewed first.
        QTest::newRow("60 s left") << 60.0 << 0;
    }
    void renewsOnlyInsideTheMargin() {
        QFETCH(double, expiresIn);
        QFETCH(int, renewals);
        auto r = rig(session("old", clock.now() + expiresIn));
        r->folder.write("a.fit", 3000, settled());
        const RiderSession renewed = session("new", clock.now() + 3600);
        // Scripted in every row, so in the row that expects no renewal an unwanted one would
        // succeed and be counted.
        r->backend.state->refreshAnswers = {Renewal(std::optional(renewed))};
        QCOMPARE(await(r->engine->run(r->folder.path())).sent, 1);
        QCOMPARE(r->backend.refreshCount(), renewals);
        QCOMPARE(r->backend.uploads()[0].token, renewals ? QStringLiteral("new") : QStringLiteral("old"));
        // The renewed session must reach the store too, since the old refresh token may have been
        // spent by the renewal.
        QCOMPARE(r->store->stored()->accessToken, renewals ? QStringLiteral("new") : QStringLiteral("old"));
    }

    void refusedRenewalMidPassSignsOut() {
        // Ride a starts with 100 seconds left, outside the margin. Its upload takes 50, so 50 are
        // left before b, which is inside the margin and asks for a renewal.
        auto r = rig(session("t1", clock.now() + 100));
        for (const char* name : {"a.fit", "b.fit", "c.fit"}) {
            r->folder.write(name, 3000, settled());
        }
        // Copies of the fake clock share their time, so advancing this one from the hook moves the
        // clock the engine reads.
        FakeClock c = clock;
        r->backend.state->onUpload = [c](int) mutable { c.advance(50); }; // the session runs out during a
        // An empty optional stands for a server that refused the refresh token, and that signs the
        // rider out. A server that could not be asked is scripted as a SignInError instead and
        // leaves the session alone.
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
        // Inside the margin but not yet expired, so when the renewal fails the old token is still
        // worth an upload.
        auto r = rig(session("old", clock.now() + 30));
        r->folder.write("a.fit", 3000, settled());
        // no refresh answer scripted: the fake reports a network failure
        QCOMPARE(await(r->engine->run(r->folder.path())).sent, 1);
        QCOMPARE(r->backend.uploads()[0].token, QStringLiteral("old"));
        QCOMPARE(r->store->stored()->accessToken, QStringLiteral("old"));
        // A renewal that failed must not write to the store at all.
        QCOMPARE(r->store->saves(), 0);
    }

    // The keyring takes no write while a pass renews the session (locked, restarting, too slow):
    // the renewal spent the stored refresh token, so the renewed session is the only one left.
    void renewedSessionOutlivesAStoreThatCannotTakeIt() {
        // Built by hand, because here the engine talks to a SessionCache in front of the store.
        // The test keeps its own pointer to the cache to ask whether it still holds anything.
        auto r = std::make_unique<Rig>();
        r->store = std::make_shared<MemoryStore>(session("old", clock.now() + 30));
        auto cache = std::make_shared<SessionCache>(r->store);
        r->engine = std::make_unique<SyncEngine>(std::make_shared<FakeBackend>(r->backend), cache,
                                                 r->ledgerPath(), clock.clock(), clock.steady());
        r->store->setRefusesWrites(true);
        // The server takes each refresh token once: only the renewed one works afterwards.
        r->backend.state->refreshAnswers = {Renewal(std::optional(session("new", clock.now() + 3600))),
                                            Renewal(std::optional(session("newer", clock.now() + 7200)))};

        r->folder.write("a.fit", 3000, settled());
        QCOMPARE(await(r->engine->run(r->folder.path())).sent, 1);
        QCOMPARE(r->store->stored()->accessToken, QStringLiteral("old")); // the write was lost

        // The second pass looks the session up afresh. The store still answers "old", so only the
        // cache can supply "new" here.
        r->folder.write("b.fit", 3000, settled() + 1);
        QCOMPARE(await(r->engine->run(r->folder.path())).sent, 1);
        QCOMPARE(r->backend.uploads()[1].token, QStringLiteral("new"));
        QCOMPARE(r->backend.refreshCount(), 1); // never the spent refresh token again

        // Once the store takes writes again, the next pass leaves the renewed session in it.
        r->store->setRefusesWrites(false);
        // The lookup at the start of this pass is what offers the held session to the store; no
        // renewal takes place.
        r->folder.write("c.fit", 3000, settled() + 2);
        QCOMPARE(await(r->engine->run(r->folder.path())).sent, 1);
        QCOMPARE(r->store->stored()->accessToken, QStringLiteral("new"));
        QCOMPARE(r->store->stored()->refreshToken, QStringLiteral("refresh-new"));
        QVERIFY(!cache->holding());

        // Once it expires it is renewed with its own refresh token.
        clock.advance(3600);
        r->folder.write("d.fit", 3000, settled() + 3);
        QCOMPARE(await(r->engine->run(r->folder.path())).sent, 1);
        QCOMPARE(r->backend.state->refreshes.last().refreshToken, QStringLiteral("refresh-new"));
        QCOMPARE(r->store->stored()->accessToken, QStringLiteral("newer"));
    }

    // The local clock runs two hours ahead of the server's: the server's expires_at always looks
    // past, but the token's lifetime counted on this computer's clocks does not.
    void clockAheadOfTheServerRenewsOnce_data() {
        // The first row has only the server's expiry to go by, so it renews once. The second has
        // its own expiry 3000 seconds ahead, and the last ride comes at 2400, so it needs no
        // renewal. The third renews at the first ride and must not renew again when the wall clock
        // jumps.
        QTest::addColumn<bool>("storedWithLocalExpiry");
        QTest::addColumn<bool>("clockSetAheadMidway");
        QTest::addColumn<int>("renewals");
        QTest::newRow("stored by an earlier version") << false << false << 1;
        QTest::newRow("stored with its local expiry") << true << false << 0;
        QTest::newRow("clock set ahead after a renewal") << false << true << 1;
    }
    void clockAheadOfTheServerRenewsOnce() {
        QFETCH(bool, storedWithLocalExpiry);
        QFETCH(bool, clockSetAheadMidway);
        QFETCH(int, renewals);
        const double ahead = clockSetAheadMidway ? 0 : 7200; // the local clock minus the server's
        const auto serverSession = [&](const QString& token) {
            // The expiry as the server would state it. With the local clock 7200 seconds ahead, a
            // token good for an hour carries an expiry that lies 3600 seconds in the local past.
            RiderSession answer = session(token, clock.now() - ahead + 3600);
            answer.lifetime = 3600;
            return answer;
        };
        RiderSession stored = serverSession("old");
        // Lifetime belongs to a fresh answer from the server and says nothing once time has
        // passed, so a stored session comes without it.
        stored.lifetime.reset(); // never stored
        if (storedWithLocalExpiry) {
            stored.localExpiresAt = clock.now() + 3000;
        } else if (clockSetAheadMidway) {
            stored.expiresAt = clock.now() + 30; // due for renewal at once
        }
        auto r = std::make_unique<Rig>();
        r->store = std::make_shared<MemoryStore>(stored);
        r->engine = std::make_unique<SyncEngine>(std::make_shared<FakeBackend>(r->backend), r->store,
                                                 r->ledgerPath(), clock.clock(), clock.steady());
        // Six answers for at most one expected renewal: an engine that renewed before every ride
        // would get a session each time, and the count would show it.
        for (int i = 0; i < 6; ++i) {
            r->backend.state->refreshAnswers.append(
                Renewal(std::optional(serverSession(QString("t%1").arg(i)))));
        }

        // A ride every ten minutes for forty minutes.
        for (int ride = 0; ride < 5; ++ride) {
            if (clockSetAheadMidway && ride == 2) {
                clock.set(clock.now() + 7200); // the wall clock jumps; the monotonic one does not
            }
            // Dated an hour back from the current wall clock, so the ride is due at once, also
            // after the jump.
            r->folder.write(QString("ride%1.fit").arg(ride), 3000, clock.now() - 3600);
            QCOMPARE(await(r->engine->run(r->folder.path())).sent, 1);
            clock.advance(600);
        }
        QCOMPARE(r->backend.refreshCount(), renewals);
        if (renewals > 0) {
            // What the store keeps judges the session after a restart by the local clock.
            const auto kept = r->store->stored();
            QVERIFY(kept && kept->localExpiresAt);
            // The jumped row is left out because its local expiry was worked out before the jump.
            // Counted from the start it is 3600, while the wall clock now stands at 3000 + 7200.
            // In the first row 600 seconds are left.
            QVERIFY(clockSetAheadMidway || *kept->localExpiresAt - clock.now() > 0);
        }
    }

    void unauthorizedEarnsOneRenewal() {
        auto r = rig(fresh("old"));
        r->folder.write("a.fit", 3000, settled());
        r->folder.write("b.fit", 3000, settled() + 1);
        // Ride a is refused with "old", the session is renewed, and a is sent again with "new"
        // before b follows: three uploads for two rides, and no attempt charged.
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

    // Ride a is saved and b is refused. If the renewal works, b is tried once more, refused again,
    // and the pass ends after three uploads. If the renewal is refused, it ends after two.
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
        // A refused token says nothing about the ride, so b gets no record and stays due for after
        // the next sign-in.
        QVERIFY(!await(r->engine->ledger()).status("b.fit|3000"));
        QCOMPARE(r->backend.uploads().size(), renewalRefused ? 2 : 3);
        // Only a refused renewal removes the stored session. One that was renewed stays, even
        // though the upload after it was refused too.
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
        // Not awaited yet: stop waits for the ride in hand, which waits for the gate, so awaiting
        // it before gate.finish() would leave both waiting for each other.
        auto stopped = r->engine->stop();
        gate.finish();
        await(stopped);
        PassResult expected;
        expected.sent = 1;
        expected.waiting = 2;
        QCOMPARE(await(pass), expected);
        // The ride that was under way when the stop came is still recorded on disk, or the next
        // start would send it again.
        QCOMPARE(Ledger::load(r->ledgerPath()).sentCount(), 1);
    }

    void ledgerThatCannotBeSavedIsToldAndHoldsBackLaterPasses() {
        auto r = rig(fresh());
        for (const char* name : {"a.fit", "b.fit", "c.fit"}) {
            r->folder.write(name, 3000, settled());
        }
        // A folder takes the ledger's place while the first ride is on its way. Each ride is still
        // recorded (in the journal beside it), but the ledger file cannot take them at the end.
        const QString ledgerPath = r->ledgerPath();
        // Blocks the ledger path only once the pass is running, so the engine has already loaded
        // its ledger without trouble.
        r->backend.state->onUpload = [ledgerPath](int index) {
            if (index == 0) {
                QDir().mkpath(ledgerPath + "/blocker");
            }
        };
        PassResult expected;
        expected.sent = 3;
        // The message ends with the system's text for EISDIR, the error a save meets when a folder
        // sits at the path.
        expected.ledgerProblem = QStringLiteral("Can't save the list of sent rides (%1): %2.")
                                     .arg(ledgerPath, QString::fromLocal8Bit(std::strerror(EISDIR)));
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
        QCOMPARE(r->backend.uploads().size(), 3);
        Ledger recorded;
        // Replays onto an empty ledger, because the ledger path is a folder now and the journal
        // alone holds the three rides.
        LedgerJournal::replay(ledgerPath, recorded, Instant::now());
        QCOMPARE(recorded.sentCount(), 3);

        // Still unsaveable: the next pass sends nothing more.
        r->folder.write("d.fit", 3000, settled());
        // The problem text from the first pass stays in expected: it has to be told again for as
        // long as it lasts.
        expected.sent = 0;
        expected.waiting = 1;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
        QCOMPARE(r->backend.uploads().size(), 3);

        // Once the ledger can be written again, everything is recorded there and the rest goes.
        QVERIFY(QDir(ledgerPath).removeRecursively());
        expected = PassResult();
        expected.sent = 1;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
        QCOMPARE(r->backend.uploads().size(), 4);
        // Three rides brought over from the journal and one sent just now.
        QCOMPARE(Ledger::load(ledgerPath).sentCount(), 4);
        QVERIFY(!QFile::exists(LedgerJournal::pathFor(ledgerPath)));
    }

    void journalLeftByAStoppedProcessIsHonoured() {
        // A process recorded a ride in the journal and died before folding it into the ledger file.
        auto r = rig(fresh());
        r->folder.write("a.fit", 3000, settled());
        r->folder.write("b.fit", 3000, settled());
        {
            // The scope ends this journal before an engine opens the same one. append returns an
            // error, so a false result means the record was written.
            LedgerJournal journal(r->ledgerPath());
            QVERIFY(!journal.append(QStringLiteral("a.fit|3000"), Ledger::Sent{settled()}));
        }
        // Destroyed first on purpose: assigning alone would build the new engine while the old one
        // still lives, and two engines would share one ledger for a moment.
        r->engine.reset();
        r->engine = std::make_unique<SyncEngine>(std::make_shared<FakeBackend>(r->backend), r->store,
                                                 r->ledgerPath(), clock.clock());
        PassResult expected;
        expected.sent = 1;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
        QCOMPARE(r->backend.uploads().size(), 1); // only b
        QCOMPARE(Ledger::load(r->ledgerPath()).sentCount(), 2);
        QVERIFY(!QFile::exists(LedgerJournal::pathFor(r->ledgerPath())));
    }

    void unreadableLedgerContentIsKeptAside_data() {
        // Three ways for content to be useless: no JSON at all, JSON cut off in the middle, and
        // whole JSON in which a number is a string.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("garbage") << QByteArray("\x89PNG not a ledger");
        QTest::newRow("truncated") << QByteArray(R"({"entries":{"a.fit|3000":{"sent":{"at":8)");
        QTest::newRow("wrong types") << QByteArray(
            R"({"entries":{"a.fit|3000":{"failed":{"attempts":"x"}}}})");
    }
    // Content that can be read but not understood does not stop the engine. It moves the file
    // aside, starts an empty ledger and tells the rider once. A file that cannot be read at all is
    // handled the other way, see the next test.
    void unreadableLedgerContentIsKeptAside() {
        QFETCH(QByteArray, content);
        QTemporaryDir appData;
        const QString ledgerPath = appData.filePath("sent.json");
        QFile file(ledgerPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        RideFolder folder;
        folder.write("a.fit", 3000, settled());
        FakeBackend backend;
        SyncEngine engine(std::make_shared<FakeBackend>(backend), std::make_shared<MemoryStore>(fresh()),
                          ledgerPath, clock.clock());

        const PassResult first = await(engine.run(folder.path()));
        // The price of starting over: the truncated row names a.fit as sent, yet the ride goes out
        // again because its record could not be read.
        QCOMPARE(first.sent, 1);
        QVERIFY(first.ledgerProblem.isEmpty());
        const QStringList kept = QDir(appData.path()).entryList({"sent.json.unreadable-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        // The suffix is the time in UTC as digits, which needs no escaping in a file name.
        QVERIFY(QRegularExpression("^sent\\.json\\.unreadable-\\d{8}T\\d{6}Z$").match(kept[0]).hasMatch());
        QVERIFY2(first.ledgerNotice.contains(ledgerPath) && first.ledgerNotice.contains(kept[0]),
                 qPrintable(first.ledgerNotice));
        QFile aside(appData.filePath(kept[0]));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        // Kept byte for byte, so whatever can still be rescued from it is there.
        QCOMPARE(aside.readAll(), content);
        QCOMPARE(Ledger::load(ledgerPath).sentCount(), 1);

        // Said once.
        folder.write("b.fit", 3000, settled());
        const PassResult second = await(engine.run(folder.path()));
        QCOMPARE(second.sent, 1);
        QVERIFY(second.ledgerNotice.isEmpty());
    }

    void unreadableLedgerFileStopsUntilItReadsAgain() {
        QTemporaryDir appData;
        const QString ledgerPath = appData.filePath("sent.json");
        QVERIFY(QDir().mkpath(ledgerPath)); // present, but cannot be read as a file
        RideFolder folder;
        folder.write("a.fit", 3000, settled());
        folder.write("b.fit", 3000, settled());
        FakeBackend backend;
        SyncEngine engine(std::make_shared<FakeBackend>(backend), std::make_shared<MemoryStore>(fresh()),
                          ledgerPath, clock.clock());

        // Neither of the two due rides is counted as waiting: the pass ends over the ledger before
        // it gets to them.
        PassResult expected;
        expected.ledgerProblem = QStringLiteral("Can't read the list of sent rides (%1): %2.")
                                     .arg(ledgerPath, QString::fromLocal8Bit(std::strerror(EISDIR)));
        QCOMPARE(await(engine.run(folder.path())), expected);
        // The second pass must give the same answer and not take the ledger for empty after one
        // failed read, since that would send the whole history again.
        QCOMPARE(await(engine.run(folder.path())), expected);
        QVERIFY(backend.uploads().isEmpty());
        QVERIFY(QFileInfo(ledgerPath).isDir()); // neither replaced nor moved

        // Readable again: loaded at the start of the next pass, and its history holds.
        QVERIFY(QDir(ledgerPath).removeRecursively());
        Ledger history;
        // Says a.fit is already sent, so only b may go, and the saved ledger then holds both.
        history.markSent("a.fit|3000", clock.now() - 7200);
        QVERIFY(!history.save(ledgerPath));
        expected = PassResult();
        expected.sent = 1;
        QCOMPARE(await(engine.run(folder.path())), expected);
        QCOMPARE(backend.uploads().size(), 1);
        QCOMPARE(Ledger::load(ledgerPath).sentCount(), 2);
    }

    void fileChangedAfterListingWaitsForTheNextPass() {
        auto r = rig(fresh());
        r->folder.write("a.fit", 3000, settled());
        r->folder.write("b.fit", SyncEngine::maxBytes + 1, settled() + 1); // listed too big, then cut short
        r->folder.write("c.fit", 3000, settled() + 2);                     // listed small, then grows
        const Instant bTime = settled() + 1;
        const Instant cTime = settled() + 2;
        RideFolder* folder = &r->folder;
        r->backend.state->onUpload = [folder, bTime, cTime](int index) {
            if (index == 0) {
                // Rewritten with the modification time it was listed with, so the size alone gives
                // the change away. What was decided from the listing, "too big" for b and a key of
                // 3000 bytes for c, no longer fits the file.
                folder->write("b.fit", 4000, bTime);
                folder->write("c.fit", 5000, cTime);
            }
        };
        PassResult expected;
        // Both count as waiting, since what is on disk now has not been judged yet.
        expected.sent = 1;
        expected.waiting = 2;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
        const Ledger ledger = await(r->engine->ledger());
        QCOMPARE(ledger.entries().size(), 1); // neither skipped nor charged

        // The next pass lists them afresh and sends what it lists.
        expected = PassResult();
        expected.sent = 2;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
        const auto uploads = r->backend.uploads();
        QCOMPARE(uploads.size(), 3);
        QCOMPARE(uploads[1].bytes, 4000);
        QCOMPARE(uploads[2].bytes, 5000);
        // The keys carry the sizes that were really sent; the listed ones left no record.
        QVERIFY(await(r->engine->ledger()).status("b.fit|4000"));
        QVERIFY(await(r->engine->ledger()).status("c.fit|5000"));
    }

    void fileSwappedForSomethingElseCannotHangThePass() {
        auto r = rig(fresh());
        r->folder.write("a.fit", 3000, settled());
        r->folder.write("fifo.fit", 3000, settled() + 1);
        r->folder.write("link.fit", 3000, settled() + 2);
        const QByteArray fifo = QFile::encodeName(r->folder.filePath("fifo.fit"));
        const QString link = r->folder.filePath("link.fit");
        // Both files pass the listing as ordinary rides and are swapped while a is on its way. A
        // plain blocking open of the FIFO would wait for a writer for ever, and reading the link
        // would not come to an end.
        r->backend.state->onUpload = [fifo, link](int index) {
            if (index == 0) {
                ::unlink(fifo.constData());
                QVERIFY(::mkfifo(fifo.constData(), 0600) == 0); // nobody ever writes to it
                QFile::remove(link);
                QVERIFY(QFile::link("/dev/zero", link)); // endless bytes
            }
        };
        PassResult expected;
        expected.sent = 1;
        expected.waiting = 2;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
        // Only a is on record: a file that turned into something else is neither skipped nor
        // charged.
        QCOMPARE(await(r->engine->ledger()).entries().size(), 1);
        QCOMPARE(r->backend.uploads().size(), 1);
        // Listed as they are now, neither is a ride file.
        QCOMPARE(await(r->engine->pending(r->folder.path())), std::optional<int>(0));
    }

    void exceptionInOneFileIsRecordedAndThePassGoesOn() {
        auto r = rig(fresh());
        r->folder.write("a.fit", 3000, settled());
        r->folder.write("b.fit", 3000, settled() + 1);
        // The exception comes out of the upload itself. The engine has to turn it into a failed
        // attempt for that ride and carry on with b instead of losing the pass.
        r->backend.state->onUpload = [](int index) {
            if (index == 0) {
                throw std::bad_alloc();
            }
        };
        PassResult expected;
        expected.sent = 1;
        expected.failed = 1;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
        const auto status = await(r->engine->ledger()).status("a.fit|3000");
        // Checked before std::get, because QVERIFY leaves the test on failure and the next line
        // relies on both conditions.
        QVERIFY(status && std::holds_alternative<Ledger::Failed>(*status));
        const auto& failed = std::get<Ledger::Failed>(*status);
        QCOMPARE(failed.attempts, 1);
        QVERIFY2(failed.reason.contains("bad_alloc"), qPrintable(failed.reason));
    }

    void unreachableServerStopsThePassWithoutCharging() {
        auto r = rig(fresh());
        for (const char* name : {"a.fit", "b.fit", "c.fit"}) {
            r->folder.write(name, 3000, settled());
        }
        r->backend.state->uploadAnswers = {UploadOutcome::saved({}),
                                           UploadOutcome::unreachable("No connection")};
        Progress progress;
        PassResult expected;
        expected.sent = 1;
        expected.waiting = 2;
        expected.offline = true;
        QCOMPARE(await(r->engine->run(r->folder.path(), progress.callback())), expected);
        QCOMPARE(r->backend.uploads().size(), 2); // stopped at once: c was never tried
        const Ledger ledger = await(r->engine->ledger());
        QCOMPARE(ledger.entries().size(), 1);
        QVERIFY(!ledger.status("b.fit|3000"));
        QCOMPARE(progress.calls, (QList<QPair<int, int>>{{0, 3}, {1, 3}}));

        // Hours of outage never use up a ride's attempts; the next pass that reaches the server sends.
        for (int pass = 0; pass < 20; ++pass) {
            r->backend.state->uploadAnswers = {UploadOutcome::unreachable("Velotta's server answered 503")};
            QCOMPARE(await(r->engine->run(r->folder.path())).offline, true);
            clock.advance(3600);
        }
        expected = PassResult();
        // The session ran out after the first hour and no renewal is scripted, so these uploads go
        // with the old token: a renewal that cannot reach the server does not block the rides.
        expected.sent = 2;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
    }

    void unauthorizedWithRenewalOfflineKeepsTheSession() {
        auto r = rig(fresh("old"));
        r->folder.write("a.fit", 3000, settled());
        r->folder.write("b.fit", 3000, settled() + 1);
        r->backend.state->uploadAnswers = {UploadOutcome::unauthorized()};
        // The server refused the token, but the renewal never reached it. That is an outage and
        // not a sign-out, so the session stays and both rides wait.
        r->backend.state->refreshAnswers = {Renewal(SignInError::network())};
        PassResult expected;
        expected.waiting = 2;
        expected.offline = true;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
        QCOMPARE(r->backend.uploads().size(), 1);
        QCOMPARE(r->store->stored(), std::optional(fresh("old")));
        QCOMPARE(await(r->engine->ledger()), Ledger());
        // Nothing recorded, nothing written: the room kept for the ride's record is gone too.
        QVERIFY(!QFile::exists(r->ledgerPath()));
        QVERIFY(!QFile::exists(LedgerJournal::pathFor(r->ledgerPath())));
    }

    void unavailableStoreIsNotASignOut() {
        auto r = rig(fresh());
        r->folder.write("a.fit", 3000, settled());
        r->folder.write("b.fit", 3000, settled());
        // The store cannot say whether there is a session. The pass reports just that and leaves
        // needsSignIn unset, since asking for a new sign-in would be wrong while the old session
        // may still be there.
        r->store->setUnavailable(true);
        PassResult expected;
        expected.storeUnavailable = true;
        expected.waiting = 2;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
        QVERIFY(r->backend.uploads().isEmpty());
        QVERIFY(r->store->stored()); // still there for when the store answers again
    }

    void stopCancelsTheRequestAndDoesNotLatch() {
        auto r = rig(fresh());
        for (const char* name : {"a.fit", "b.fit", "c.fit"}) {
            r->folder.write(name, 3000, settled());
        }
        // A slow server: the upload only ends when the request is cancelled, as if the line dropped.
        QPromise<void> gate;
        gate.start();
        r->backend.state->gate = gate.future();
        // The upload ends with the answer of a dropped line, yet the expected result has offline
        // unset: once a stop was asked for, such an answer must not be taken for an outage.
        r->backend.state->uploadAnswers = {UploadOutcome::unreachable("No connection")};
        QPromise<void>* held = &gate;
        // Nothing else finishes the gate, so the upload returns only if stop really cancels the
        // request. Finishing the gate by hand would hide a stop that merely waits.
        r->backend.state->onCancel = [held] { held->finish(); };
        auto pass = r->engine->run(r->folder.path());
        QTRY_COMPARE(r->backend.uploads().size(), 1);
        await(r->engine->stop());
        PassResult expected;
        expected.waiting = 3;
        QCOMPARE(await(pass), expected);
        QCOMPARE(r->backend.state->cancelThreads.size(), 1);
        // The cancel has to arrive on the thread that started the upload, as Qt's network objects
        // may only be used from the thread they live in.
        QCOMPARE(r->backend.state->cancelThreads[0], r->backend.state->uploadThreads[0]);
        QCOMPARE(await(r->engine->ledger()), Ledger());

        // The stop ended that pass only.
        r->backend.state->gate = std::nullopt;
        expected = PassResult();
        expected.sent = 3;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
        // An idle stop must leave no mark behind, or the pass below would end before sending
        // d.fit.
        await(r->engine->stop()); // nothing running: resolves at once and changes nothing
        r->folder.write("d.fit", 3000, settled());
        expected.sent = 1;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
    }

    void announcesEachRideItHandled() {
        // A queued connection copies its arguments into an event, and Qt can only do that for a
        // type it knows.
        qRegisterMetaType<RideEvent>(); // harmless if the engine registered it already
        auto r = rig(fresh());
        r->folder.write("a.fit", 3000, settled());
        r->folder.write("b.fit", 3001, settled() + 1);
        r->folder.write("c.fit", 3002, settled() + 2);
        r->folder.write("d.fit", 3003, settled() + 3);
        r->backend.state->uploadAnswers = {UploadOutcome::saved({}),
                                           UploadOutcome::rejected("Not a FIT file"),
                                           UploadOutcome::retryLater("Velotta's server answered 500"),
                                           UploadOutcome::unreachable("No connection")};
        QList<RideEvent> events;
        // Lives in the test's thread, so the queued slot appends there and the list needs no lock.
        // Being declared after events it is destroyed first, which ends the connection before the
        // list is gone.
        QObject receiver;
        connect(
            r->engine.get(), &SyncEngine::rideFinished, &receiver,
            [&events](const RideEvent& event) { events.append(event); }, Qt::QueuedConnection);
        const PassResult result = await(r->engine->run(r->folder.path()));
        QCOMPARE(result.sent + result.skipped + result.failed + result.waiting, 4);
        // The pass can finish before the queued events are delivered, so this runs the event loop
        // until they are in.
        QTRY_COMPARE(events.size(), 4);

        const Instant at = clock.now();
        QCOMPARE(events[0].name, QStringLiteral("a.fit"));
        QCOMPARE(events[0].kind, RideEvent::Kind::sent);
        QCOMPARE(events[0].size, 3000);
        QCOMPARE(events[0].modified, settled());
        QCOMPARE(events[1].kind, RideEvent::Kind::skipped);
        QCOMPARE(events[1].reason, QStringLiteral("Not a FIT file"));
        QCOMPARE(events[2].kind, RideEvent::Kind::failed);
        QCOMPARE(events[2].reason, QStringLiteral("Velotta's server answered 500"));
        QCOMPARE(events[2].attempts, 1);
        // The fake clock has not moved, so the next try is exactly the first wait after the
        // failure.
        QCOMPARE(events[2].nextTry, std::optional(at + Ledger::wait(1)));
        QCOMPARE(events[3].name, QStringLiteral("d.fit"));
        // A ride held back by an outage is announced with its reason, although the ledger keeps no
        // record of it.
        QCOMPARE(events[3].kind, RideEvent::Kind::waiting);
        QCOMPARE(events[3].reason, QStringLiteral("No connection"));
    }

    // Two names that differ in a single byte that is not valid UTF-8. Decoded in the usual way
    // both would become the same text, and with equal sizes the same ledger key, so one ride would
    // pass for the other and not be sent.
    void namesThatAreNotUtf8AreSentOnceEach() {
        auto r = rig(fresh());
        const QByteArray folder = QFile::encodeName(r->folder.path());
        const QByteArray bytes = RideFolder::fitBytes(3000);
        for (const QByteArray& name : {QByteArray("ride-\xe9.fit"), QByteArray("ride-\xe8.fit")}) {
            const QByteArray path = folder + '/' + name;
            // Created with plain system calls, since a QString path could not carry these bytes to
            // the disk unchanged.
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
            ::close(fd);
            const double t = settled().unixSeconds();
            // Sets the modification time back by an hour; a file just written would not be due
            // yet.
            const struct timespec times[2] = {{time_t(t), 0}, {time_t(t), 0}};
            QCOMPARE(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
        }
        r->folder.write("plain.fit", 3000, settled());
        PassResult expected;
        expected.sent = 3;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
        QCOMPARE(r->backend.uploads().size(), 3);
        const Ledger ledger = await(r->engine->ledger());
        QCOMPARE(ledger.entries().size(), 3);
        QVERIFY(ledger.status("plain.fit|3000")); // valid names keep their key
        QCOMPARE(Ledger::load(r->ledgerPath()), ledger);
        // The keys must come out the same on the next listing, or these rides would go again on
        // every pass.
        QCOMPARE(await(r->engine->run(r->folder.path())), PassResult());
        for (const char* name : {"ride-\xe9.fit", "ride-\xe8.fit"}) {
            ::unlink((folder + '/' + name).constData()); // QTemporaryDir cannot remove these by itself
        }
    }

    // Nothing the engine opens of its own may block it or lead it elsewhere: a FIFO or a link in
    // the place of the ledger or its journal.
    void ledgerFilesThatAreNoFilesNeverHangTheEngine_data() {
        QTest::addColumn<QString>("name"); // beside the ledger
        QTest::addColumn<QString>("what"); // "fifo" or "link"
        QTest::addColumn<bool>("sends");   // false: nothing is sent until the ledger reads
        QTest::newRow("FIFO as the journal") << "sent.json.journal"
                                             << "fifo" << true;
        QTest::newRow("link as the journal") << "sent.json.journal"
                                             << "link" << true;
        QTest::newRow("FIFO as the ledger") << "sent.json"
                                            << "fifo" << false;
        QTest::newRow("link as the ledger") << "sent.json"
                                            << "link" << false;
    }
    void ledgerFilesThatAreNoFilesNeverHangTheEngine() {
        QFETCH(QString, name);
        QFETCH(QString, what);
        QFETCH(bool, sends);
        auto r = rig(fresh());
        // The rig's engine goes before the odd file is put in place, so that the new one meets it
        // at its very start.
        r->engine.reset();
        r->folder.write("a.fit", 3000, settled());
        const QString folder = QFileInfo(r->ledgerPath()).path();
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/" + name;
        const QString elsewhere = r->appData.filePath("elsewhere");
        // A valid ledger outside the folder, for the link to point at. An engine that followed the
        // link would take over old.fit or write into this file, and the last check compares its
        // content.
        Ledger old;
        old.markSent("old.fit|3000", settled());
        QVERIFY(!old.save(elsewhere));
        const QByteArray untouched = Ledger::load(elsewhere).encode();
        if (what == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); // nobody ever writes to it
        } else {
            QVERIFY(QFile::link(elsewhere, path));
        }
        r->engine = std::make_unique<SyncEngine>(std::make_shared<FakeBackend>(r->backend), r->store,
                                                 r->ledgerPath(), clock.clock());
        // Declared after the rig, so it is destroyed before it: a stuck engine is let out of its
        // open before its destructor has to wait for it.
        FifoRelease release{what == "fifo" ? QFile::encodeName(path) : QByteArray()};
        auto pass = r->engine->run(r->folder.path());
        // Polls with a limit instead of awaiting, so a hang is reported as a failure here.
        QTRY_VERIFY_WITH_TIMEOUT(pass.isFinished(), 20000);
        const PassResult result = pass.result();
        // A journal of the wrong kind can be moved aside and replaced, so the ride goes. Without a
        // readable ledger nobody knows what was sent before, so nothing goes.
        QCOMPARE(result.sent, sends ? 1 : 0);
        QCOMPARE(r->backend.uploads().size(), sends ? 1 : 0);
        if (sends) {
            // Kept aside as it is, for the rider to see, and a journal of its own started.
            QVERIFY2(result.ledgerNotice.contains("kept as sent.json.journal.unreadable-"),
                     qPrintable(result.ledgerNotice));
            const QStringList kept =
                QDir(folder).entryList({"sent.json.journal.unreadable-*"}, QDir::AllEntries | QDir::System);
            QCOMPARE(kept.size(), 1);
            QCOMPARE(QFileInfo(folder + "/" + kept[0]).isSymLink(), what == "link");
            // Only a.fit is there: nothing was taken over from the file the link points at.
            QCOMPARE(Ledger::load(r->ledgerPath()).sentCount(), 1);
        } else {
            QVERIFY2(result.ledgerProblem.contains("Not a regular file"), qPrintable(result.ledgerProblem));
            QVERIFY(QFileInfo(path).isSymLink() || QFileInfo(path).exists()); // neither replaced nor moved
        }
        QCOMPARE(Ledger::load(elsewhere).encode(), untouched); // never followed
    }

    void failureRecordedWhileTheClockRanAheadWaitsFromNow() {
        const double year = 365.0 * 86400;
        const Instant rideTime = settled(); // by the right clock
        // The rig is made after the jump, so its session expires an hour after the wrong time and
        // is still good once the clock is put back.
        clock.advance(year);
        auto r = rig(fresh());
        r->folder.write("a.fit", 3000, rideTime);
        r->backend.state->uploadAnswers = {UploadOutcome::retryLater("Velotta's server answered 500")};
        PassResult expected;
        expected.failed = 1;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);

        clock.advance(-year); // the clock is put right
        // The failure is dated a year ahead. Kept as it is, it would hold the ride back for that
        // year and the first wait on top; this pass notices and counts the wait from now.
        QCOMPARE(await(r->engine->run(r->folder.path())), PassResult());
        // The wait counts from the moment the clock was found behind, also for the next process.
        r->engine.reset();
        r->engine = std::make_unique<SyncEngine>(std::make_shared<FakeBackend>(r->backend), r->store,
                                                 r->ledgerPath(), clock.clock());
        // One second short of the wait the ride still rests, and one second later it is due. The
        // engine is a new one, so the corrected time must have been written to disk.
        clock.advance(Ledger::wait(1) - 1);
        QCOMPARE(await(r->engine->run(r->folder.path())), PassResult());
        clock.advance(1);
        expected = PassResult();
        expected.sent = 1;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
        QCOMPARE(r->backend.uploads().size(), 2);
    }

    // No room left on the disk: a ride whose record cannot be kept is not sent, so no later start
    // sends it a second time.
    void fullDiskNeverSendsARideTwice() {
        auto r = rig(fresh());
        r->engine.reset();
        Ledger history; // a ledger file larger than what is left on the disk
        for (int i = 0; i < 200; ++i) {
            history.markSent(QStringLiteral("2023-%1.fit|%2").arg(i).arg(4000 + i), settled());
        }
        QVERIFY(!history.save(r->ledgerPath()));
        // The sizes run from 3000 to 3079, so the size of an upload tells which ride it was.
        constexpr int rides = 80; // more than the room the journal keeps ahead
        for (int i = 0; i < rides; ++i) {
            r->folder.write(QStringLiteral("%1.fit").arg(i), 3000 + i, settled() + i);
        }
        std::optional<FileSizeLimit> full;
        const QString journalPath = LedgerJournal::pathFor(r->ledgerPath());
        r->backend.state->onUpload = [&full, journalPath](int index) {
            if (index == 1) {
                // Caps files at the size the journal has at this moment. It can still fill the
                // room it wrote ahead but cannot grow, and a new copy of the longer ledger does
                // not fit either.
                full.emplace(rlim_t(QFileInfo(journalPath).size())); // the disk fills up here
            }
        };
        // Counts from the disk what a restart would know, less the 200 rides of the history.
        const auto sentOfOurs = [&] {
            const Ledger ledger = recorded(r->ledgerPath());
            return ledger.sentCount() - history.sentCount();
        };
        auto start = [&] {
            r->engine = std::make_unique<SyncEngine>(std::make_shared<FakeBackend>(r->backend), r->store,
                                                     r->ledgerPath(), clock.clock());
        };
        start();
        const PassResult first = await(r->engine->run(r->folder.path()));
        // Makes sure the limit was really in force; without it the rest of the test would prove
        // nothing.
        QVERIFY(full && full->set());
        const int sent = first.sent; // as many as the room written ahead holds
        QVERIFY2(sent >= 2 && sent < rides, qPrintable(QString::number(sent)));
        QCOMPARE(first.waiting, rides - sent);
        QVERIFY2(first.ledgerProblem.startsWith(
                     QStringLiteral("Can't save the list of sent rides (%1)").arg(r->ledgerPath())),
                 qPrintable(first.ledgerProblem));
        // As many uploads as records: the ride for which no room was left was held back before its
        // upload, not after.
        QCOMPARE(r->backend.uploads().size(), sent);
        QCOMPARE(sentOfOurs(), sent); // every ride sent is recorded

        // Later passes and later starts, the disk still full: nothing more goes, nothing goes twice.
        for (int restart = 0; restart < 3; ++restart) {
            // Each round runs a pass on the current engine and then restarts it, so both a second
            // pass and a fresh start are covered. The last engine built is the one that sends the
            // rest.
            const PassResult again = await(r->engine->run(r->folder.path()));
            QVERIFY(!again.ledgerProblem.isEmpty());
            QCOMPARE(again.sent, 0);
            QCOMPARE(r->backend.uploads().size(), sent);
            QCOMPARE(sentOfOurs(), sent);
            r->engine.reset();
            start();
        }

        full.reset(); // room again
        PassResult expected;
        expected.sent = rides - sent;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
        const auto uploads = r->backend.uploads();
        QCOMPARE(uploads.size(), rides);
        for (int i = 0; i < rides; ++i) {
            QCOMPARE(uploads[i].bytes, 3000 + i); // each once, in order
        }
        // The 200 rides of the history and the 80 of this test, in one file again.
        QCOMPARE(Ledger::load(r->ledgerPath()).sentCount(), history.sentCount() + rides);
    }

    void journalRecordOfAnUnknownKindIsKeptAndItsRideWaits() {
        auto r = rig(fresh());
        r->engine.reset();
        for (const char* name : {"a.fit", "b.fit", "c.fit"}) {
            r->folder.write(name, 3000, settled());
        }
        const QString journalPath = LedgerJournal::pathFor(r->ledgerPath());
        QVERIFY(QDir().mkpath(QFileInfo(journalPath).path()));
        // The first line is a record this code understands, the second is of a kind it does not
        // know. Ride a therefore counts as sent, while b may have been sent and must not go by
        // itself.
        const QByteArray journal = R"({"entries":{"a.fit|3000":{"sent":{"at":1}}}})"
                                   "\n"
                                   R"({"entries":{"b.fit|3000":{"sent-verified":{"at":2,"id":"r-2"}}}})"
                                   "\n";
        {
            QFile file(journalPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(journal), journal.size());
        }
        r->engine = std::make_unique<SyncEngine>(std::make_shared<FakeBackend>(r->backend), r->store,
                                                 r->ledgerPath(), clock.clock());
        const PassResult first = await(r->engine->run(r->folder.path()));
        QCOMPARE(first.sent, 1);
        QCOMPARE(r->backend.uploads().size(), 1); // c only
        // The journal is not folded and deleted as usual but moved aside, because folding would
        // drop the line that was not understood.
        QVERIFY(!QFile::exists(journalPath));
        const QStringList kept =
            QDir(QFileInfo(journalPath).path()).entryList({"sent.json.journal.unreadable-*"});
        QCOMPARE(kept.size(), 1);
        QVERIFY2(first.ledgerNotice.contains(kept[0]), qPrintable(first.ledgerNotice));
        QFile aside(QFileInfo(journalPath).path() + "/" + kept[0]);
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), journal); // what it says is kept whole
        const auto held = Ledger::load(r->ledgerPath()).status("b.fit|3000");
        QVERIFY(held && std::holds_alternative<Ledger::Failed>(*held));
        // Held as a failure with its attempts used up, which stops automatic tries and still
        // leaves the ride open to a retry by hand.
        QCOMPARE(std::get<Ledger::Failed>(*held).attempts, Ledger::maxAttempts); // shown as given up

        // Later passes leave it be; the rider's "Try again" sends it.
        clock.advance(86400);
        QCOMPARE(await(r->engine->run(r->folder.path())), PassResult());
        // retry answers with the number of rides it released; the next pass then sends b like any
        // other.
        QCOMPARE(await(r->engine->retry({"b.fit|3000"})), 1);
        PassResult expected;
        expected.sent = 1;
        QCOMPARE(await(r->engine->run(r->folder.path())), expected);
        QCOMPARE(r->backend.uploads().size(), 2);
    }

    // The folder goes away during a pass (removed, renamed, its mount lost): the rides left are not
    // charged an attempt, and the pass says the folder could not be read.
    void folderGoneDuringAPassChargesNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("removed") << "removed";
        QTest::newRow("renamed away") << "renamed";
        // The hardest row: the path can be read and is simply empty. Only by noticing that it is
        // no longer the folder it listed can the engine tell this from three rides deleted one by
        // one.
        QTest::newRow("another folder in its place") << "replaced";
    }
    void folderGoneDuringAPassChargesNothing() {
        QFETCH(QString, how);
        auto r = rig(fresh());
        for (int i = 0; i < 4; ++i) {
            r->folder.write(QStringLiteral("%1.fit").arg(i), 3000, settled() + i);
        }
        const QString path = r->folder.path();
        const QString away = path + "-away";
        r->backend.state->onUpload = [how, path, away](int index) {
            // Acts on the first upload only. The first ride has been read by then, so it is still
            // sent and recorded.
            if (index != 0) {
                return;
            }
            if (how == "removed") {
                QDir(path).removeRecursively();
            } else {
                QDir().rename(path, away);
                if (how == "replaced") {
                    QDir().mkdir(path); // where an unmounted file system leaves its mount point
                }
            }
        };
        Progress progress;
        PassResult expected;
        expected.sent = 1;
        expected.waiting = 3;
        // The three missing rides count as waiting and the folder is named as the cause. Taken
        // singly, each would have been charged for a file that could not be read.
        expected.folderUnreadable = true;
        QCOMPARE(await(r->engine->run(path, progress.callback())), expected);
        QCOMPARE(r->backend.uploads().size(), 1);
        const Ledger ledger = await(r->engine->ledger());
        QCOMPARE(ledger.entries().size(), 1); // none charged
        QVERIFY(ledger.status("0.fit|3000"));
        // In the removed row the rides are gone for good, so there is nothing to bring back.
        if (how != "removed") {
            QDir(path).removeRecursively();
            QVERIFY(QDir().rename(away, path)); // back again: the rest goes
            expected = PassResult();
            expected.sent = 3;
            QCOMPARE(await(r->engine->run(path)), expected);
        }
    }

    void startRemovesTheTemporaryLedgersOfSavesCutShort() {
        auto r = rig(fresh());
        r->engine.reset();
        const QString folder = QFileInfo(r->ledgerPath()).path();
        Ledger history;
        history.markSent("old.fit|3000", settled());
        QVERIFY(!history.save(r->ledgerPath()));
        QVERIFY(QFile::copy(r->ledgerPath(), r->ledgerPath() + ".k9QzT1")); // a kill before the rename
        // Qt's flags use one hex digit each for owner, user, group and others, so 0x7755 is mode
        // 0755. The folder is opened up to others here to show that the engine closes it again.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7755)));
        r->folder.write("a.fit", 3000, settled());
        // Stays at -1 if the hook finds no journal, so a missing one fails the check as well as a
        // wrong mode.
        int journalMode = -1;
        const QString journalPath = LedgerJournal::pathFor(r->ledgerPath());
        // The journal is folded away when the pass ends, so its mode can be seen only while an
        // upload is running.
        r->backend.state->onUpload = [&journalMode, journalPath](int) {
            struct stat info {};
            if (::stat(QFile::encodeName(journalPath).constData(), &info) == 0) {
                journalMode = int(info.st_mode & 0777);
            }
        };
        r->engine = std::make_unique<SyncEngine>(std::make_shared<FakeBackend>(r->backend), r->store,
                                                 r->ledgerPath(), clock.clock());
        QCOMPARE(await(r->engine->run(r->folder.path())).sent, 1);
        // Neither the leftover temporary file nor the journal is still there.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"sent.json"});
        QCOMPARE(journalMode, 0600);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        // Only the rider may enter the folder, whatever mode it had before.
        QCOMPARE(int(info.st_mode & 0777), 0700);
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
        // No pass has run yet: the engine loads the ledger by itself, so the first count already
        // leaves out the ride sent earlier.
        QCOMPARE(await(engine.pending(folder.path())), std::optional<int>(0));
        QCOMPARE(await(engine.ledger()), existing);
    }
};

QTEST_GUILESS_MAIN(TestSyncEngine)
#include "tst_syncengine.moc"
