/*
 * Checks a FolderWatch against real folders made in temporary directories. Each test starts a
 * watch, changes the disk and lets signal spies run the event loop until the watch reports. Three
 * of the tests run once per data row, covering changes to entries, folders that cannot be watched
 * yet or at all, and folders that vanish and return. The last two must show that a signal does not
 * come, so they use a second watch on another folder as a clock.
 */
#include "platform/folderwatch.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace velotta;

namespace {

// Creates the file or empties an existing one, and succeeds only if all four bytes are accepted.
// The file is closed on return.
bool touch(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("ride") == 4;
}

} // namespace

class FolderWatchTest : public QObject {
    Q_OBJECT

private slots:
    void reportsEntryChanges_data();
    void reportsEntryChanges();
    void cannotWatch_data();
    void cannotWatch();
    void comesBackToARecreatedFolder_data();
    void comesBackToARecreatedFolder();
    void newWatchReplacesTheOld();
    void cancelEndsTheWatch();
};

void FolderWatchTest::reportsEntryChanges_data() {
    using Change = std::function<bool(const QDir&)>;
    // QFETCH must name the same type as the column; the alias and the spelled-out std::function
    // are one type.
    QTest::addColumn<Change>("change");

    QTest::newRow("file added") << Change([](const QDir& dir) { return touch(dir.filePath("new.fit")); });
    QTest::newRow("file renamed") << Change(
        [](const QDir& dir) { return QFile::rename(dir.filePath("old.fit"), dir.filePath("renamed.fit")); });
    QTest::newRow("file removed") << Change(
        [](const QDir& dir) { return QFile::remove(dir.filePath("old.fit")); });
    QTest::newRow("folder added") << Change([](const QDir& dir) { return dir.mkdir("sub"); });
    // The file is made beside the watched folder, so the rename is the only change among the
    // folder's own entries.
    QTest::newRow("file moved in") << Change([](const QDir& dir) {
        return touch(dir.filePath("../outside.fit")) &&
               QFile::rename(dir.filePath("../outside.fit"), dir.filePath("inside.fit"));
    });
}

void FolderWatchTest::reportsEntryChanges() {
    QFETCH(std::function<bool(const QDir&)>, change);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.filePath("Activities"));
    QVERIFY(QDir().mkpath(dir.path()));
    // Has to exist before the watch starts: the rename and remove rows need it, and its creation
    // must not be what gets reported.
    QVERIFY(touch(dir.filePath("old.fit")));

    FolderWatch watch;
    QSignalSpy changed(&watch, &FolderWatch::changed);
    QVERIFY(watch.watch(dir.path()));
    QVERIFY(watch.isWatching());
    QCOMPARE(watch.folder(), dir.path());

    QVERIFY(change(dir));
    // Waits for a signal emitted from here on; the 30 seconds are only an upper bound, as the wait
    // ends with the first signal.
    QVERIFY(changed.wait(30'000));
}

void FolderWatchTest::cannotWatch_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<FolderWatch::State>("state");
    QTest::newRow("missing: waited for") << "missing" << FolderWatch::State::waitingForFolder;
    QTest::newRow("missing below a missing folder: waited for")
        << "gone/Zwift/Activities" << FolderWatch::State::waitingForFolder;
    // The path exists but is no folder, so waiting for it to appear would be pointless.
    QTest::newRow("a file: failed") << "file.fit" << FolderWatch::State::failed;
    QTest::newRow("empty path: idle") << "" << FolderWatch::State::idle;
}

void FolderWatchTest::cannotWatch() {
    QFETCH(QString, name);
    QFETCH(FolderWatch::State, state);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(touch(root.filePath("file.fit")));

    FolderWatch watch;
    QVERIFY(watch.watch(root.path())); // a watch that works, to be replaced
    // Created after the first watch() call, so it records only what the second one emits.
    QSignalSpy stateChanged(&watch, &FolderWatch::stateChanged);
    // Joining an empty name to the root would give the root itself, which can be watched.
    const QString folder = name.isEmpty() ? QString() : root.filePath(name);
    QVERIFY(!watch.watch(folder));
    QVERIFY(!watch.isWatching());
    QCOMPARE(watch.state(), state);
    // No event loop has run since watch(), so the signal must have been emitted before it
    // returned. Only the last state counts; others may come before it.
    QCOMPARE(stateChanged.last().at(0).value<FolderWatch::State>(), state);
    QCOMPARE(watch.folder(), folder);
}

