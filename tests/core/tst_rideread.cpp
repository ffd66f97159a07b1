/*
 * Reads files from a temporary folder through one call that takes an encoded path, a limit in
 * bytes and, if wanted, a buffer to reuse. The status in the result comes first: bytes, size and
 * modification time are compared after a successful read, the error number after a failed one. A
 * path that is not itself a regular file is a third outcome, kept apart from failure.
 */
#include "core/rideread.h"
#include "support/ridefolder.h"

#include <QFile>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

using namespace velotta;
using velotta::test::RideFolder;

class TestRideRead : public QObject {
    Q_OBJECT

    static QByteArray path(const RideFolder& folder, const QString& name) {
        return QFile::encodeName(folder.filePath(name));
    }

private slots:
    // The expected count is the smaller of size and limit + 1: 3,000,000 bytes with a limit of
    // 4096 gives 4097. The one extra byte tells a file over the limit from one exactly at it.
    void readsAtMostOneBytePastTheLimit_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<qint64>("read");
        QTest::newRow("under") << qint64(3000) << qint64(4096) << qint64(3000);
        QTest::newRow("at the limit") << qint64(4096) << qint64(4096) << qint64(4096);
        QTest::newRow("one past") << qint64(4097) << qint64(4096) << qint64(4097);
        QTest::newRow("far past") << qint64(3'000'000) << qint64(4096) << qint64(4097);
        // An empty file is a successful read of nothing, not a failure.
        QTest::newRow("empty") << qint64(0) << qint64(4096) << qint64(0);
    }
    void readsAtMostOneBytePastTheLimit() {
        QFETCH(qint64, size);
        QFETCH(qint64, limit);
        QFETCH(qint64, read);
        RideFolder folder;
        // The quarter second makes the comparison below also check that fractions of a second are
        // kept.
        const Instant modified = Instant::fromUnixSeconds(1'700'000'000.25);
        folder.write("a.fit", size, modified);
        const RideRead result = RideRead::from(path(folder, "a.fit"), limit);
        QCOMPARE(result.status, RideRead::Status::read);
        QCOMPARE(result.bytes.size(), read);
        QCOMPARE(result.size, size); // from the opened file, whatever was read
        QCOMPARE(result.modified, modified);
        QCOMPARE(result.bytes, RideFolder::fitBytes(size).left(read));
    }

    // A buffer handed in is read into when it is ours alone; one still shared is never written.
    void readsIntoTheBufferItIsGiven() {
        RideFolder folder;
        folder.writeBytes("big.fit", RideFolder::fitBytes(300'000, 'b'), Instant::now());
        folder.writeBytes("small.fit", RideFolder::fitBytes(3'000, 's'), Instant::now());
        // 4 MiB is above both files, so the limit cuts neither.
        const qint64 limit = 4 << 20;

        RideRead big = RideRead::from(path(folder, "big.fit"), limit);
        const char* memory = big.bytes.constData();
        // The move leaves no second owner of the buffer, and memory that held 300,000 bytes has
        // room for 3,000.
        RideRead small = RideRead::from(path(folder, "small.fit"), limit, std::move(big.bytes));
        QCOMPARE(small.status, RideRead::Status::read);
        QCOMPARE(small.bytes, RideFolder::fitBytes(3'000, 's'));
        QCOMPARE(small.bytes.constData(), memory); // the same memory, no new allocation

        const QByteArray held = small.bytes;
        // held and small.bytes still refer to this memory, so the read needs memory of its own;
        // writing in place would change held.
        const RideRead again = RideRead::from(path(folder, "big.fit"), limit, small.bytes);
        QCOMPARE(again.bytes, RideFolder::fitBytes(300'000, 'b'));
        QCOMPARE(held, RideFolder::fitBytes(3'000, 's'));
    }

    void refusesWhatIsNoLongerARegularFile() {
        RideFolder folder;
        QCOMPARE(::mkfifo(path(folder, "fifo.fit").constData(), 0600), 0); // nobody writes: would block
        QVERIFY(QFile::link("/dev/zero", folder.filePath("zero.fit")));    // would never end
        folder.write("target.fit", 3000, Instant::now());
        QVERIFY(QFile::link(folder.filePath("target.fit"), folder.filePath("link.fit")));
        // link.fit leads to an ordinary file of 3000 bytes and is refused all the same: the entry
        // itself must be regular, not just its target.
        for (const char* name : {"fifo.fit", "zero.fit", "link.fit"}) {
            const RideRead result = RideRead::from(path(folder, name), 4096);
            QCOMPARE(result.status, RideRead::Status::notRegular);
            QVERIFY(result.bytes.isEmpty());
        }
        // Named directly, the device is refused for its kind; zero.fit above could have been
        // refused merely for being a link.
        QCOMPARE(RideRead::from("/dev/zero", 4096).status, RideRead::Status::notRegular);
    }

    void missingFileFailsWithItsReason() {
        RideFolder folder;
        const RideRead result = RideRead::from(path(folder, "gone.fit"), 4096);
        QCOMPARE(result.status, RideRead::Status::failed);
        // The error is an errno value, here the one for a path that does not exist.
        QCOMPARE(result.error, ENOENT);
    }
};

QTEST_GUILESS_MAIN(TestRideRead)
#include "tst_rideread.moc"
