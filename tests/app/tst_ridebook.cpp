// The ride list kept current from the engine: the history of its ledger and the folder, and "Try
// again" sending a given-up ride with the next pass.
#include "app/ridebook.h"
#include "core/syncengine.h"
#include "support/awaiting.h"
#include "support/fakebackend.h"
#include "support/fakeclock.h"
#include "support/memorystore.h"
#include "support/ridefolder.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velotta;
using namespace velotta::test;

namespace {

// A ride folder, a ledger that gave up on "given-up.fit" (3000 bytes), an engine on both and the
// book, all on one fake clock.
struct Shelf {
    FakeClock clock{Instant::now()};
    RideFolder folder;
    QTemporaryDir data;
    std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
    std::unique_ptr<SyncEngine> engine;
    std::unique_ptr<RideBook> book;

    // Writes the ledger with more, then builds the engine and the book.
    void open(Ledger ledger = {}) {
        for (int i = 0; i < Ledger::maxAttempts; ++i) {
            ledger.markFailed("given-up.fit|3000", "Server error", clock.now() - 7000 + i);
        }
        const QString ledgerPath = data.filePath("sent.json");
        QCOMPARE(ledger.save(ledgerPath), std::nullopt);
        auto store = std::make_shared<MemoryStore>(RiderSession{"access", "refresh", clock.now() + 3600, {}});
        engine = std::make_unique<SyncEngine>(backend, store, ledgerPath, clock.clock());
        book = std::make_unique<RideBook>(*engine, clock.clock());
    }
};

} // namespace

class RideBookTest : public QObject {
    Q_OBJECT

private slots:
    void historyAndTryAgain() {
        Shelf shelf;
        shelf.folder.write("given-up.fit", 3000, shelf.clock.now() - 7200);
        shelf.folder.write("new.fit", 4000, shelf.clock.now() - 3600);
        shelf.open();
        RideFolder& folder = shelf.folder;
        SyncEngine& engine = *shelf.engine;
        RideBook& book = *shelf.book;
        const auto& backend = shelf.backend;
        QSignalSpy refreshed(&book, &RideBook::refreshed);
        QSignalSpy retried(&book, &RideBook::retried);

        awaitTask(book.refresh(folder.path()));
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(book.list()->count(), 2);
        QCOMPARE(book.list()->attentionCount(), 1);
        QCOMPARE(book.history().retryableKeys(), QStringList{"given-up.fit|3000"});

        PassResult newOnly;
        newOnly.sent = 1;
        QCOMPARE(await(engine.run(folder.path())), newOnly);
        QCOMPARE(backend->uploads().size(), 1);

        QCOMPARE(awaitTask(book.retry({"given-up.fit|3000", "new.fit|4000"}, folder.path())),
                 1); // the sent one stays
        QCOMPARE(retried.count(), 1);
        // The list shows it due at once, before any pass (none may start: signed out, say).
        QCOMPARE(book.list()->attentionCount(), 0);
        QCOMPARE(book.history().retryableKeys(), QStringList());
        QCOMPARE(await(engine.run(folder.path())), newOnly);
        QCOMPARE(backend->uploads().size(), 2);

        awaitTask(book.refresh(folder.path()));
        QCOMPARE(book.list()->attentionCount(), 0);
        for (const auto& ride : book.history().rides()) {
            QCOMPARE(ride.state, RideHistory::State::sent);
        }

        // Nothing left to retry: no pass is asked for.
        QCOMPARE(awaitTask(book.retry({"given-up.fit|3000"}, folder.path())), 0);
        QCOMPARE(retried.count(), 1);
    }

    // "--retry NAME|all": names are matched against the rides the ledger and the folder know; only
    // failing and given-up ones are made due, and each only once.
    void retryByName() {
        Shelf shelf;
        const Instant now = shelf.clock.now();
        shelf.folder.write("given-up.fit", 3000, now - 9000);
        shelf.folder.write("failing.fit", 3100, now - 8000);
        shelf.folder.write("sent.fit", 3200, now - 7000);
        Ledger before;
        before.markFailed("failing.fit|3100", "Server error", now - 60);
        before.markSent("sent.fit|3200", now - 5000);
        shelf.open(before);
        RideFolder& folder = shelf.folder;
        RideBook& book = *shelf.book;
        QSignalSpy retried(&book, &RideBook::retried);

        QCOMPARE(awaitTask(book.retryNamed("sent.fit", folder.path())), 0);
        QCOMPARE(awaitTask(book.retryNamed("missing.fit", folder.path())), 0);
        QCOMPARE(awaitTask(book.retryNamed("../sent.json", folder.path())), 0);
        QCOMPARE(retried.count(), 0);
        QCOMPARE(awaitTask(book.retryNamed("given-up.fit", folder.path())), 1);
        QCOMPARE(retried.count(), 1);
        // The list already shows it due.
        QCOMPARE(book.list()->attentionCount(), 1);
        QCOMPARE(awaitTask(book.retryNamed("all", folder.path())), 1);
        QCOMPARE(awaitTask(book.retryNamed("all", folder.path())), 0);
        QCOMPARE(retried.count(), 2);
        QCOMPARE(book.history().retryableKeys(), QStringList());
    }
};

QTEST_GUILESS_MAIN(RideBookTest)
#include "tst_ridebook.moc"
