/*
 * Checks how ride files in a folder are chosen for sending: one predicate judges a single file, a
 * listing reads the folder, and a last step drops unfinished files and those the ledger holds
 * back. The steps meet in the key, built from a file's name and size, because the ledger stores
 * its marks under it and is asked by it again. Listing tests work on real files in a temporary
 * folder, while the selection tests mostly build their lists by hand. Ages are counted from one
 * fixed instant, so limits can be hit exactly.
 */
#include "core/ledger.h"
#include "core/readyfiles.h"
#include "support/ridefolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

using namespace velotta;
using velotta::test::RideFolder;

namespace {
const Instant now = Instant::fromReferenceSeconds(700'000'000.0);

// Keeps the order of the input, so comparing names also checks the sorting.
QStringList names(const QList<FitFile>& files) {
    QStringList result;
    for (const auto& file : files) {
        result << file.name;
    }
    return result;
}
} // namespace

class TestReadyFiles : public QObject {
    Q_OBJECT
private slots:
    // The plain case of 5000 bytes and 600 s passes, so a refused row that changes one thing shows
    // which rule refused it. The in-progress rows are larger and older than the limits tested
    // here, which leaves the name as the only reason.
    void finishedRide_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("finished");

        QTest::newRow("plain ride") << "2024-05-01-18-03-12.fit" << qint64(5000) << 600.0 << true;
        QTest::newRow("upper-case extension") << "RIDE.FIT" << qint64(5000) << 600.0 << true;
        QTest::newRow("in progress, mixed case") << "InProgress_2024.fit" << qint64(90000) << 9999.0 << false;
        QTest::newRow("in progress, bare") << "inprogress.fit" << qint64(90000) << 9999.0 << false;
        QTest::newRow("in progress, upper case") << "INPROGRESS.FIT" << qint64(90000) << 9999.0 << false;
        QTest::newRow("in progress, then a name beyond ASCII")
            << QStringLiteral("inprogress-été.fit") << qint64(90000) << 9999.0 << false;
        QTest::newRow("a name beyond ASCII from the start")
            << QStringLiteral("été-ride.fit") << qint64(5000) << 600.0 << true;
        // The prefix is matched without regard to case, but U+0130 does not count as a form of i,
        // so this is an ordinary ride.
        QTest::newRow("dotted capital I is not in progress")
            << QStringLiteral("İnprogress.fit") << qint64(5000) << 600.0 << true;
        QTest::newRow("prefix only counts at the start")
            << "ride-inprogress.fit" << qint64(5000) << 600.0 << true;
        QTest::newRow("hidden") << ".ride.fit" << qint64(5000) << 600.0 << false;
        QTest::newRow("other extension") << "ride.fit.tmp" << qint64(5000) << 600.0 << false;
        // The smallest size is inclusive: 2047 bytes is refused and 2048 passes.
        QTest::newRow("2047 bytes") << "small.fit" << qint64(2047) << 600.0 << false;
        QTest::newRow("2048 bytes") << "small.fit" << qint64(2048) << 600.0 << true;
        // The age limit is inclusive as well: 59.9 s is too fresh and 60.0 s passes.
        QTest::newRow("59.9 s old") << "fresh.fit" << qint64(5000) << 59.9 << false;
        QTest::newRow("exactly 60 s old") << "fresh.fit" << qint64(5000) << 60.0 << true;
        QTest::newRow("modified in the future") << "future.fit" << qint64(5000) << -30.0 << false;
    }
    void finishedRide() {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(double, age);
        QFETCH(bool, finished);
        // The age is subtracted, so the row with -30 gives a modification time 30 s after now;
        // that negative age is below 60 and the file is not finished.
        QCOMPARE(ReadyFiles::isFinishedRide(FitFile{name, size, now - age}, now), finished);
    }

    // The modification time is not part of the key, so a file whose time changes but whose size
    // does not keeps its key.
    void keyNamesTheSize() {
        QCOMPARE(FitFile({"x.fit", 5000, now}).key(), QStringLiteral("x.fit|5000"));
        QCOMPARE(FitFile({"x.fit", 0, now}).key(), QStringLiteral("x.fit|0"));
        // The largest qint64 has 19 digits, the longest size a key has to hold.
        QCOMPARE(FitFile({"x.fit", 9'223'372'036'854'775'807, now}).key(),
                 QStringLiteral("x.fit|9223372036854775807"));
    }

    // One buffer serves every key of a listing: whatever it held before, and whoever shares it.
    void keysWrittenIntoOneBuffer() {
        // The long name comes first, so text left over from it would show in the much shorter key
        // "a.fit|7" that follows.
        const QList<FitFile> files{{QStringLiteral("2026-12-16-07-30-00-long-name.fit"), 123456, now},
                                   {QStringLiteral("a.fit"), 7, now},
                                   {QString::fromUtf8("caf\xe9.fit"), 5000, now, QByteArray("caf\xe9.fit")},
                                   {QStringLiteral("🚲.fit"), 2048, now}};
        // The third part is the raw file name in hexadecimal: 63 61 66 is "caf", e9 is the byte
        // that is not UTF-8, and 2e 66 69 74 is ".fit". A file without raw bytes gets no third
        // part.
        const QStringList expected{"2026-12-16-07-30-00-long-name.fit|123456", "a.fit|7",
                                   QString::fromUtf8("caf\xe9.fit") + "|5000|636166e92e666974",
                                   QStringLiteral("🚲.fit|2048")};
        QString key;
        for (int i = 0; i < files.size(); ++i) {
            const QString held = key; // a copy taken earlier keeps its text
            // Here key and held share one implicitly shared buffer, so writing has to detach first
            // or held would change too.
            files[i].writeKey(key);
            QCOMPARE(key, expected[i]);
            QCOMPARE(files[i].key(), expected[i]);
            if (i > 0)
                QCOMPARE(held, expected[i - 1]);
        }
    }

    void namesThatAreNotUtf8KeepTheirBytes() {
        // Both show as "caf\uFFFD.fit"; only their bytes tell them apart.
        const FitFile e9{QString::fromUtf8("caf\xe9.fit"), 5000, now, QByteArray("caf\xe9.fit")};
        const FitFile e8{QString::fromUtf8("caf\xe8.fit"), 5000, now, QByteArray("caf\xe8.fit")};
        QCOMPARE(e9.name, e8.name);
        QVERIFY(e9.key() != e8.key());
        // Name and size still lead the key; the bytes follow a second bar, so the keys differ
        // where the shown names do not.
        QVERIFY(e9.key().startsWith(e9.name + "|5000|"));
        // Raw bytes, where present, come back unchanged. The plain name below has none and is
        // encoded as UTF-8, é becoming c3 a9.
        QCOMPARE(e9.fileName(), QByteArray("caf\xe9.fit"));
        const FitFile plain{QStringLiteral("café.fit"), 5000, now};
        QCOMPARE(plain.key(), QStringLiteral("café.fit|5000"));
        QCOMPARE(plain.fileName(), QByteArray("caf\xc3\xa9.fit"));

        RideFolder folder;
        // Joined as bytes, because a QString cannot carry a lone e9 and would name a different
        // file.
        const QByteArray raw = QFile::encodeName(folder.path()) + "/caf\xe9.fit";
        QFile file;
        // QFile takes its name as a QString, so the raw path goes through fopen instead.
        // AutoCloseHandle makes close() close that handle too, so the bytes are written out before
        // the folder is listed.
        QVERIFY(file.open(::fopen(raw.constData(), "w"), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        file.write(RideFolder::fitBytes(5000));
        file.close();
        const auto files = ReadyFiles::list(folder.path());
        QVERIFY(files);
        QCOMPARE(files->size(), 1);
        QCOMPARE(files->first().rawName, QByteArray("caf\xe9.fit"));
        ::unlink(raw.constData()); // QTemporaryDir cannot remove it by itself
    }

    void listTakesOnlyFitRegularFilesAtTheTop() {
        RideFolder folder;
        const Instant t = now - 3600;
        folder.write("a.fit", 3000, t);
        folder.write("RIDE.FIT", 4000, t + 1);
        folder.write(QStringLiteral("café.fit"), 4000, t + 1); // names beyond ASCII come through whole
        folder.write(QStringLiteral("🚲.fit"), 4000, t + 1);
        folder.write("ride.fit.tmp", 4000, t);
        folder.write("notes.txt", 4000, t);
        folder.write(".hidden.fit", 4000, t);
        // A folder ending in .fit shows that the name alone does not admit an entry.
        QVERIFY(QDir(folder.path()).mkdir("old.fit"));
        QVERIFY(QDir(folder.path()).mkdir("sub"));
        folder.write("sub/inner.fit", 4000, t);
        // The link leads to a file that is itself listed, so only its being a link keeps it out.
        QVERIFY(QFile::link(folder.filePath("a.fit"), folder.filePath("link.fit")));

        const auto files = ReadyFiles::list(folder.path());
        QVERIFY(files);
        auto listed = names(*files);
        // Sorting keeps this test independent of the order in which the folder is listed.
        listed.sort();
        QCOMPARE(listed,
                 QStringList({"RIDE.FIT", "a.fit", QStringLiteral("café.fit"), QStringLiteral("🚲.fit")}));
        for (const auto& file : *files) {
            // Raw bytes are kept only for names that decoding would damage; these survive it, the
            // ones beyond ASCII included.
            QVERIFY(file.rawName.isEmpty());
            const qint64 size = file.name == "a.fit" ? 3000 : 4000;
            QCOMPARE(file.size, size);
            QCOMPARE(file.modified, file.name == "a.fit" ? t : t + 1);
        }
    }

    // A missing folder and a path to a plain file give no list at all, while an empty folder gives
    // an empty list, so a caller can tell a failure from nothing to send.
    void listFailsOnlyForTheFolderItself() {
        RideFolder folder;
        QVERIFY(!ReadyFiles::list(folder.filePath("missing")));
        folder.write("plain-file", 100, now);
        QVERIFY(!ReadyFiles::list(folder.filePath("plain-file")));

        const auto empty = ReadyFiles::list(folder.path());
        QVERIFY(empty);
        QVERIFY(empty->isEmpty());
        QVERIFY(ReadyFiles::toSend(*empty, now, Ledger()).isEmpty());
    }

    void toSendOrdersOldestFirstThenByName() {
        const Instant t = now - 600;
        // Six files share t, so their names decide; old.fit goes ahead of them for its earlier
        // time. tiny.fit is the oldest, yet it is dropped because 10 bytes is below 2048.
        const QList<FitFile> files = {
            {"c.fit", 3000, t},
            {"b.fit", 3000, t},
            {"old.fit", 3000, t - 100},
            {"tiny.fit", 10, t - 500},
            {"a.fit", 3000, t},
            {QString::fromUtf8("\xc3\xa9.fit"), 3000, t},
            {QString::fromUtf8("\xf0\x9f\x9a\xb2.fit"), 3000, t},
            {QString::fromUtf8("\xef\xbd\x81.fit"), 3000, t},
        };
        // U+FF41 sorts before U+1F6B2 by scalar value, though UTF-16 order would put it after.
        QCOMPARE(
            names(ReadyFiles::toSend(files, now, Ledger())),
            QStringList({"old.fit", "a.fit", "b.fit", "c.fit", QString::fromUtf8("\xc3\xa9.fit"),
                         QString::fromUtf8("\xef\xbd\x81.fit"), QString::fromUtf8("\xf0\x9f\x9a\xb2.fit")}));
    }

    void toSendConsultsTheLedger() {
        const Instant t = now - 7200;
        Ledger ledger;
        // Marks are found by exact key text, so these strings must match what FitFile::key builds.
        ledger.markSent("sent.fit|3000", t);
        ledger.markSkipped("skipped.fit|3000", "Too big for a ride", t);
        // These failures lie over a million seconds back, so the wait that follows a single
        // failure cannot be what holds the file back; their number does.
        for (int i = 0; i < 8; ++i) {
            ledger.markFailed("given-up.fit|3000", "No connection", t - 1e6);
        }
        // After one failure the wait is 120 s, inclusive: a failure 120 s ago is due again, one
        // 119 s ago is not.
        ledger.markFailed("retry-due.fit|3000", "No connection", now - 120);
        ledger.markFailed("retry-waiting.fit|3000", "No connection", now - 119);
        // The file below has 6000 bytes, so its key is rewritten.fit|6000 and this mark does not
        // apply to it.
        ledger.markSent("rewritten.fit|5000", t);

        // The offsets of 1, 2 and 3 s fix the order of the three files expected back.
        const QList<FitFile> files = {
            {"sent.fit", 3000, t},          {"skipped.fit", 3000, t},       {"given-up.fit", 3000, t},
            {"retry-due.fit", 3000, t + 1}, {"retry-waiting.fit", 3000, t}, {"rewritten.fit", 6000, t + 2},
            {"new.fit", 3000, t + 3},
        };
        QCOMPARE(names(ReadyFiles::toSend(files, now, ledger)),
                 QStringList({"retry-due.fit", "rewritten.fit", "new.fit"}));
    }

    // The ledger is asked in batches: files on either side of a batch's edge, and a last batch that
    // is not full, must each get their own answer.
    void toSendAnswersEveryFileAcrossBatches() {
        const Instant t = now - 7200;
        Ledger ledger;
        QList<FitFile> files;
        QStringList expected;
        // Three full batches and five more files; the in-progress entries added below come on top
        // of that.
        for (int i = 0; i < 3 * int(KeyIndex::maxBatch) + 5; ++i) {
            // Each ride is one second newer than the one before, so sorting oldest first keeps the
            // order in which expected is built.
            const FitFile file{QStringLiteral("ride-%1.fit").arg(i, 4, 10, QLatin1Char('0')), 3000 + i,
                               t + i};
            files << file;
            // The first matching branch wins: 15 counts as sent although 5 divides it, and 35 as
            // failed although 7 divides it.
            if (i % 3 == 0) {
                ledger.markSent(file.key(), t);
            } else if (i % 5 == 0) {
                ledger.markFailed(file.key(), "No connection", now - 60); // waits two minutes
            } else if (i % 7 == 0) {
                // The extra entries shift places in the list against places in a batch, so an
                // answer handed to the wrong file would show.
                files << FitFile{"inprogress-" + file.name, 3000, t}; // never asked about
                expected << file.name;
            } else {
                expected << file.name;
            }
        }
        QCOMPARE(names(ReadyFiles::toSend(files, now, ledger)), expected);
    }
};

QTEST_GUILESS_MAIN(TestReadyFiles)
#include "tst_readyfiles.moc"
