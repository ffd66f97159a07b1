/*
 * Checks how Ledger records the fate of each ride, decides when a failed one is due again, and
 * keeps all this in a file through failed saves, damaged content and kills. Most tests build a
 * Ledger from fixed times around t0, change it, and compare status(), shouldTry() or the bytes on
 * disk with what is expected. Ledger::save() gives back the reason when it fails and nothing when
 * it works, so QVERIFY(!save(...)) asserts success. The executable has two roles: main() normally
 * runs the tests, but with LEDGER_SAVE_FOREVER set it becomes the child that
 * survivesBeingKilledMidSave() starts and kills.
 */
#include "core/ledger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <span>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velotta;

namespace {

// The long fraction makes the time awkward to write as decimal text, so an encoder that rounds to
// a few digits fails the equality checks after a load.
const Instant t0 = Instant::fromReferenceSeconds(786'000'000.123456789);

// A file that cannot be opened reads as empty bytes, so a comparison with empty bytes cannot tell
// a missing file from an empty one.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE return from this helper alone. A failure here marks the test as failed, but
// the calling test still runs on to its next line.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The permission bits a file or folder gives its group and everyone else.
int accessOfOthers(const QString& path) {
    // lstat looks at a link itself, not at its target. The -1 for a path that cannot be examined
    // keeps a missing file from passing as private, which is 0; mode 0755 would give 055.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 077) : -1;
}

// The result depends on nothing but the count, so tests call this again with the same number
// instead of keeping a copy to compare with. The three kinds of entry take turns: sampleLedger(4)
// holds sent, skipped, failed, sent.
Ledger sampleLedger(int entries) {
    Ledger ledger;
    for (int i = 0; i < entries; ++i) {
        const QString key = QStringLiteral("2024-05-%1.fit|%2").arg(i).arg(100000 + i);
        switch (i % 3) {
        case 0:
            ledger.markSent(key, t0 + i * 0.001);
            break;
        case 1:
            ledger.markSkipped(key, QStringLiteral("Too big for a ride"), t0 - i);
            break;
        default:
            // Sevenths of a second have no exact binary or short decimal form, which puts the
            // number formatting to the test along with the whole and millisecond steps above.
            ledger.markFailed(key, QStringLiteral("Velotta's server answered 503"), t0 + i / 7.0);
        }
    }
    return ledger;
}

// A tmpfs of the given size mounted for one test, or nothing when this process may not mount.
class SmallDisk {
public:
    // Without a temporary folder there is nothing to mount on, and mounted() stays false. Callers
    // must ask mounted() before they use path(), or they would be writing to the ordinary disk.
    explicit SmallDisk(const QString& options) {
        if (!m_dir.isValid()) {
            return;
        }
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                            options.toLatin1().constData()) == 0;
    }
    // The body of a destructor runs before the members are destroyed, so the tmpfs is gone from
    // the folder by the time QTemporaryDir removes it.
    ~SmallDisk() {
        if (m_mounted) {
            ::umount(QFile::encodeName(m_dir.path()).constData());
        }
    }
    bool mounted() const { return m_mounted; }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // MS_REMOUNT changes the flags of the mount already there, so the files written earlier stay
    // in place to be compared.
    bool remountReadOnly() const {
        return ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                       nullptr) == 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// Run as a child by crashSafety(): saves ever-changing ledgers until it is killed.
int saveForever(const QString& path) {
    // The same 300 entries as the parent's initial ledger, and the loop only adds to them. That is
    // why the parent may demand at least that many entries after any kill.
    Ledger ledger = sampleLedger(300);
    QFile out;
    (void)out.open(stdout, QIODevice::WriteOnly);
    for (int round = 0;; ++round) {
        // The round number gives each save a new key, so every file differs from the one before it
        // and is one entry longer.
        ledger.markFailed(QStringLiteral("round.fit|%1").arg(round), QStringLiteral("No connection"),
                          t0 + round);
        // A reason came back, so the save failed. Leaving ends the output, and the parent's wait
        // for the next line then fails instead of counting saves that did not happen.
        if (ledger.save(path)) {
            return 1;
        }
        // The line goes out only once save() has returned, so each line the parent reads stands
        // for a finished save. Without the flush the lines would sit in the buffer and the parent
        // would wait for them in vain.
        out.write("saved\n");
        out.flush();
    }
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The tests share no members, so each can run alone or in any order.
class TestLedger : public QObject {
    Q_OBJECT
private slots:
    void retryWait_data() {
        QTest::addColumn<qint64>("attempts");
        QTest::addColumn<double>("seconds");
        // Counts below 1 wait as long as the first failure does. From there the wait doubles with
        // each failure.
        QTest::newRow("-3") << qint64(-3) << 120.0;
        QTest::newRow("0") << qint64(0) << 120.0;
        QTest::newRow("1") << qint64(1) << 120.0;
        QTest::newRow("2") << qint64(2) << 240.0;
        QTest::newRow("3") << qint64(3) << 480.0;
        QTest::newRow("4") << qint64(4) << 960.0;
        QTest::newRow("5") << qint64(5) << 1920.0;
        // Doubling would give 120 * 2^5 = 3840 s here, so this is the first row where the cap of
        // an hour shows. The row for 100 makes sure that a large count still ends at the cap and
        // does not overflow.
        QTest::newRow("6") << qint64(6) << 3600.0;
        QTest::newRow("7") << qint64(7) << 3600.0;
        QTest::newRow("100") << qint64(100) << 3600.0;
    }
    void retryWait() {
        QFETCH(qint64, attempts);
        QFETCH(double, seconds);
        QCOMPARE(Ledger::wait(attempts), seconds);
    }

    void shouldTry_data() {
        QTest::addColumn<int>("failures"); // markFailed calls; -1 sent, -2 skipped, 0 no entry
        // Seconds from the recorded time to the moment shouldTry is asked.
        QTest::addColumn<double>("since");
        QTest::addColumn<bool>("due");
        QTest::newRow("no entry") << 0 << 0.0 << true;
        QTest::newRow("sent") << -1 << 1e9 << false;
        QTest::newRow("skipped") << -2 << 1e9 << false;
        QTest::newRow("1 failure, 119 s") << 1 << 119.0 << false;
        // The end of the wait counts as due: 119 s is too early and exactly 120 s is enough.
        QTest::newRow("1 failure, 120 s") << 1 << 120.0 << true;
        QTest::newRow("7 failures, an hour") << 7 << 3600.0 << true;
        // The eighth failure is the last one. After seven the ride is still tried once the hour is
        // over, after eight no length of time makes it due.
        QTest::newRow("8 failures, ever so long") << 8 << 1e9 << false;
        // The elapsed time is -10 s, which is less than the 120 s wait, so the ride is not due.
        QTest::newRow("last attempt in the future") << 1 << -10.0 << false;
    }
    void shouldTry() {
        QFETCH(int, failures);
        QFETCH(double, since);
        QFETCH(bool, due);
        const QString key = QStringLiteral("a.fit|3000");
        Ledger ledger;
        if (failures == -1) {
            ledger.markSent(key, t0);
        } else if (failures == -2) {
            ledger.markSkipped(key, "x", t0);
        }
        // With -1 and -2 this loop does not run at all, and with 0 the ledger stays empty.
        for (int i = 0; i < failures; ++i) {
            ledger.markFailed(key, "x", t0);
        }
        QCOMPARE(ledger.shouldTry(key, t0 + since), due);
    }

    // A failure recorded while the clock ran ahead (a year, say) waits from the moment the clock is
    // found behind it, not until that date.
    void failureFromTheFutureWaitsFromNow_data() {
        QTest::addColumn<int>("failures");
        QTest::addColumn<double>("ahead"); // how far last lies after now; negative: before
        QTest::addColumn<double>("since"); // seconds after now at which shouldTry is asked
        QTest::addColumn<bool>("moved");
        QTest::addColumn<bool>("due");
        const double year = 365.0 * 86400;
        QTest::newRow("a year ahead, at once") << 1 << year << 0.0 << true << false;
        QTest::newRow("a year ahead, 119 s on") << 1 << year << 119.0 << true << false;
        QTest::newRow("a year ahead, 120 s on") << 1 << year << 120.0 << true << true;
        QTest::newRow("a year ahead, 7 failures, an hour on") << 7 << year << 3600.0 << true << true;
        QTest::newRow("a year ahead, 8 failures, never") << 8 << year << 1e9 << true << false;
        // Moved back to now, the failure is due after exactly 120 s. Left where it was, only 119 s
        // would have passed and the ride would not be due.
        QTest::newRow("a second ahead, 120 s on") << 1 << 1.0 << 120.0 << true << true;
        // The wait still counts from the old time: 100 s before now plus 20 s after it makes the
        // full 120 s.
        QTest::newRow("in the past, untouched") << 1 << -100.0 << 20.0 << false << true;
        // Two failures wait 240 s, and 100 + 139 = 239 s falls one short.
        QTest::newRow("in the past, not yet") << 2 << -100.0 << 139.0 << false << false;
    }
    void failureFromTheFutureWaitsFromNow() {
        QFETCH(int, failures);
        QFETCH(double, ahead);
        QFETCH(double, since);
        QFETCH(bool, moved);
        QFETCH(bool, due);
        const QString key = QStringLiteral("a.fit|3000");
        Ledger ledger;
        for (int i = 0; i < failures; ++i) {
            ledger.markFailed(key, "x", t0 + ahead);
        }
        ledger.markSent(QStringLiteral("b.fit|1"), t0 + ahead); // a sent ride has nothing to wait for
        // Taken before bringForward() so that the last check can show the change did not reach a
        // ledger copied earlier.
        const Ledger copy = ledger;
        // bringForward() returns the keys it moved. The sent ride lies just as far ahead but must
        // not be listed, and its time must stay as it was.
        QCOMPARE(ledger.bringForward(t0), moved ? QStringList{key} : QStringList());
        QCOMPARE(ledger.bringForward(t0), QStringList()); // once is enough
        QCOMPARE(ledger.status(key), Ledger::Status(Ledger::Failed{failures, moved ? t0 : t0 + ahead, "x"}));
        QCOMPARE(ledger.status("b.fit|1"), Ledger::Status(Ledger::Sent{t0 + ahead}));
        QCOMPARE(ledger.shouldTry(key, t0 + since), due);
        // The batch form writes one answer per key into the span it is given. It is asked the same
        // question as the single form and must agree with it.
        std::array<bool, 1> answers{};
        const std::array<QString, 1> keys{key};
        ledger.shouldTry(keys, t0 + since, answers);
        QCOMPARE(answers[0], due);
        QCOMPARE(copy.status(key),
                 Ledger::Status(Ledger::Failed{failures, t0 + ahead, "x"})); // a copy keeps its own
    }

    void markFailedCountsOnlyConsecutiveFailures() {
        Ledger ledger;
        ledger.markFailed("k", "first", t0);
        ledger.markFailed("k", "second", t0 + 1);
        ledger.markFailed("k", "third", t0 + 2);
        QCOMPARE(ledger.status("k"), Ledger::Status(Ledger::Failed{3, t0 + 2, "third"}));

        // Being sent replaces the failed entry and its count, so the failure that follows starts
        // again at 1 instead of reaching 4.
        ledger.markSent("k", t0 + 3);
        ledger.markFailed("k", "again", t0 + 4);
        QCOMPARE(ledger.status("k"), Ledger::Status(Ledger::Failed{1, t0 + 4, "again"}));

        ledger.markSkipped("s", "Too big for a ride", t0);
        ledger.markSent("t", t0);
        // Only "t" counts: "k" was sent once but has failed since, and "s" is skipped.
        QCOMPARE(ledger.sentCount(), 1);
        QVERIFY(!ledger.status("absent"));
    }

    // The look-up index must answer as the entries do through every change, for single keys and
    // batches, in copies that share memory with the ledger they came from, and after keys are
    // forgotten (which moves other keys back in the index).
    void lookupsAgreeWithTheEntries() {
        // Each run takes another path through the operations. The seed is part of the failure
        // message, so a failing run can be repeated by putting that number here.
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        QStringList keys;
        for (int i = 0; i < 300; ++i) {
            keys << QStringLiteral("2024-%1.fit|%2").arg(i).arg(2048 + i % 7);
        }
        // The null and the empty string compare equal in Qt, so these two must share one entry.
        // The last key brings characters outside the basic plane, stored as surrogate pairs.
        keys << QString() << QStringLiteral("") << QString::fromUtf8("\xf0\x9f\x9a\xb2.fit|3000");
        const Instant now = t0 + 1e6;
        // The expected answer, worked out from status() and wait() without calling shouldTry(). A
        // key with no entry is due; a sent or skipped one is not, because get_if then gives null.
        const auto expected = [&](const Ledger& ledger, const QString& key) {
            const auto status = ledger.status(key);
            if (!status) {
                return true;
            }
            const auto* failed = std::get_if<Ledger::Failed>(&*status);
            return failed && failed->attempts < Ledger::maxAttempts &&
                   now - failed->last >= Ledger::wait(failed->attempts);
        };
        // Returns an empty string when everything agrees, otherwise a description of the first
        // difference. It returns text because QVERIFY inside a lambda would leave only the lambda,
        // not the test.
        const auto check = [&](const Ledger& ledger) {
            // The keys go in groups of at most maxBatch, and the last group may be shorter. Only
            // the first batch.size() answers are compared, since the rest of the array is not
            // written for such a group.
            for (qsizetype from = 0; from < keys.size(); from += KeyIndex::maxBatch) {
                const auto batch = std::span<const QString>(keys).subspan(
                    size_t(from), size_t(std::min(KeyIndex::maxBatch, keys.size() - from)));
                std::array<bool, KeyIndex::maxBatch> answers{};
                ledger.shouldTry(batch, now, answers);
                for (size_t i = 0; i < batch.size(); ++i) {
                    const bool due = expected(ledger, batch[i]);
                    if (ledger.shouldTry(batch[i], now) != due || answers[i] != due) {
                        return QStringLiteral("seed %1: key \"%2\": due %3, single %4, batch %5")
                            .arg(seed)
                            .arg(batch[i])
                            .arg(due)
                            .arg(ledger.shouldTry(batch[i], now))
                            .arg(answers[i]);
                    }
                }
            }
            return QString();
        };
        Ledger ledger;
        QList<Ledger> copies;
        for (int step = 0; step < 6000; ++step) {
            const QString key = keys[random.bounded(int(keys.size()))];
            // Up to 7999 s before now, which lies on both sides of the longest wait of 3600 s, so
            // failed keys turn up both due and not due. About one time in ten lands far in the
            // future instead.
            const Instant at = now - random.bounded(8000) + (random.bounded(10) == 0 ? 1e7 : 0.0);
            // The numbers 5 and 6 both reach default, so forget() is picked twice as often as any
            // other operation and keys keep leaving the index as well as entering it.
            switch (random.bounded(7)) {
            case 0:
                ledger.markSent(key, at);
                break;
            case 1:
                ledger.markSkipped(key, "Too big for a ride", at);
                break;
            case 2:
                ledger.markFailed(key, "No connection", at);
                break;
            case 3:
                // Sets the entry outright, without counting up from the one before. Attempts from
                // 0 to 9 include values at and above the limit, and a zero that markFailed() would
                // not produce.
                ledger.apply(key, Ledger::Failed{random.bounded(10), at, "No connection"});
                break;
            case 4:
                // The moment given is up to 7999 s before now, so ordinary failures later than it
                // are moved back too, not just those in the future.
                ledger.bringForward(now - random.bounded(8000));
                break;
            default:
                ledger.forget(key);
                break;
            }
            // Copies are taken at steps 0, 500, 1000 and so on, while the original keeps changing.
            // They are checked after the loop, when a change leaking through shared memory would
            // show.
            if (step % 500 == 0) {
                copies << ledger;
            }
            if (step % 100 == 0) {
                const QString fault = check(ledger);
                QVERIFY2(fault.isEmpty(), qPrintable(fault));
            }
        }
        QVERIFY(ledger.entries().size() > 50); // the run reached a full table, not only an empty one
        // Each copy still answers for its own entries, whatever became of the keys since.
        for (const Ledger& copy : std::as_const(copies)) {
            const QString fault = check(copy);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        // And a ledger read back from its own encoding answers the same.
        const auto decoded = Ledger::decode(ledger.encode());
        // decode() gives nothing for content it rejects, so this must hold before the value is
        // used.
        QVERIFY(decoded);
        const QString fault = check(*decoded);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void encodesTheDocumentedShape() {
        Ledger ledger;
        ledger.markSkipped(QString::fromUtf8("a \"quoted\"\\name\n\xc3\xa9.fit|1"), "Too big",
                           Instant::fromReferenceSeconds(-5.5));
        // The whole document is compared byte for byte: the order of the members, the short escape
        // for the newline, é as raw UTF-8, and a negative number for a time before the reference
        // date.
        QCOMPARE(ledger.encode(),
                 QByteArray("{\"entries\":{\"a \\\"quoted\\\"\\\\name\\n"
                            "\xc3\xa9"
                            ".fit|1\":{\"skipped\":{\"reason\":\"Too big\",\"at\":-5.5}}}}"));

        Ledger failed;
        failed.markFailed("k|1", "r", Instant::fromReferenceSeconds(0.1));
        // 0.1 is not exact in binary. It must come out as the short text that reads back to the
        // same double, not as a long run of digits.
        QCOMPARE(failed.encode(),
                 QByteArray(
                     "{\"entries\":{\"k|1\":{\"failed\":{\"attempts\":1,\"last\":0.1,\"reason\":\"r\"}}}}"));
        QVERIFY(!failed.encode().contains(' '));
    }

    void roundTripsExactly() {
        QTemporaryDir dir;
        const QString path = dir.filePath("nested/deeper/sent.json");
        Ledger ledger = sampleLedger(30);
        // A third needs about as many digits as a double can carry, so any rounding in the text
        // makes the loaded ledger unequal.
        ledger.markSent(QString::fromUtf8("\xf0\x9f\x9a\xb2 ride.fit|4096"),
                        Instant::fromReferenceSeconds(1.0 / 3.0));
        QVERIFY(!ledger.save(path)); // creates the missing folders
        QCOMPARE(Ledger::load(path), ledger);
        QVERIFY(!readAll(path).contains('\n'));
    }

    void oddNamesSurviveASaveAndLoad() {
        // A name starting with a byte order mark, which Qt's reader drops when it stands raw at the
        // start of a string: the ride would never be found in the ledger and would go again on
        // every start.
        QTemporaryDir dir;
        const QString path = dir.filePath("sent.json");
        Ledger ledger;
        const Instant at = Instant::fromReferenceSeconds(760000000.5);
        ledger.markSent(QString(QChar(0xfeff)) + QStringLiteral("ride.fit|4096"), at);
        ledger.markSent(QStringLiteral("line\nbreak\ttab.fit|4096"), at);
        ledger.markFailed(QStringLiteral("k|1"), QStringLiteral("first line\r\nsecond \"line\""), at);
        QVERIFY(!ledger.save(path));
        QCOMPARE(Ledger::load(path), ledger);
        QVERIFY(!readAll(path).contains('\n')); // one line, as the journal's records must be
    }

    void readsFilesOfTheEarlierWriter() {
        // Before, every control character was written \u00XX and a lone surrogate as '?'. Those
        // files load as they were, and are written again in today's form.
        QTemporaryDir dir;
        const QString path = dir.filePath("sent.json");
        writeAll(path, QByteArray("{\"entries\":{\"a\\u000ab\\u0009.fit|1\":{\"sent\":{\"at\":1.5}},"
                                  "\"k|2\":{\"failed\":{\"attempts\":2,\"last\":-2.25,"
                                  "\"reason\":\"x?\\u000d\\u000a\\u001f\"}}}}"));
        const Ledger ledger = Ledger::load(path);
        // Checked first, because a file that was rejected would also load, as an empty ledger.
        QCOMPARE(ledger.entries().size(), qsizetype(2));
        QCOMPARE(ledger.status(QStringLiteral("a\nb\t.fit|1")),
                 Ledger::Status(Ledger::Sent{Instant::fromReferenceSeconds(1.5)}));
        QCOMPARE(ledger.status(QStringLiteral("k|2")),
                 Ledger::Status(Ledger::Failed{2, Instant::fromReferenceSeconds(-2.25),
                                               QStringLiteral("x?\r\n") + QChar(0x1f)}));
        QVERIFY(!ledger.save(path));
        QCOMPARE(Ledger::load(path), ledger);
        QVERIFY(readAll(path).contains("\"a\\nb\\t.fit|1\""));
    }

    void readsWhatOthersWrite_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("entries"); // -1: the file is invalid, so the ledger is empty

        QTest::newRow("empty file") << QByteArray() << -1;
        // An object without "entries" is invalid, whereas an empty "entries" further down is a
        // valid ledger with nothing in it.
        QTest::newRow("empty object") << QByteArray("{}") << -1;
        QTest::newRow("entries is an array") << QByteArray("{\"entries\":[]}") << -1;
        QTest::newRow("two cases") << QByteArray("{\"entries\":{\"k\":{\"sent\":{\"at\":1},\"failed\":{"
                                                 "\"attempts\":1,\"last\":2,\"reason\":\"r\"}}}}")
                                   << -1;
        QTest::newRow("no case") << QByteArray("{\"entries\":{\"k\":{\"other\":{}}}}") << -1;
        QTest::newRow("time as text") << QByteArray("{\"entries\":{\"k\":{\"sent\":{\"at\":\"1\"}}}}") << -1;
        QTest::newRow("missing reason") << QByteArray("{\"entries\":{\"k\":{\"skipped\":{\"at\":1}}}}") << -1;
        QTest::newRow("fractional attempts")
            << QByteArray("{\"entries\":{\"k\":{\"failed\":{\"attempts\":1.5,\"last\":2,\"reason\":\"r\"}}}}")
            << -1;
        QTest::newRow("attempts beyond 64 bits")
            << QByteArray(
                   "{\"entries\":{\"k\":{\"failed\":{\"attempts\":1e30,\"last\":2,\"reason\":\"r\"}}}}")
            << -1;
        QTest::newRow("one bad entry spoils all")
            << QByteArray("{\"entries\":{\"a\":{\"sent\":{\"at\":1}},\"b\":{\"sent\":{}}}}") << -1;
        QTest::newRow("truncated") << QByteArray("{\"entries\":{\"a\":{\"sent\":{\"at\":1}}") << -1;
        QTest::newRow("no entries") << QByteArray("{\"entries\":{}}") << 0;
        QTest::newRow("extra members ignored")
            << QByteArray("{\"v\":2,\"entries\":{\"k\":{\"sent\":{\"at\":1,\"x\":0},\"note\":\"hi\"}}}") << 1;
        // 3.0 is a whole number however it is written, so it is accepted, unlike the 1.5 above.
        QTest::newRow("whole attempts written with a fraction")
            << QByteArray(
                   "{\"entries\":{\"k\":{\"failed\":{\"attempts\":3.0,\"last\":-2.25,\"reason\":\"r\"}}}}")
            << 1;
    }
    void readsWhatOthersWrite() {
        QFETCH(QByteArray, json);
        QFETCH(int, entries);
        QTemporaryDir dir;
        const QString path = dir.filePath("sent.json");
        writeAll(path, json);
        const Ledger ledger = Ledger::load(path);
        QCOMPARE(ledger.entries().size(), qsizetype(std::max(entries, 0)));
        // load() gives an empty ledger both for a bad file and for one with no entries. Only
        // decode() tells the two apart, so the -1 rows and the 0 row need this second check.
        QCOMPARE(Ledger::decode(json).has_value(), entries >= 0);
        QCOMPARE(readAll(path), json); // a bad file is left where it is
    }

    void loadOfMissingFileIsEmpty() {
        QCOMPARE(Ledger::load(QStringLiteral("/nonexistent/Velotta/sent.json")), Ledger());
    }

    void readTellsWhatItFound_data() {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("asWhat");     // "folder", "fifo", "link" to a good ledger, or a file
        QTest::addColumn<int>("state");
        using State = Ledger::Loaded::State;
        const QByteArray good = sampleLedger(4).encode();
        // A null string matches none of the special kinds in the test, so the content is written
        // as a regular file, or no file is made when the content is empty.
        const QString file;
        QTest::newRow("absent") << QByteArray() << file << int(State::absent);
        QTest::newRow("a ledger") << good << file << int(State::loaded);
        QTest::newRow("garbage") << QByteArray("\x01\xff garbage") << file << int(State::unreadableContent);
        QTest::newRow("truncated") << good.left(good.size() / 2) << file << int(State::unreadableContent);
        QTest::newRow("wrong types") << QByteArray(R"({"entries":{"a.fit|1":{"sent":{"at":"yesterday"}}}})")
                                     << file << int(State::unreadableContent);
        QTest::newRow("a folder in its place") << QByteArray() << "folder" << int(State::unreadableFile);
        // An ordinary open for reading waits until someone opens the other end of a FIFO. If
        // read() did that, this row would hang instead of failing.
        QTest::newRow("a FIFO in its place") << QByteArray() << "fifo" << int(State::unreadableFile);
        QTest::newRow("a link in its place") << good << "link" << int(State::unreadableFile);
    }
    void readTellsWhatItFound() {
        QFETCH(QByteArray, content);
        QFETCH(QString, asWhat);
        QFETCH(int, state);
        QTemporaryDir dir;
        const QString path = dir.filePath("sent.json");
        if (asWhat == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (asWhat == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); // nobody ever writes to it
        } else if (asWhat == "link") {
            writeAll(dir.filePath("elsewhere.json"), content);
            QVERIFY(QFile::link(dir.filePath("elsewhere.json"), path)); // never followed
        } else if (!content.isEmpty()) {
            writeAll(path, content);
        }
        const auto loaded = Ledger::read(path);
        QCOMPARE(int(loaded.state), state);
        QCOMPARE(loaded.ledger, state == int(Ledger::Loaded::State::loaded) ? sampleLedger(4) : Ledger());
        // A reason comes only with unreadableFile. Broken content and an absent file are told by
        // their state alone.
        QCOMPARE(loaded.reason.isEmpty(), state != int(Ledger::Loaded::State::unreadableFile));
        // load() must give the same ledger as read() in every state; it only drops the state and
        // the reason.
        QCOMPARE(Ledger::load(path), loaded.ledger);
    }

    void setAsideKeepsEveryUnreadableCopy() {
        QTemporaryDir dir;
        const QString path = dir.filePath("sent.json");
        const Instant at = Instant::fromUnixSeconds(1'700'000'000.75); // 2023-11-14 22:13:20 UTC
        writeAll(path, "first broken");
        const auto first = Ledger::setAside(path, at);
        // The name carries the time in UTC down to the second, so the .75 is cut off: 22:13:20.75
        // becomes 221320Z.
        QCOMPARE(first, std::optional(path + ".unreadable-20231114T221320Z"));
        QVERIFY(!QFile::exists(path));

        writeAll(path, "second broken");
        // The same moment asks for the same name, which is already taken. The second copy must get
        // another name, or it would overwrite the first one.
        const auto second = Ledger::setAside(path, at);
        QVERIFY(second && *second != *first);
        QCOMPARE(readAll(*first), QByteArray("first broken"));
        QCOMPARE(readAll(*second), QByteArray("second broken"));

        QString error;
        // With nothing to move there is no new name to return, and the system's own text for the
        // error goes into the string passed in.
        QVERIFY(!Ledger::setAside(dir.filePath("missing.json"), at, &error));
        QCOMPARE(error, QString::fromLocal8Bit(std::strerror(ENOENT)));
    }

    void saveSaysWhyItFailed() {
        QTemporaryDir dir;
        const QString path = dir.filePath("sent.json");
        QVERIFY(QDir().mkpath(path + "/inside")); // a folder in the ledger's place
        // A file cannot be renamed over a folder, and the system reports that as EISDIR. The exact
        // text matters here because it shows that save() passes on the real cause.
        QCOMPARE(sampleLedger(3).save(path), std::optional(QString::fromLocal8Bit(std::strerror(EISDIR))));
        // Hidden files are listed too, so a temporary file left behind by the failed save would be
        // seen whatever its name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()); // nothing left over
    }

    void failedSaveLeavesThePreviousFile() {
        SmallDisk disk(QStringLiteral("size=256k"));
        if (!disk.mounted()) {
            QSKIP("cannot mount a tmpfs here (needs root)");
        }
        const QString path = disk.path("Velotta/sent.json");
        const Ledger small = sampleLedger(10);
        QVERIFY(!small.save(path));
        const QByteArray before = readAll(path);

        // A ledger bigger than the disk: the write comes up short and the old file must survive.
        const Ledger big = sampleLedger(6000);
        // Guards the premise of the test: if the encoding ever became shorter than the 262144
        // bytes of the disk, the save below could succeed and prove nothing.
        QVERIFY(big.encode().size() > 256 * 1024);
        QVERIFY(big.save(path).has_value());
        QCOMPARE(readAll(path), before);
        // The partly written file must be gone as well, since on a full disk it would go on
        // holding the space that the next save needs.
        QCOMPARE(QDir(disk.path("Velotta")).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"sent.json"}));

        // A read-only folder: the save fails, the file is untouched.
        QVERIFY(disk.remountReadOnly());
        Ledger changed = small;
        changed.markSent("new.fit|3000", t0);
        QVERIFY(changed.save(path).has_value());
        QCOMPARE(Ledger::load(path), small);
    }

    void saveFailsWhenTheFolderCannotBeMade() {
        QTemporaryDir dir;
        writeAll(dir.filePath("blocker"), "not a folder");
        // A regular file stands where the folder should be, which stops even root. Taking
        // permissions away would not.
        QVERIFY(sampleLedger(3).save(dir.filePath("blocker/sent.json")).has_value());
    }

    void startTidiesWhatACrashLeftAndKeepsItPrivate() {
        QTemporaryDir dir;
        const QString folder = dir.filePath("Velotta");
        const QString path = folder + "/sent.json";
        QVERIFY(!sampleLedger(3).save(path));
        QCOMPARE(accessOfOthers(folder), 0);
        QCOMPARE(accessOfOthers(path), 0);

        // A folder an earlier version made with the default permissions, and what crashes left in it.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther));
        // Only a suffix of exactly six letters or digits marks a leftover temporary file, so just
        // the first two names go. The others miss by length (abc12, abc1234, lock, journal), by a
        // hyphen, or by belonging to another file.
        for (const char* name :
             {"sent.json.a1B2c3", "sent.json.ZZZZZZ", "sent.json.lock", "sent.json.journal",
              "sent.json.unreadable-20240101T000000Z", "sent.json.abc12", "sent.json.abc1234",
              "other.json.a1B2c3", "sent.json.a-B2c3"}) {
            writeAll(folder + "/" + name, "x");
        }
        // The suffix fifo12 fits the pattern of six, but this is not a regular file, so it must
        // stay.
        QCOMPARE(::mkfifo(QFile::encodeName(folder + "/sent.json.fifo12").constData(), 0600), 0);
        Ledger::tidyFolder(path);
        // QDir leaves FIFOs out of a listing unless System is asked for. The sort after it puts
        // the names in plain character order, so the comparison does not depend on how QDir orders
        // them.
        QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(left, (QStringList{"other.json.a1B2c3", "sent.json", "sent.json.a-B2c3", "sent.json.abc12",
                                    "sent.json.abc1234", "sent.json.fifo12", "sent.json.journal",
                                    "sent.json.lock", "sent.json.unreadable-20240101T000000Z"}));
        // The folder was opened up to 0755 above, so this shows that tidyFolder() itself takes the
        // access of others away again.
        QCOMPARE(accessOfOthers(folder), 0);
        QCOMPARE(Ledger::load(path), sampleLedger(3));
        Ledger::tidyFolder(dir.filePath("missing/sent.json")); // nothing there: nothing to do
    }

    void survivesBeingKilledMidSave() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Velotta/sent.json");
        const Ledger initial = sampleLedger(300);
        QVERIFY(!initial.save(path));
        auto* random = QRandomGenerator::global();
        for (int run = 0; run < 40; ++run) {
            QProcess child;
            // The child is this same executable. The variable set below sends it into
            // saveForever() before any test could start.
            child.setProgram(QCoreApplication::applicationFilePath());
            auto env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("LEDGER_SAVE_FOREVER"), path);
            child.setProcessEnvironment(env);
            child.start();
            QVERIFY(child.waitForStarted());
            // Kill it after a random number of completed saves, so the kill lands in the save after it.
            const int saves = 1 + int(random->bounded(30));
            for (int seen = 0; seen < saves;) {
                // Several lines can arrive in one read, so lines already buffered are used first;
                // waiting for new data then could time out for nothing. The limit of 10 s also
                // ends the test if the child has left early.
                QVERIFY(child.canReadLine() || child.waitForReadyRead(10000));
                while (child.canReadLine() && seen < saves) {
                    child.readLine();
                    ++seen;
                }
            }
            ::kill(pid_t(child.processId()), SIGKILL);
            // The file is read only after the child is gone, so nothing can change it during the
            // check.
            QVERIFY(child.waitForFinished(10000));

            // decode() is used and not load(), because load() would turn a broken file into an
            // empty ledger and hide the damage.
            const auto onDisk = Ledger::decode(readAll(path));
            QVERIFY2(onDisk.has_value(), qPrintable(QStringLiteral("run %1 left a broken ledger").arg(run)));
            // Holds for the file from before the last save as well as for the one after it, since
            // every ledger the child saves contains the 300 initial keys and more.
            QVERIFY(onDisk->entries().size() >= initial.entries().size());
        }
    }
};

int main(int argc, char** argv) {
    // Must come before the tests: a child that went on to run them would reach the kill test and
    // start children of its own.
    if (const QByteArray path = qgetenv("LEDGER_SAVE_FOREVER"); !path.isEmpty()) {
        return saveForever(QString::fromLocal8Bit(path));
    }
    // The kill test needs this object, since applicationFilePath() asks it for the path of the
    // executable.
    QCoreApplication app(argc, argv);
    TestLedger test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ledger.moc"