void FolderWatchTest::comesBackToARecreatedFolder_data() {
    QTest::addColumn<QString>("removed"); // what is deleted, relative to the root; empty: missing at start
    QTest::newRow("folder deleted") << "Zwift/Activities";
    QTest::newRow("folder and its parent deleted") << "Zwift";
    QTest::newRow("folder missing from the start") << "";
}

void FolderWatchTest::comesBackToARecreatedFolder() {
    QFETCH(QString, removed);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.filePath("Zwift/Activities"));
    FolderWatch watch;
    QSignalSpy changed(&watch, &FolderWatch::changed);
    QSignalSpy stateChanged(&watch, &FolderWatch::stateChanged);

    if (removed.isEmpty()) {
        QVERIFY(!watch.watch(dir.path()));
    } else {
        QVERIFY(QDir().mkpath(dir.path()));
        QVERIFY(watch.watch(dir.path()));
        QVERIFY(QDir(root.filePath(removed)).removeRecursively());
        // Polling runs the event loop, through which the watch learns of the removal.
        QTRY_COMPARE(watch.state(), FolderWatch::State::waitingForFolder);
    }
    QCOMPARE(watch.state(), FolderWatch::State::waitingForFolder);
    // Signals left over from the start or the removal must not satisfy the checks below.
    changed.clear();
    stateChanged.clear();

    // Zwift makes the folder again (a new install, a restored backup) and writes a ride into it.
    QVERIFY(QDir().mkpath(dir.path()));
    QVERIFY(stateChanged.wait(30'000));
    // The first state change need not be the final one, so the state is polled until it settles.
    QTRY_COMPARE(watch.state(), FolderWatch::State::watching);
    QVERIFY(watch.isWatching());
    QVERIFY(changed.count() >= 1); // the folder may already hold rides
    changed.clear();
    QVERIFY(touch(dir.filePath("ride.fit")));
    QVERIFY(changed.wait(30'000));
}

void FolderWatchTest::newWatchReplacesTheOld() {
    QTemporaryDir first;
    QTemporaryDir second;
    QTemporaryDir third;
    QVERIFY(first.isValid() && second.isValid() && third.isValid());

    FolderWatch watch;
    FolderWatch witness;
    QSignalSpy changed(&watch, &FolderWatch::changed);
    QSignalSpy witnessChanged(&witness, &FolderWatch::changed);
    QVERIFY(watch.watch(first.path()));
    QVERIFY(watch.watch(second.path()));
    QCOMPARE(watch.folder(), second.path());
    QVERIFY(witness.watch(third.path()));

    // The old folder changes; two later changes seen by the witness prove its event would have
    // been delivered by now.
    QVERIFY(touch(first.filePath("a.fit")));
    QVERIFY(touch(third.filePath("c.fit")));
    QVERIFY(witnessChanged.wait(30'000));
    QVERIFY(QFile::remove(third.filePath("c.fit")));
    QTRY_VERIFY(witnessChanged.count() >= 2);
    QCOMPARE(changed.count(), 0);

    // Shows that the silence above came from the replacement and not from a watch that had stopped
    // working.
    QVERIFY(touch(second.filePath("b.fit")));
    QVERIFY(changed.wait(30'000));
}

void FolderWatchTest::cancelEndsTheWatch() {
    QTemporaryDir first;
    QTemporaryDir second;
    QVERIFY(first.isValid() && second.isValid());

    FolderWatch cancelled;
    FolderWatch witness;
    QSignalSpy cancelledChanged(&cancelled, &FolderWatch::changed);
    QSignalSpy witnessChanged(&witness, &FolderWatch::changed);
    QVERIFY(cancelled.watch(first.path()));
    QVERIFY(witness.watch(second.path()));
    cancelled.cancel();
    QVERIFY(!cancelled.isWatching());

    // Same order as in the replacement test: the change that must go unseen comes first, then two
    // that the witness has to see.
    QVERIFY(touch(first.filePath("a.fit")));
    QVERIFY(touch(second.filePath("b.fit")));
    QVERIFY(witnessChanged.wait(30'000));
    QVERIFY(QFile::remove(second.filePath("b.fit")));
    QTRY_VERIFY(witnessChanged.count() >= 2);
    QCOMPARE(cancelledChanged.count(), 0);
}

// Provides a main() with a QCoreApplication and no GUI. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(FolderWatchTest)
#include "tst_folderwatch.moc"
