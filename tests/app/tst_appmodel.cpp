#include "app/appmodel.h"
#include "app/ridebook.h"
#include "app/statustext.h"
#include "platform/loginitem.h"
#include "platform/preferences.h"
#include "platform/wakemonitor.h"
#include "support/app/modelrig.h"
#include "support/awaiting.h"
#include "support/fakebackend.h"
#include "support/fakereachability.h"
#include "support/memorystore.h"
#include "support/ridefolder.h"
#include "support/scriptedserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>

using namespace velotta;
using namespace std::chrono_literals;
using velotta::test::FakeBackend;
using velotta::test::FakeReachability;
using velotta::test::LatchedStore;
using velotta::test::ModelRig;
using velotta::test::RideFolder;
using velotta::test::ScriptedServer;
using Response = ScriptedServer::Response;

namespace {

template <typename T> void run(QCoro::Task<T> task) {
    QCoro::waitFor(task);
}

QByteArray tokenReply(const QString& access, const std::optional<QString>& email) {
    QJsonObject reply{{"access_token", access}, {"refresh_token", "r" + access}, {"expires_in", 3600}};
    if (email) {
        reply.insert("user", QJsonObject{{"email", *email}});
    }
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// A finished ride outside the rig's folder.
bool writeRide(const QString& path, Instant modified) {
    const QByteArray bytes = RideFolder::fitBytes(3000);
    QFile ride(path);
    return ride.open(QIODevice::WriteOnly) && ride.write(bytes) == bytes.size() && ride.flush() &&
           ride.setFileTime(modified.toDateTime(), QFileDevice::FileModificationTime);
}

RiderSession storedSession(const std::optional<QString>& email) {
    return RiderSession{"a", "r", Instant::now() + 3600, email};
}

// A session the backend hands out on the rig's clock.
RiderSession session(const ModelRig& rig, const QString& token = "t1") {
    return RiderSession{token, "r" + token, rig.clock.now() + 3600, QStringLiteral("rider@velotta.test")};
}

} // namespace

class TestAppModel : public QObject {
    Q_OBJECT
    // Wake-ups come from the test.
    WakeMonitor m_wake;

    // The rig's model with these tests' timings: requests give up after 2 s, the pairing polls and
    // retries at once with the back-off the program has, and wake-ups are the test's.
    AppModel::Services servicesOf(const ModelRig& rig, bool autoStart = false) {
        AppModel::Services s = rig.services(autoStart);
        s.api = s.api.withTimeout(2s);
        s.wakeMonitor = &m_wake;
        s.timing.pollInterval = 5ms;
        s.timing.errorBackoff = 5ms;
        s.timing.pairingBackoffLimit = AppModel::Timing().pairingBackoffLimit;
        return s;
    }
    AppModel& make(ModelRig& rig, bool autoStart = false) { return rig.make(servicesOf(rig, autoStart)); }

    // True once spy holds more than seen passes. A short pass can end inside the very call that
    // started it (the engine's thread may finish before the caller awaits it), so waiting for a
    // signal emitted after the call could miss it.
    static bool passEnds(QSignalSpy& spy, qsizetype seen) {
        return QTest::qWaitFor([&] { return spy.size() > seen; }, 30'000);
    }

private slots:
    // ---- start-up ----

    void startUpRestoresSignInAndFolder_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("withEmail");
        QTest::addColumn<bool>("chosenFolder");
        QTest::newRow("session with address") << true << true << true;
        QTest::newRow("session without address") << true << false << true;
        QTest::newRow("no session, default folder") << false << false << false;
    }
    void startUpRestoresSignInAndFolder() {
        QFETCH(bool, stored);
        QFETCH(bool, withEmail);
        QFETCH(bool, chosenFolder);
        ModelRig rig(
            stored ? std::optional(storedSession(withEmail ? std::optional<QString>("a@b.c") : std::nullopt))
                   : std::nullopt);
        if (!chosenFolder) {
            rig.preferences = std::make_shared<Preferences>(rig.data.filePath("other.ini"));
        }
        AppModel& model = make(rig);
        QCOMPARE(model.signedIn(), stored);
        if (stored) {
            QCOMPARE(*model.signedInEmail(), withEmail ? QStringLiteral("a@b.c") : QString());
        }
        QCOMPARE(*model.folder(),
                 chosenFolder ? rig.folder.path() : rig.data.filePath("home/Documents/Zwift/Activities"));
        QCOMPARE(model.isSetUp(), stored);
        QCOMPARE(model.statusLine(), stored ? QStringLiteral("Ready for your next Zwift ride")
                                            : QStringLiteral("Sign in to send your Zwift rides"));
    }

    void sentTotalComesFromTheLedger() {
        ModelRig rig(storedSession("a@b.c"));
        Ledger ledger;
        ledger.markSent("a.fit|3000", rig.clock.now());
        ledger.markSent("b.fit|3000", rig.clock.now());
        ledger.markFailed("c.fit|3000", "No connection", rig.clock.now());
        QVERIFY(!ledger.save(rig.data.filePath("Velotta/sent.json")));
        AppModel& model = rig.make(servicesOf(rig), false);
        QCOMPARE(model.sentTotal(), 0);
        QTRY_COMPARE(model.sentTotal(), 2);
        QCOMPARE(model.statusLine(), QStringLiteral("2 Zwift rides in Velotta"));
    }

