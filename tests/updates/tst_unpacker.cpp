/*
 * Tests Unpacker::unpack with archives written on the spot: a plain tree must come out whole, and
 * harmful or oversized ones must be refused. The refusal cases are rows of entries that share one
 * test body, which compares the folder tree before and after. The FIFO case runs the call on
 * another thread, so that a blocked open shows up as a failed check and not as a hung test.
 */
#include "updates/releasefixture.h"
#include "updates/unpacker.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velotta;
using velotta::test::RawEntry;

// Lets a list of entries travel through the test table as a column.
Q_DECLARE_METATYPE(QList<velotta::test::RawEntry>)

class TestUnpacker : public QObject {
    Q_OBJECT

private slots:
    void unpacksPlainTree();
    void refuses_data();
    void refuses();
    void refusesAFifoWithoutWaiting();
};

void TestUnpacker::unpacksPlainTree() {
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("update.zip"));
    const QString work = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    // "A.app/bin" has no entry of its own, so the unpacker must create the parent folder. The
    // empty file must appear too.
    QVERIFY(test::writeZip(zip, {{RawEntry::Kind::directory, "A.app/", {}, 0},
                                 {RawEntry::Kind::file, "A.app/bin/tool", "#!/bin/sh\n", 0},
                                 {RawEntry::Kind::file, "A.app/empty", {}, 0}}));
    QVERIFY(Unpacker::unpack(zip, work));
    QCOMPARE(test::treeOf(work), (QStringList{"A.app", "A.app/bin", "A.app/bin/tool", "A.app/empty"}));
    QFile tool(work + QStringLiteral("/A.app/bin/tool"));
    QVERIFY(tool.open(QIODevice::ReadOnly));
    QCOMPARE(tool.readAll(), QByteArray("#!/bin/sh\n"));
}

void TestUnpacker::refuses_data() {
    QTest::addColumn<QList<RawEntry>>("entries");
    // Placed first in many rows, so the bad entry comes after one that is acceptable by itself.
    const RawEntry good{RawEntry::Kind::file, "A.app/Info.json", "{}", 0};
    // "A.app/.." leads back to the work folder, and the second ".." leaves it.
    QTest::newRow("dot-dot") << QList<RawEntry>{good, {RawEntry::Kind::file, "A.app/../../escaped", "x", 0}};
    QTest::newRow("leading dot-dot") << QList<RawEntry>{{RawEntry::Kind::file, "../escaped", "x", 0}};
    QTest::newRow("absolute path") << QList<RawEntry>{good,
                                                      {RawEntry::Kind::file, "/tmp/escaped-velotta", "x", 0}};
    QTest::newRow("symlink out") << QList<RawEntry>{good, {RawEntry::Kind::symlink, "A.app/out", "../..", 0}};
    QTest::newRow("symlink inside") << QList<RawEntry>{good,
                                                       {RawEntry::Kind::symlink, "A.app/in", "Info.json", 0}};
    // If the link were created and followed, the second entry would land in the parent of the work
    // folder.
    QTest::newRow("symlink then write through it") << QList<RawEntry>{
        {RawEntry::Kind::symlink, "link", "..", 0}, {RawEntry::Kind::file, "link/escaped", "x", 0}};
    // 3 MiB of zeros against the 2 MiB limit that refuses() passes.
    QTest::newRow("bomb over the size cap")
        << QList<RawEntry>{good, {RawEntry::Kind::file, "A.app/zeros", {}, 3 * 1024 * 1024}};
    // Makes 61 entries with the good one, over the limit of 50.
    QList<RawEntry> many{good};
    for (int i = 0; i < 60; ++i) {
        many.append({RawEntry::Kind::file, "A.app/f" + QByteArray::number(i), "x", 0});
    }
    QTest::newRow("over the entry cap") << many;
}

void TestUnpacker::refuses() {
    QFETCH(QList<RawEntry>, entries);
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("update.zip"));
    // The work folder lies three levels down, so a path that climbs one or two levels still lands
    // inside dir, where the listing finds it.
    const QString work = dir.filePath(QStringLiteral("deep/down/work"));
    QVERIFY(QDir().mkpath(work));
    QVERIFY(test::writeZip(zip, entries));
    // Taken after the archive and the work folder exist, so both belong to the expected list.
    const QStringList before = test::treeOf(dir.path());

    QVERIFY(!Unpacker::unpack(zip, work, {50, 2 * 1024 * 1024}));

    // Nothing was written outside the work folder.
    QStringList outside;
    // The slash at the end of the prefix keeps the work folder itself in the list and leaves out
    // its contents. Files unpacked before the refusal are therefore allowed to remain there.
    for (const QString& path : test::treeOf(dir.path())) {
        if (!path.startsWith(QStringLiteral("deep/down/work/"))) {
            outside.append(path);
        }
    }
    QCOMPARE(outside, before);
    // The absolute path lies outside dir, where the listing cannot see it.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/escaped-velotta")));
}

// An archive path that is a FIFO must not wait for a writer that never comes.
void TestUnpacker::refusesAFifoWithoutWaiting() {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("update.zip"));
    const QString work = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The paths are captured by value, so the other thread does not depend on this method's
    // variables.
    QFuture<bool> unpacking = QtConcurrent::run([fifo, work] { return Unpacker::unpack(fifo, work); });
    QDeadlineTimer deadline(20000);
    while (!unpacking.isFinished() && !deadline.hasExpired()) {
        QTest::qWait(20);
    }
    // Recorded before the loop below frees the reader, after which the call would look finished in
    // either case.
    const bool waited = !unpacking.isFinished();
    // Free a waiting reader (a writer that comes and goes) so the test ends.
    while (!unpacking.isFinished()) {
        ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK));
        // While nobody is reading, the non-blocking open fails at once, so it is tried again after
        // each pause.
        QTest::qWait(20);
    }
    // Checked only once the thread has ended, because a failed check returns at once and removes
    // the folder.
    QVERIFY2(!waited, "opening the archive waited for a writer");
    QVERIFY(!unpacking.result());
    QCOMPARE(test::treeOf(work), QStringList());
}

QTEST_GUILESS_MAIN(TestUnpacker)
#include "tst_unpacker.moc"
