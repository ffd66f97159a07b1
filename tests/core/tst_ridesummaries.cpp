// The summaries kept beside the ledger: a ride file read in chunks gives what reading it whole gives,
// whatever lies at its path; the cache file reads back as written, and a damaged one is an empty cache.

#include "core/ridesummaries.h"
#include "ridefixtures.h"
#include "support/fitwriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace velotta;
using velotta::test::describe;
using velotta::test::FitWriter;

namespace {

// True only when the file opened and the write took all the bytes. Truncating matters where a test
// writes several files to one path: a shorter file would otherwise keep the tail of a longer one.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A ride longer than a read: many records, definitions redefined along the way, the session last.
QByteArray longRide() {
    FitWriter fit;
    fit.define(1, 0, {{0, FitWriter::enum8}, {1, FitWriter::uint16}});
    fit.data(1, {4, 260});
    // 80 blocks of 1000 records at 8 bytes each, one header byte and 4 + 2 + 1 bytes of fields,
    // make 640,000 bytes, which clears the 512 KiB the test asks for.
    for (int block = 0; block < 80; ++block) {
        // Local number 2 is defined anew in each block, so a reader working in chunks has to keep
        // its definitions current from one read to the next.
        fit.define(2, 20, {{253, FitWriter::uint32}, {7, FitWriter::uint16}, {3, FitWriter::uint8}});
        for (int i = 0; i < 1000; ++i) {
            // Time runs on without a gap, block 1 starting at second 1000. The watts cycle through
            // 200 to 249 and average 224.5, so the 213 of the session cannot come from averaging
            // the records.
            fit.data(2, {FitWriter::fitTime(1'716'921'000 + block * 1000 + i), 200 + i % 50, 140});
        }
    }
    fit.define(0, 18, {{2, FitWriter::uint32}, {5, FitWriter::enum8}, {20, FitWriter::uint16}});
    fit.data(0, {FitWriter::fitTime(1'716'921'000), 2, 213});
    return fit.file();
}

} // namespace

class TestRideSummaries : public QObject {
    Q_OBJECT

private slots:
    void summarisesAFileAsItsBytes() {
        QTemporaryDir dir;
        QList<QByteArray> files{longRide()};
        for (const auto& fixture : test::rideFixtures()) {
            files << fixture.bytes;
        }
        for (const QByteArray& bytes : files) {
            const QString path = dir.filePath(QStringLiteral("ride.fit"));
            QVERIFY(writeAll(path, bytes));
            // Only the path is passed, so the reads and what they leave over are handled inside;
            // the result may be empty and is tested before use.
            const auto summary = RideSummaries::summariseFile(QFile::encodeName(path));
            QVERIFY(summary);
            QCOMPARE(describe(*summary), describe(RideSummary::read(bytes)));
        }
        QVERIFY(longRide().size() > 512 * 1024); // more than two reads
        QCOMPARE(RideSummary::read(longRide()).averageWatts, 213);
    }

    // The kind decides what is put at the path; "missing" matches no branch in the test, so
    // nothing lies there.
    void nothingButARegularFileIsRead_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to a ride") << "link";
        QTest::newRow("folder") << "folder";
    }

    void nothingButARegularFileIsRead() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString ride = dir.filePath(QStringLiteral("real.fit"));
        // The target is a valid ride, so the link is refused for being a link and not for what it
        // leads to.
        QVERIFY(writeAll(ride, test::rideFixtures().constFirst().bytes));
        const QString path = dir.filePath(QStringLiteral("ride.fit"));
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); // would hang a blocking open
        } else if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(ride, path));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ride.fit")));
        }
        QVERIFY(!RideSummaries::summariseFile(QFile::encodeName(path)));
    }

    void keepsWhatItSaves() {
        QTemporaryDir dir;
        // The path of the cache follows from the ledger's: the same folder with a fixed file name.
        const QString path = RideSummaries::pathBeside(dir.filePath(QStringLiteral("sent.json")));
        QCOMPARE(path, dir.filePath(QStringLiteral("ride-summaries.json")));
        RideSummaries summaries;
        for (const auto& fixture : test::rideFixtures()) {
            summaries.insert(fixture.name + QStringLiteral(".fit|1"), fixture.expected);
        }
        // Quotes need escaping in JSON, the letters go beyond ASCII, and the name has a bar of its
        // own ahead of the one before the size; the key must still read back unchanged.
        summaries.insert(QStringLiteral("ünïcode \"quoted\" | ride.fit|12"),
                         test::rideFixtures().constFirst().expected);
        // What save returns tests false on success, hence the negation.
        QVERIFY(!summaries.save(path));
        // Neither the group nor others may read the saved file.
        QCOMPARE(QFile(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const RideSummaries loaded = RideSummaries::load(path);
        QCOMPARE(loaded.size(), summaries.size());
        QVERIFY(loaded == summaries);

        // Only keys both in the cache and in this list stay: the fixtures go, and gone.fit|3,
        // which was not inserted, is not created.
        summaries.keepOnly(
            {QStringLiteral("ünïcode \"quoted\" | ride.fit|12"), QStringLiteral("gone.fit|3")});
        QCOMPARE(summaries.size(), qsizetype(1));
        QVERIFY(summaries.find(QStringLiteral("ünïcode \"quoted\" | ride.fit|12")));
        QVERIFY(!summaries.find(QStringLiteral("gone.fit|3")));
    }

    void aDamagedCacheIsEmpty_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << QByteArray("{\"rides\":{\"a.fit|1\":{\"sport\":2,\"wat");
        // This row and the next are valid JSON of the wrong shape, so parsing alone does not catch
        // them.
        QTest::newRow("not an object") << QByteArray("[1,2]");
        QTest::newRow("rides not an object") << QByteArray("{\"rides\":7}");
    }

    void aDamagedCacheIsEmpty() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ride-summaries.json"));
        QVERIFY(writeAll(path, bytes));
        QCOMPARE(RideSummaries::load(path).size(), qsizetype(0));
    }

    void readsValuesItDidNotWriteAsAbsent() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ride-summaries.json"));
        // 2.5 is not a whole number, "212" is text and 1e300 does not fit an int, so each is
        // absent while the entry around them stays. b.fit|2 holds an array instead of an object
        // and is dropped whole, which leaves a size of 1.
        QVERIFY(writeAll(path, "{\"rides\":{\"a.fit|1\":{\"sport\":2.5,\"watts\":\"212\",\"cadence\":1e300,"
                               "\"ascent\":-3,\"session\":true},\"b.fit|2\":[]}}"));
        const RideSummaries loaded = RideSummaries::load(path);
        QCOMPARE(loaded.size(), qsizetype(1));
        const auto a = loaded.find(QStringLiteral("a.fit|1"));
        QVERIFY(a);
        QVERIFY(!a->sport && !a->averageWatts && !a->averageCadence);
        // A negative climb is kept because -3 is a whole number in range; the form of the value is
        // checked here, not whether it is plausible.
        QCOMPARE(a->ascentMetres, -3);
        QVERIFY(a->hasSession);
    }
};

QTEST_GUILESS_MAIN(TestRideSummaries)
#include "tst_ridesummaries.moc"