    void storedFolderIsUsedEvenWhenMissing() {
        ModelRig rig(storedSession("a@b.c"));
        const QString missing = rig.data.filePath("gone/Activities");
        rig.preferences->setZwiftFolderPath(missing);
        AppModel& model = make(rig, true);
        QSignalSpy finished(&model, &AppModel::passFinished);
        QVERIFY(finished.wait(30'000));
        QCOMPARE(*model.folder(), missing);
        QVERIFY(model.lastResult()->folderUnreadable);
        QCOMPARE(model.statusLine(), QStringLiteral("Waiting for Zwift's first ride on this computer"));
    }

    void unreachableStoreIsNotASignOut_data() {
        QTest::addColumn<bool>("comesBack");
        QTest::newRow("store answers later") << true;
        QTest::newRow("store answers after the window") << false;
    }
    void unreachableStoreIsNotASignOut() {
        QFETCH(bool, comesBack);
        ModelRig rig(storedSession("a@b.c"));
        rig.addRide("a.fit");
        rig.store->setUnavailable(true);
        AppModel& model = rig.make(servicesOf(rig, true), false);
        QSignalSpy finished(&model, &AppModel::passFinished);
        QVERIFY(model.restoringSignIn());
        QVERIFY(!model.signedIn());
        QCOMPARE(model.statusLine(), QStringLiteral("Opening your saved sign-in"));
        if (comesBack) {
            rig.store->setUnavailable(false);
            QTRY_VERIFY(model.signedIn());
            QTRY_COMPARE(finished.size(), 1); // the start-up pass it had to put off
            QCOMPARE(finished.takeFirst().at(0).value<PassResult>().sent, 1);
        } else {
            rig.clock.set(rig.clock.now() + 3600); // the wall clock does not close the window
            rig.clock.advance(29);
            const int asked = rig.store->loads();
            QTRY_VERIFY(rig.store->loads() >= asked + 3); // it keeps asking inside the window
            QVERIFY(model.restoringSignIn());
            rig.clock.advance(2);
            QTRY_VERIFY(!model.restoringSignIn());
            QVERIFY(!model.signedIn());
            // Not "sign in": the rider is told what stands in the way.
            QCOMPARE(model.statusLine(), StatusText::keyringUnreachable());
            QVERIFY(!model.account()->storeReachable());
            // It keeps asking in the background and recovers by itself.
            const int later = rig.store->loads();
            QTRY_VERIFY(rig.store->loads() >= later + 2);
            rig.store->setUnavailable(false);
            QTRY_VERIFY(model.signedIn());
            QTRY_COMPARE(finished.size(), 1);
            QCOMPARE(finished.takeFirst().at(0).value<PassResult>().sent, 1);
            QVERIFY(model.account()->storeReachable());
        }
        QCOMPARE(rig.store->saves(), 0); // nothing was removed
    }

    // The main thread's event loop keeps turning while the store takes its time.
    void slowStoreNeverBlocksTheMainThread() {
        ModelRig rig;
        auto store = std::make_shared<LatchedStore>(storedSession("a@b.c"));
        rig.store = store;
        AppModel& model = rig.make(servicesOf(rig), false);
        QVERIFY(model.restoringSignIn());
        QTRY_COMPARE(store->waiting(), 1); // the start-up lookup is held in the store

        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(1);
        QTRY_VERIFY(ticks >= 5);
        model.signOut(); // also held, queued behind the lookup
        QVERIFY(!model.signedIn());
        const int before = ticks;
        QTRY_VERIFY(ticks >= before + 5);

        store->open();
        QTRY_VERIFY(!model.restoringSignIn());
        QTRY_VERIFY(!store->stored()); // asked in order: the lookup, then the removal
        QVERIFY(!model.signedIn());
    }

    // ---- scheduling ----

    void syncNowNeedsASignedInRider() {
        ModelRig rig;
        rig.addRide("a.fit");
        AppModel& model = make(rig, true);
        model.syncNow();
        QVERIFY(!model.isRunning());
        QCoreApplication::processEvents();
        QVERIFY(rig.backend.uploads().isEmpty());
    }

    void triggersDuringAPassAreDropped() {
        ModelRig rig(storedSession("a@b.c"));
        rig.addRide("a.fit");
        rig.addRide("b.fit");
        rig.addRide("c.fit");
        QPromise<void> gate;
        gate.start();
        rig.backend.state->gate = gate.future();
        AppModel& model = make(rig, true); // the start-up pass begins at once
        QSignalSpy finished(&model, &AppModel::passFinished);
        QTRY_COMPARE(rig.backend.uploads().size(), 1);
        QVERIFY(model.isRunning());
        QTRY_COMPARE(model.statusLine(), QStringLiteral("Sending your Zwift rides: 1 of 3"));
        QCOMPARE(model.sendingTotal(), 3);

        model.syncNow();
        emit m_wake.woke();
        QStringList lines;
        connect(&model, &AppModel::statusLineChanged, this, [&] { lines << model.statusLine(); });
        gate.finish();
        QVERIFY(finished.wait(30'000));
        // Every ride in flight is shown, and the pass ends on the new total.
        QCOMPARE(lines.mid(0, 2),
                 QStringList({"Sending your Zwift rides: 2 of 3", "Sending your Zwift rides: 3 of 3"}));
        QCOMPARE(lines.last(), QStringLiteral("3 Zwift rides in Velotta"));
        QVERIFY(!model.isRunning());
        QVERIFY(!model.isSending());
        QCOMPARE(model.sentTotal(), 3);
        QCOMPARE(model.statusLine(), QStringLiteral("3 Zwift rides in Velotta"));
        QVERIFY(model.lastCheckLine().startsWith(QStringLiteral("Last checked at ")));
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 1); // nothing was queued behind the pass
        QCOMPARE(rig.backend.uploads().size(), 3);
    }

    // "Try again" during a pass: the pass listed the folder before the ride was due, so the ride
    // goes out in a pass right after it, with no other trigger; with no pass running, at once.
    void retriedRidesGoOutAfterThePassInProgress() {
        ModelRig rig(storedSession("a@b.c"));
        rig.addRide("a.fit");
        QPromise<void> gate;
        gate.start();
        rig.backend.state->gate = gate.future();
        AppModel& model = make(rig, true);
        QSignalSpy finished(&model, &AppModel::passFinished);
        QTRY_COMPARE(rig.backend.uploads().size(), 1);
        QVERIFY(model.isRunning());

        rig.addRide("b.fit");
        model.sendRetried();
        gate.finish();
        QVERIFY(passEnds(finished, 0));
        QVERIFY(passEnds(finished, 1));
        QCOMPARE(rig.backend.uploads().size(), 2);

        rig.addRide("c.fit");
        model.sendRetried();
        QVERIFY(passEnds(finished, 2));
        QCOMPARE(rig.backend.uploads().size(), 3);
    }

    // A "--retry" handed to this copy: the ride is made due either way; the caller hears whether a
    // pass sends it now, which it cannot while the rider is signed out.
    void handedOverRetrySaysWhetherItSendsNow_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("signed out") << false;
    }
    void handedOverRetrySaysWhetherItSendsNow() {
        QFETCH(bool, signedIn);
        ModelRig rig(signedIn ? std::optional(storedSession("a@b.c")) : std::nullopt);
        rig.addRide("given-up.fit");
        Ledger ledger;
        for (int i = 0; i < Ledger::maxAttempts; ++i) {
            ledger.markFailed("given-up.fit|3000", "Server error", rig.clock.now() - 7200);
        }
        QVERIFY(!ledger.save(rig.data.filePath("Velotta/sent.json")));
        AppModel& model = make(rig);
        RideBook& book = *rig.book;
        connect(&book, &RideBook::retried, &model, &AppModel::sendRetried);
        QSignalSpy finished(&model, &AppModel::passFinished);
        QSignalSpy madeDue(&book, &RideBook::retried);
        std::optional<std::pair<int, bool>> answer;
        book.retryHandedOver("given-up.fit",
                             [&answer](int count, bool sendsNow) { answer.emplace(count, sendsNow); });
        QTRY_VERIFY(answer);
        QCOMPARE(*answer, std::make_pair(1, signedIn));
        QCOMPARE(madeDue.size(), 1);
        if (signedIn) {
            QVERIFY(passEnds(finished, 0));
            QCOMPARE(rig.backend.uploads().size(), 1);
        }
        QVERIFY(
            velotta::test::await(model.engine().ledger()).shouldTry("given-up.fit|3000", rig.clock.now()) !=
            signedIn);
    }

    void folderEventsAreDebounced() {
        ModelRig rig(storedSession("a@b.c"));
        auto services = servicesOf(rig, true);
        services.timing.settle = 300ms;
        AppModel& model = rig.make(std::move(services));
        QSignalSpy finished(&model, &AppModel::passFinished);
        QVERIFY(finished.wait(30'000)); // the start-up pass: nothing yet
        finished.clear();

        QElapsedTimer sinceLastEvent;
        for (int i = 0; i < 5; ++i) {
            rig.addRide(QStringLiteral("ride-%1.fit").arg(i));
            sinceLastEvent.start();
        }
        QVERIFY(finished.wait(5000));
        QVERIFY2(sinceLastEvent.elapsed() >= 300, "a pass started before the folder settled");
        QCOMPARE(finished.takeFirst().at(0).value<PassResult>().sent, 5);
        QVERIFY(!finished.wait(600)); // one pass for the whole burst
    }

    // Events keep coming, each inside the settle delay of the one before: a throttle would start a
    // pass while the folder is still changing; the debounce waits for the last.
    void folderEventsSpacedInsideTheSettleDelay() {
        ModelRig rig(storedSession("a@b.c"));
        auto services = servicesOf(rig, true);
        services.timing.settle = 400ms;
        AppModel& model = rig.make(std::move(services));
        QSignalSpy finished(&model, &AppModel::passFinished);
        QVERIFY(finished.wait(30'000)); // the start-up pass: nothing yet
        finished.clear();

        QElapsedTimer sinceLastEvent;
        for (int i = 0; i < 6; ++i) {
            rig.addRide(QStringLiteral("spaced-%1.fit").arg(i));
            sinceLastEvent.start();
            QTest::qWait(150); // the folder keeps changing for 900 ms, longer than the settle delay
            QCOMPARE(finished.size(), 0);
        }
        QVERIFY(finished.wait(5000));
        QVERIFY2(sinceLastEvent.elapsed() >= 400, "a pass started before the folder settled");
        QCOMPARE(finished.takeFirst().at(0).value<PassResult>().sent, 6);
    }

    // The timings the program is built with.
    void defaultTimings() {
        const AppModel::Timing timing;
        QCOMPARE(timing.settle, 70s);
        QCOMPARE(timing.periodic, 300s);
        QCOMPARE(timing.pollInterval, 2s);
        QCOMPARE(timing.errorBackoff, 5s);
        QCOMPARE(timing.pairingMargin, 15s);
        QCOMPARE(timing.storeRetryWindow, 30s);
        QCOMPARE(timing.pairingBackoffLimit, 60s);
        // And they reach the model's parts unchanged.
        ModelRig rig;
        AppModel::Services services = servicesOf(rig);
        services.timing = AppModel::Timing();
        AppModel& model = rig.make(std::move(services));
        QCOMPARE(model.timing().settle, 70s);
        QCOMPARE(model.timing().periodic, 300s);
    }

    // ---- the Zwift folder found on Linux ----

    // Zwift under Proton keeps its rides inside Steam's prefix; the model looks there, off the main
    // thread, before it watches and runs the first pass. A saved choice is never replaced.
    void defaultFolderIsFoundInAProtonPrefix_data() {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("no choice saved: the prefix") << false;
        QTest::newRow("choice saved: the choice") << true;
    }
    void defaultFolderIsFoundInAProtonPrefix() {
        QFETCH(bool, chosen);
        ModelRig rig(storedSession("a@b.c"));
        if (!chosen) {
            rig.preferences = std::make_shared<Preferences>(rig.data.filePath("other.ini"));
        }
        const QString home = rig.data.filePath("home");
        const QString proton = home + "/.local/share/Steam/steamapps/compatdata/1234/pfx/drive_c/users/"
                                      "steamuser/Documents/Zwift/Activities";
        QVERIFY(QDir().mkpath(proton));
        QVERIFY(writeRide(proton + "/2026-12-01-10-00-00.fit", rig.clock.now() - 3600));

        auto services = servicesOf(rig, true);
        services.zwiftEnvironment = ZwiftFolder::Environment{home, QString(), QString()};
        AppModel& model = rig.make(std::move(services));
        QSignalSpy finished(&model, &AppModel::passFinished);
        QVERIFY(finished.wait(30'000));
        QCOMPARE(*model.folder(), chosen ? rig.folder.path() : QDir::cleanPath(proton));
        // The first pass already ran on the folder found.
        QCOMPARE(finished.takeFirst().at(0).value<PassResult>().sent, chosen ? 0 : 1);
        if (!chosen) {
            QCOMPARE(model.defaultFolder(), QDir::cleanPath(proton));
        }
    }

    // ---- the network ----

    // After a wake-up the pass waits for the network (at most networkWait), then runs.
    void wakePassWaitsForTheNetwork_data() {
        QTest::addColumn<bool>("comesBack");
        QTest::newRow("network comes back") << true;
        QTest::newRow("network stays away: the bound") << false;
    }
    void wakePassWaitsForTheNetwork() {
        QFETCH(bool, comesBack);
        ModelRig rig(storedSession("a@b.c"));
        FakeReachability network(true);
        auto services = servicesOf(rig, true);
        services.reachability = &network;
        services.timing.networkWait = comesBack ? 1h : 300ms;
        AppModel& model = rig.make(std::move(services));
        QSignalSpy finished(&model, &AppModel::passFinished);
        QVERIFY(finished.wait(30'000));
        finished.clear();

        network.setOnline(false);
        rig.addRide("a.fit");
        QElapsedTimer sinceWake;
        sinceWake.start();
        emit m_wake.woke();
        QVERIFY(!finished.wait(150)); // nothing starts while the network is away
        QVERIFY(!model.isRunning());
        QCOMPARE(rig.backend.uploads().size(), 0);
        if (comesBack) {
            network.setOnline(true);
        }
        QVERIFY(finished.wait(5000));
        if (!comesBack) {
            QVERIFY2(sinceWake.elapsed() >= 300, "the wake pass did not wait for the network");
        }
        QCOMPARE(finished.takeFirst().at(0).value<PassResult>().sent, 1);
    }

    // Rides left waiting because the server could not be reached go when the network comes back;
    // a network coming back with nothing waiting starts nothing.
    void networkBackSendsWaitingRides() {
        ModelRig rig(storedSession("a@b.c"));
        FakeReachability network(true);
        rig.addRide("a.fit");
        rig.backend.state->uploadAnswers = {UploadOutcome::unreachable("No connection")};
        auto services = servicesOf(rig, true);
        services.reachability = &network;
        AppModel& model = rig.make(std::move(services));
        QSignalSpy finished(&model, &AppModel::passFinished);
        QVERIFY(finished.wait(30'000));
        const PassResult first = finished.takeFirst().at(0).value<PassResult>();
        QVERIFY(first.offline || first.waiting > 0);
        QCOMPARE(first.sent, 0);

        network.setOnline(false);
        network.setOnline(true);
        QVERIFY(passEnds(finished, 0));
        QCOMPARE(finished.takeFirst().at(0).value<PassResult>().sent, 1);

        // Nothing is waiting now: another return of the network starts no pass.
        network.setOnline(false);
        network.setOnline(true);
        QVERIFY(!finished.wait(200));
    }

    // ---- the folder watch ----

    // A folder deleted and made again is watched again: a ride written into it is sent after the
    // settle delay, not at the next timer pass.
    void recreatedFolderIsWatchedAgain() {
        ModelRig rig(storedSession("a@b.c"));
        auto services = servicesOf(rig, true);
        services.timing.settle = 200ms;
        AppModel& model = rig.make(std::move(services));
        QSignalSpy finished(&model, &AppModel::passFinished);
        QVERIFY(finished.wait(30'000));
        finished.clear();

        QVERIFY(QDir(rig.folder.path()).removeRecursively());
        QVERIFY(finished.wait(5000)); // the folder going away is a change too
        finished.clear();
        QVERIFY(QDir().mkpath(rig.folder.path()));
        QVERIFY(finished.wait(5000)); // and so is its return
        finished.clear();
        rig.addRide("back.fit");
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.takeFirst().at(0).value<PassResult>().sent, 1);
    }

    // A folder that cannot be watched is said in the status, with how often it is still checked:
    // here a file stood where the folder should be when the watch was set, and a folder replaced it.
    void unwatchableFolderIsReported() {
        ModelRig rig(storedSession("a@b.c"));
        const QString swapped = rig.data.filePath("Activities");
        QFile file(swapped);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        rig.preferences->setZwiftFolderPath(swapped);
        auto services = servicesOf(rig, true);
        services.timing.periodic = 5min;
        AppModel& model = rig.make(std::move(services));
        QSignalSpy finished(&model, &AppModel::passFinished);
        QVERIFY(finished.wait(30'000));
        QVERIFY(model.lastResult()->folderUnreadable); // the pass says why first

        QVERIFY(QFile::remove(swapped));
        QVERIFY(QDir().mkpath(swapped));
        QVERIFY(writeRide(swapped + "/a.fit", rig.clock.now() - 3600));
        const qsizetype seen = finished.size();
        model.syncNow();
        QVERIFY(passEnds(finished, seen));
        QCOMPARE(model.lastResult()->sent, 1);
        QCOMPARE(
            model.statusLine(),
            QStringLiteral("Velotta can't watch the Zwift folder; it checks for new rides every 5 minutes"));

        const qsizetype before = finished.size();
        model.useFolder(swapped); // watching it again succeeds now
        QVERIFY(passEnds(finished, before));
        QCOMPARE(model.statusLine(), QStringLiteral("1 Zwift ride in Velotta"));
    }

    void timerAndWakeStartPasses_data() {
        QTest::addColumn<bool>("wake");
        QTest::newRow("wake-up") << true;
        QTest::newRow("periodic timer") << false;
    }
    void timerAndWakeStartPasses() {
        QFETCH(bool, wake);
        ModelRig rig(storedSession("a@b.c"));
        auto services = servicesOf(rig, true);
        if (!wake) {
            services.timing.periodic = 100ms;
        }
        AppModel& model = rig.make(std::move(services));
        QSignalSpy finished(&model, &AppModel::passFinished);
        QVERIFY(finished.wait(30'000));
        finished.clear();
        rig.addRide("a.fit"); // the folder watch waits an hour here: only the trigger under test fires
        if (wake) {
            emit m_wake.woke();
        }
        QVERIFY(passEnds(finished, 0));
        QCOMPARE(finished.takeFirst().at(0).value<PassResult>().sent, 1);
    }

    void needsSignInSignsOutOnlyWithAnEmptyStore_data() {
        QTest::addColumn<bool>("renewalRefused");
        QTest::newRow("renewal refused: store emptied") << true;
        QTest::newRow("refused twice: session kept") << false;
    }
    void needsSignInSignsOutOnlyWithAnEmptyStore() {
        QFETCH(bool, renewalRefused);
        ModelRig rig(storedSession("a@b.c"));
        rig.addRide("a.fit");
        rig.backend.state->uploadAnswers = {UploadOutcome::unauthorized(), UploadOutcome::unauthorized()};
        rig.backend.state->refreshAnswers = {renewalRefused
                                                 ? FakeBackend::Renewal(std::optional<RiderSession>())
                                                 : FakeBackend::Renewal(std::optional(session(rig)))};
        AppModel& model = make(rig, true);
        QSignalSpy finished(&model, &AppModel::passFinished);
        QVERIFY(finished.wait(30'000));
        QVERIFY(finished.takeFirst().at(0).value<PassResult>().needsSignIn);
        QCOMPARE(model.signedIn(), !renewalRefused);
        if (renewalRefused) {
            QCOMPARE(model.statusLine(), QStringLiteral("Sign in to send your Zwift rides"));
        }
    }

    void chooseFolder_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void chooseFolder() {
        QFETCH(bool, confirmed);
        ModelRig rig(storedSession("a@b.c"));
        AppModel& model = make(rig);
        RideFolder other;
        other.write("a.fit", 3000, rig.clock.now() - 3600);
        QStringList asked;
        model.setFolderChooser([&](const QString& start, const QString& message, const QString& confirm) {
            asked = {start, message, confirm};
            return confirmed ? std::optional(other.path()) : std::nullopt;
        });
        QSignalSpy finished(&model, &AppModel::passFinished);
        QSignalSpy activated(&model, &AppModel::activateRequested);
        model.chooseFolder();
        QCOMPARE(asked, QStringList({rig.folder.path(), "Choose the folder Zwift saves your rides in.",
                                     "Use this folder"}));
        QCOMPARE(activated.size(), 1);
        QCOMPARE(*model.folder(), confirmed ? other.path() : rig.folder.path());
        QCOMPARE(*rig.preferences->zwiftFolderPath(), confirmed ? other.path() : rig.folder.path());
        if (confirmed) {
            QVERIFY(passEnds(finished, 0));
            QCOMPARE(finished.takeFirst().at(0).value<PassResult>().sent, 1);
        } else {
            QVERIFY(!model.isRunning());
        }
    }

    // ---- e-mail and password sign-in ----

    void emailCodeSignIn() {
        ModelRig rig;
        AppModel& model = make(rig);
        model.signInFlow()->setEmail(QStringLiteral("  Rider@Example.COM\t"));
        rig.server->enqueue(Response::json(200, QByteArray("{}")));
        run(model.signInFlow()->sendCodeJob());
        QCOMPARE(rig.server->requests().size(), 1);
        QCOMPARE(rig.server->requests()[0].target, QByteArray("/auth/v1/otp"));
        QCOMPARE(rig.server->requests()[0].json(),
                 (QJsonObject{{"email", "rider@example.com"}, {"create_user", false}}));
        QCOMPARE(model.signInFlow()->stage(), AppModel::SignInStage::code);
        QCOMPARE(model.signInFlow()->email(),
                 QStringLiteral("  Rider@Example.COM\t")); // the field keeps what was typed

        // A wrong code keeps the stage and the typed code, and says why.
        model.signInFlow()->setCode(QStringLiteral("123 456"));
        rig.server->enqueue(Response::json(403, QByteArray("{\"code\":403,\"error_code\":\"otp_expired\","
                                                           "\"msg\":\"Token has expired or is invalid\"}")));
        run(model.signInFlow()->verifyJob());
        QCOMPARE(rig.server->requests()[1].json().value("token").toString(), QStringLiteral("123456"));
        QCOMPARE(model.signInFlow()->errorText(), SignInError::wrongCode().message());
        QCOMPARE(model.signInFlow()->stage(), AppModel::SignInStage::code);
        QCOMPARE(model.signInFlow()->code(), QStringLiteral("123 456"));
        QVERIFY(!model.signInFlow()->working());

        // A reply without an address signs in under the typed one.
        rig.server->enqueue(Response::json(200, tokenReply("acc", std::nullopt)));
        run(model.signInFlow()->verifyJob());
        QCOMPARE(model.signedInEmail(), std::optional<QString>("rider@example.com"));
        QCOMPARE(model.signInFlow()->stage(), AppModel::SignInStage::email);
        QCOMPARE(model.signInFlow()->code(), QString());
        QVERIFY(!model.signInFlow()->error());
        QCOMPARE(rig.store->stored()->accessToken, QStringLiteral("acc"));
    }

    void addressWithoutAtSignSendsNothing() {
        ModelRig rig;
        AppModel& model = make(rig);
        model.signInFlow()->setEmail(QStringLiteral("rider.example.com"));
        run(model.signInFlow()->sendCodeJob());
        QVERIFY(rig.server->requests().isEmpty());
        QVERIFY(!model.signInFlow()->working());
        QVERIFY(!model.signInFlow()->error());
    }

    void reviewAccountUsesAPassword() {
        ModelRig rig;
        AppModel& model = make(rig);
        model.signInFlow()->setEmail(QStringLiteral(" Review@Velotta.TEST "));
        run(model.signInFlow()->sendCodeJob());
        QVERIFY(rig.server->requests().isEmpty());
        QCOMPARE(model.signInFlow()->stage(), AppModel::SignInStage::password);

        model.signInFlow()->setPassword(QStringLiteral(" pass word "));
        rig.server->enqueue(Response::json(
            400,
            QByteArray("{\"error_code\":\"invalid_credentials\",\"msg\":\"Invalid login credentials\"}")));
        run(model.signInFlow()->verifyJob());
        QCOMPARE(model.signInFlow()->errorText(), SignInError::wrongPassword().message());
        rig.server->enqueue(Response::json(200, tokenReply("acc", QStringLiteral("review@velotta.test"))));
        run(model.signInFlow()->verifyJob());
        QCOMPARE(rig.server->requests()[1].target, QByteArray("/auth/v1/token?grant_type=password"));
        QCOMPARE(rig.server->requests()[1].json(),
                 (QJsonObject{{"email", "review@velotta.test"}, {"password", " pass word "}}));
        QCOMPARE(model.signedInEmail(), std::optional<QString>("review@velotta.test"));
        QCOMPARE(model.signInFlow()->password(), QString());
    }

    void oneRequestAtATime() {
        ModelRig rig;
        auto services = servicesOf(rig);
        services.api = services.api.withTimeout(300ms);
        AppModel& model = rig.make(std::move(services));
        model.signInFlow()->setEmail(QStringLiteral("rider@example.com"));
        rig.server->enqueue(Response::hang());
        QSignalSpy working(model.signInFlow(), &SignInFlow::workingChanged);
        model.signInFlow()->sendCode();
        QVERIFY(model.signInFlow()->working());
        model.signInFlow()->sendCode();
        model.signInFlow()->verify();
        QVERIFY(working.wait(5000)); // the time-out ends the first request
        QVERIFY(!model.signInFlow()->working());
        QCOMPARE(rig.server->requests().size(), 1);
        QCOMPARE(model.signInFlow()->errorText(), SignInError::network().message());
        QCOMPARE(model.signInFlow()->stage(), AppModel::SignInStage::email);
    }

    // A backend that never answers the logout holds nothing up: the rider is signed out at once and
    // the store is emptied; the logout carries the session's token.
    void signOutNeverWaitsForTheBackend() {
        ModelRig rig(RiderSession{"t1", "rt1", Instant::now() + 3600, QStringLiteral("rider@velotta.test")});
        AppModel& model = make(rig);
        QVERIFY(model.signedIn());
        rig.server->enqueue(Response::hang());
        QSignalSpy received(rig.server.get(), &ScriptedServer::requestReceived);
        model.signOut();
        QVERIFY(!model.signedIn());
        QTRY_VERIFY(!rig.store->stored());
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 10'000);
        const auto request = rig.server->requests().last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/auth/v1/logout?scope=local"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer t1"));
        QCOMPARE(request.header("apikey"), QByteArray("anon-key"));
        // Signing in again while the logout still hangs works as ever.
        model.signInFlow()->setEmail("rider@example.com");
        model.signInFlow()->setCode("111111");
        rig.server->enqueue(Response::json(200, tokenReply("t2", QStringLiteral("rider@example.com"))));
        run(model.signInFlow()->verifyJob());
        QVERIFY(model.signedIn());
        QCOMPARE(rig.store->stored()->accessToken, QStringLiteral("t2"));
    }

    void signInAppliesOpenAtLoginOnceAndSignOutKeepsTheLedger() {
        ModelRig rig;
        rig.addRide("a.fit");
        AppModel& model = make(rig);
        QSignalSpy finished(&model, &AppModel::passFinished);
        QVERIFY(!model.openAtLogin());

        model.signInFlow()->setEmail("rider@example.com");
        model.signInFlow()->setCode("111111");
        rig.server->enqueue(Response::json(200, tokenReply("acc", QStringLiteral("rider@example.com"))));
        run(model.signInFlow()->verifyJob());
        QVERIFY(model.openAtLogin());
        QVERIFY(QFile::exists(rig.loginItem->filePath()));
        QVERIFY(rig.preferences->hasOpenAtLoginSet());
        QTRY_COMPARE(finished.size(), 1); // a completed sign-in starts a pass
        QCOMPARE(model.sentTotal(), 1);

        model.setOpenAtLogin(false);
        QVERIFY(!model.openAtLogin());
        rig.server->enqueue(Response::answer(204));
        model.signOut();
        QVERIFY(!model.signedIn());
        QTRY_VERIFY(!rig.store->stored()); // the store is told off the main thread
        QVERIFY(!model.lastResult());
        QCOMPARE(model.sentTotal(), 1);
        // And the backend, so that the session's refresh token stops working.
        QTRY_COMPARE(rig.server->requests().size(), 2); // the rides go to a fake; the rest comes here
        QCOMPARE(rig.server->requests()[1].target, QByteArray("/auth/v1/logout?scope=local"));
        QCOMPARE(rig.server->requests()[1].header("Authorization"), QByteArray("Bearer acc"));

        model.signInFlow()->setCode("222222");
        rig.server->enqueue(Response::json(200, tokenReply("acc2", QStringLiteral("rider@example.com"))));
        run(model.signInFlow()->verifyJob());
        QVERIFY(!model.openAtLogin()); // the rider's choice stands
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(finished.takeLast().at(0).value<PassResult>(), PassResult()); // nothing sent twice
        QCOMPARE(model.sentTotal(), 1);
    }

    // ---- pairing ----

    void pairingSignsIn() {
        ModelRig rig;
        AppModel& model = make(rig);
        rig.server->enqueue(Response::json(200, rig.pairingReply("A", 600)));
        rig.server->enqueue(Response::json(200, QByteArray("{\"status\":\"waiting\"}")));
        rig.server->enqueue(Response::json(
            200, QByteArray("{\"status\":\"approved\",\"access_token\":\"x\",\"refresh_token\":\"y\"}")));
        QSignalSpy pairing(model.phonePairing(), &PhonePairing::pairingChanged);
        run(model.phonePairing()->run());
        QCOMPARE(model.signedInEmail(), std::optional<QString>(QString())); // approved without an address
        QVERIFY(!model.phonePairing()->pairing());
        QCOMPARE(pairing.size(), 2); // shown, then cleared
        const auto& requests = rig.server->requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0].json(), QJsonObject({{"action", "start"}}));
        QCOMPARE(requests[2].json(), QJsonObject({{"action", "poll"}, {"code", "A"}, {"secret", "s-A"}}));
        QCOMPARE(rig.store->stored()->accessToken, QStringLiteral("x"));

        // Signed out again (the backend is told), a new pairing loop starts afresh.
        rig.server->enqueue(Response::answer(204));
        model.signOut();
        QTRY_COMPARE(rig.server->requests().size(), 4);
        QCOMPARE(rig.server->requests()[3].target, QByteArray("/auth/v1/logout?scope=local"));
        QSignalSpy received(rig.server.get(), &ScriptedServer::requestReceived);
        model.phonePairing()->start();
        QVERIFY(received.wait(30'000));
        QCOMPARE(rig.server->requests()[4].json(), QJsonObject({{"action", "start"}}));
        model.phonePairing()->stop();
    }

    void pairingIsRenewedWhenItRunsOut_data() {
        QTest::addColumn<bool>("nearExpiry"); // else the backend answers expired
        QTest::newRow("10 s left") << true;
        QTest::newRow("expired answer") << false;
    }
    void pairingIsRenewedWhenItRunsOut() {
        QFETCH(bool, nearExpiry);
        ModelRig rig;
        AppModel& model = make(rig);
        // A near its end is polled once more, then replaced before the next poll; an expired answer
        // replaces it at once.
        rig.server->enqueue(Response::json(200, rig.pairingReply("A", nearExpiry ? 10 : 600)));
        rig.server->enqueue(Response::json(200, nearExpiry ? QByteArray("{\"status\":\"waiting\"}")
                                                           : QByteArray("{\"status\":\"expired\"}")));
        rig.server->enqueue(Response::json(200, rig.pairingReply("B", 600)));
        rig.server->enqueue(Response::json(
            200, QByteArray("{\"status\":\"approved\",\"access_token\":\"x\",\"refresh_token\":\"y\"}")));
        // The pairing really runs out while its poll is answered.
        connect(rig.server.get(), &ScriptedServer::requestReceived, this, [&rig, nearExpiry](int index) {
            if (index == 1 && !nearExpiry) {
                rig.clock.advance(600);
            }
        });
        int waits = 0;
        model.phonePairing()->setSleeper(
            [&waits](std::chrono::milliseconds, std::shared_ptr<CancelFlag> job) {
                ++waits;
                return CancelFlag::sleep(1ms, job);
            });
        run(model.phonePairing()->run());
        QVERIFY(model.signedIn());
        QCOMPARE(waits, nearExpiry ? 1 : 0); // an expiry starts the next pairing without waiting
        const auto& requests = rig.server->requests();
        QCOMPARE(requests.size(), 4);
        QCOMPARE(requests[2].json(), QJsonObject({{"action", "start"}}));
        QCOMPARE(requests[3].json().value("code").toString(), QStringLiteral("B"));
    }

    // A server that fails every pairing call is asked a handful of times a minute, not in a loop.
    void pairingBacksOffOnFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("server error") << 503 << QByteArray("{}");
        QTest::newRow("expired while still valid") << 200 << QByteArray("{\"status\":\"expired\"}");
        QTest::newRow("approved without tokens") << 200 << QByteArray("{\"status\":\"approved\"}");
        QTest::newRow("refused") << 404 << QByteArray("{}");
    }
    void pairingBacksOffOnFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        ModelRig rig;
        // Every start answers with a valid pairing; every poll fails.
        rig.server->enqueue(Response::json(200, rig.pairingReply("A", 3600)));
        connect(rig.server.get(), &ScriptedServer::requestReceived, this, [&](int) {
            rig.server->enqueue(Response::json(status, answer));
            rig.server->enqueue(Response::json(200, rig.pairingReply("A", 3600)));
        });

        // The timings the program is built with; waits pass on a fake clock, and the loop is
        // stopped a minute in, or when it runs away.
        PhonePairing::Timing timing;
        QCOMPARE(timing.errorBackoff, 5s);
        QCOMPARE(timing.backoffLimit, 60s);
        PhonePairing pairing(servicesOf(rig).api, rig.clock.clock(), timing, [] { return false; });
        std::chrono::milliseconds elapsed{0};
        QList<std::chrono::milliseconds> waits;
        pairing.setSleeper([&](std::chrono::milliseconds wait, std::shared_ptr<CancelFlag> job) {
            waits << wait;
            elapsed += wait;
            rig.clock.advance(std::chrono::duration<double>(wait).count());
            if (elapsed >= 60s) {
                pairing.stop();
            }
            return CancelFlag::sleep(0ms, job);
        });
        connect(rig.server.get(), &ScriptedServer::requestReceived, this, [&](int index) {
            if (index > 100) {
                pairing.stop();
            }
        });
        run(pairing.run());
        const int requests = int(rig.server->requests().size());
        QVERIFY2(requests <= 10, qPrintable(QStringLiteral("%1 requests in a minute").arg(requests)));
        QCOMPARE(waits, QList<std::chrono::milliseconds>({5s, 10s, 20s, 40s}));
    }

    void failedPollShowsWhyAndTriesTheSamePairing() {
        ModelRig rig;
        AppModel& model = make(rig);
        rig.server->enqueue(Response::json(200, rig.pairingReply("A", 600)));
        rig.server->enqueue(Response::json(404, QByteArray("{}")));
        rig.server->enqueue(Response::json(
            200, QByteArray("{\"status\":\"approved\",\"access_token\":\"x\",\"refresh_token\":\"y\"}")));
        QSignalSpy errors(model.phonePairing(), &PhonePairing::pairErrorChanged);
        run(model.phonePairing()->run());
        QCOMPARE(errors.size(), 2); // shown, then cleared by the sign-in
        QCOMPARE(rig.server->requests().size(), 3);
        QCOMPARE(rig.server->requests()[2].json().value("code").toString(), QStringLiteral("A"));
        QVERIFY(model.signedIn());
    }

    void leavingThePairingViewKeepsThePairing() {
        ModelRig rig;
        AppModel& model = make(rig);
        rig.server->enqueue(Response::json(200, rig.pairingReply("A", 600)));
        rig.server->setFallback(Response::json(200, QByteArray("{\"status\":\"waiting\"}")));
        QSignalSpy requests(rig.server.get(), &ScriptedServer::requestReceived);
        auto loop = model.phonePairing()->run();
        QTRY_VERIFY(requests.size() >= 3);
        model.phonePairing()->stop();
        QCoro::waitFor(loop); // ends once the poll in flight is back
        const qsizetype before = rig.server->requests().size();
        QCOMPARE(model.phonePairing()->pairingLink(), QStringLiteral("https://velotta.test/pair/A"));

        rig.server->enqueue(Response::json(
            200, QByteArray("{\"status\":\"approved\",\"access_token\":\"x\",\"refresh_token\":\"y\"}")));
        rig.server->setFallback(Response::json(500, QByteArray()));
        run(model.phonePairing()->run());
        QCOMPARE(rig.server->requests()[before].json().value("action").toString(), QStringLiteral("poll"));
        QVERIFY(model.signedIn());
    }
};

QTEST_GUILESS_MAIN(TestAppModel)
#include "tst_appmodel.moc"
