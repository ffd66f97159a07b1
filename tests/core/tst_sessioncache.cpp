// The layer in front of the secret store: a session (or its removal) the store did not take is
// held, answered and offered again, and never loses to the older session still in the store.
#include "core/sessioncache.h"
#include "support/memorystore.h"

#include <QTest>

using namespace velotta;
using velotta::test::MemoryStore;
using State = SessionStore::Lookup::State;

namespace {

// Sessions made here differ only in their tokens and share one fixed expiry, so a comparison tells
// which write an answer came from.
RiderSession session(const QString& token) {
    return RiderSession{token, "refresh-" + token, Instant::fromReferenceSeconds(800'000'000), {}};
}

enum class Fault { none, refusesWrites, unavailable };

// Sets both switches on each call, so choosing one fault clears the other and Fault::none gives a
// working store again.
void setFault(MemoryStore& store, Fault fault) {
    store.setRefusesWrites(fault == Fault::refusesWrites);
    store.setUnavailable(fault == Fault::unavailable);
}

} // namespace

class TestSessionCache : public QObject {
    Q_OBJECT

private slots:
    void heldUntilTheStoreTakesIt_data() {
        // The fault travels as an int, which QtTest can carry without a metatype declaration for
        // the enum; the test casts it back.
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("removal");
        QTest::newRow("writes lost, renewal") << int(Fault::refusesWrites) << false;
        QTest::newRow("store away, renewal") << int(Fault::unavailable) << false;
        QTest::newRow("writes lost, sign-out") << int(Fault::refusesWrites) << true;
        QTest::newRow("store away, sign-out") << int(Fault::unavailable) << true;
    }
    void heldUntilTheStoreTakesIt() {
        QFETCH(int, fault);
        QFETCH(bool, removal);
        // The store starts out with "old", so an answer read past the cache would show at once as
        // the wrong session.
        auto store = std::make_shared<MemoryStore>(session("old"));
        SessionCache cache(store);
        setFault(*store, Fault(fault));

        const std::optional<RiderSession> newest = removal ? std::nullopt : std::optional(session("new"));
        QVERIFY(!cache.write(newest));
        QVERIFY(cache.holding());
        QCOMPARE(store->stored(), std::optional(session("old")));

        // Every read answers with what is held, however often the store fails.
        for (int i = 0; i < 2; ++i) {
            const auto lookup = cache.lookup();
            QCOMPARE(lookup.state, removal ? State::empty : State::found);
            QCOMPARE(lookup.session, newest);
            QVERIFY(lookup.held);
            QCOMPARE(cache.load(), newest);
        }

        // The first read after the store recovers leaves the held answer in it.
        setFault(*store, Fault::none);
        // No write comes between the recovery and this read: lookup itself offers the held value
        // to the store, and since the store takes it, the same answer already says held is false.
        const auto lookup = cache.lookup();
        QCOMPARE(lookup.session, newest);
        QVERIFY(!lookup.held);
        QVERIFY(!cache.holding());
        QCOMPARE(store->stored(), newest);
        QCOMPARE(cache.lookup().session, newest); // now from the store itself
    }

    void signingOutDropsAHeldSession() {
        auto store = std::make_shared<MemoryStore>(session("old"));
        SessionCache cache(store);
        store->setRefusesWrites(true);
        QVERIFY(!cache.write(session("new")));
        // The refused removal has to take the place of the held "new". If the session stayed held
        // instead, a recovered store would be handed "new" and the rider would be signed in again.
        QVERIFY(!cache.write(std::nullopt));
        QCOMPARE(cache.lookup().state, State::empty);
        store->setRefusesWrites(false);
        QCOMPARE(cache.lookup().state, State::empty);
        QCOMPARE(store->stored(), std::nullopt);
    }

    void aLaterWriteThatTakesReplacesWhatIsHeld() {
        auto store = std::make_shared<MemoryStore>(session("old"));
        SessionCache cache(store);
        store->setRefusesWrites(true);
        QVERIFY(!cache.write(session("new")));
        // Nothing is read after the store recovers, so "new" is still held when "newer" goes
        // straight in. The cache must drop it then, or the next lookup would offer "new" over the
        // newer session.
        store->setRefusesWrites(false);
        QVERIFY(cache.write(session("newer")));
        QVERIFY(!cache.holding());
        const auto lookup = cache.lookup();
        QCOMPARE(lookup.session, std::optional(session("newer")));
        QVERIFY(!lookup.held);
    }

    void withNothingHeldTheStoreAnswers_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("state");
        QTest::newRow("found") << int(Fault::none) << true << int(State::found);
        QTest::newRow("empty") << int(Fault::none) << false << int(State::empty);
        // A session is stored in this row, so the answer has to tell a store that can't be reached
        // from one that is empty.
        QTest::newRow("unavailable") << int(Fault::unavailable) << true << int(State::unavailable);
    }
    void withNothingHeldTheStoreAnswers() {
        QFETCH(int, fault);
        QFETCH(bool, stored);
        QFETCH(int, state);
        auto store = std::make_shared<MemoryStore>(stored ? std::optional(session("s")) : std::nullopt);
        SessionCache cache(store);
        setFault(*store, Fault(fault));
        const auto lookup = cache.lookup();
        QCOMPARE(int(lookup.state), state);
        QVERIFY(!lookup.held);
        QCOMPARE(store->saves(), 0); // a plain read writes nothing
    }
};

QTEST_GUILESS_MAIN(TestSessionCache)
#include "tst_sessioncache.moc"
