// The rides' summaries in the history: read once from the files and kept beside the ledger, so the
// next look reads no ride file; within a time budget, leaving the rest for the next call; forgetting
// the rides the history no longer holds.

#include "app/ridedetails.h"
#include "core/readyfiles.h"
#include "support/fitwriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

using namespace velotta;
using velotta::test::FitWriter;

namespace {

const Instant now = Instant::fromUnixSeconds(1'716'999'999);

QByteArray ride(int watts) {
    return FitWriter::ride(1'716'921'000, 3600, 30000, watts);
}

QString key(const QString& name, qint64 size) {
    return name + QLatin1Char('|') + QString::number(size);
}

} // namespace

class TestRideDetails : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("Activities"));
        QVERIFY(QDir().mkpath(m_folder));
        m_cache = m_dir.filePath(QStringLiteral("ride-summaries.json"));
        for (int i = 0; i < 3; ++i) {
            QFile file(QDir(m_folder).filePath(QStringLiteral("ride%1.fit").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ride(200 + i));
            m_ledger.markSent(key(QStringLiteral("ride%1.fit").arg(i), ride(200 + i).size()), now - 100);
        }
    }

    void cleanup() {
        QDir(m_dir.path()).removeRecursively();
        m_ledger = Ledger();
    }

    void readsEachRideOnceAndKeepsIt() {
        RideDetails details(m_cache);
        RideHistory history = compute();
        QVERIFY(!details.fill(history, m_folder, std::chrono::seconds(60)));
        QStringList watts;
        for (const auto& ride : history.rides()) {
            QVERIFY(ride.summary);
            watts << QString::number(ride.summary->averageWatts.value_or(-1));
        }
        watts.sort();
        QCOMPARE(watts, (QStringList{"200", "201", "202"}));

        // A later start knows them without the files: they are not read again.
        QVERIFY(QDir(m_folder).removeRecursively() && QDir().mkpath(m_folder));
        RideDetails later(m_cache);
        RideHistory again = RideHistory::compute(m_ledger, ReadyFiles::list(m_folder), now);
        QVERIFY(!later.fill(again, m_folder, std::chrono::seconds(60)));
        for (const auto& ride : again.rides()) {
            QVERIFY(ride.fileGone);
            QVERIFY2(ride.summary, qPrintable(ride.name));
        }
    }

    void aSpentBudgetLeavesTheRestForLater() {
        RideDetails details(m_cache);
        RideHistory history = compute();
        QVERIFY(details.fill(history, m_folder, std::chrono::milliseconds(0)));
        for (const auto& ride : history.rides()) {
            QVERIFY(!ride.summary);
        }
        QCOMPARE(details.cached().size(), qsizetype(0));
        QVERIFY(!details.fill(history, m_folder, std::chrono::seconds(60)));
        QCOMPARE(details.cached().size(), qsizetype(3));
    }

    void forgetsRidesNoLongerInTheHistory() {
        RideDetails details(m_cache);
        RideHistory history = compute();
        details.fill(history, m_folder, std::chrono::seconds(60));
        QVERIFY(m_ledger.forget(key(QStringLiteral("ride0.fit"), ride(200).size())));
        QVERIFY(QFile::remove(QDir(m_folder).filePath(QStringLiteral("ride0.fit"))));
        RideHistory shorter = compute();
        details.fill(shorter, m_folder, std::chrono::seconds(60));
        QCOMPARE(details.cached().size(), qsizetype(2));
        QCOMPARE(RideSummaries::load(m_cache).size(), qsizetype(2));
    }

    void aFileThatCannotBeReadIsNotCached() {
        const QString path = QDir(m_folder).filePath(QStringLiteral("ride1.fit"));
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(QDir(m_folder).filePath(QStringLiteral("ride2.fit")), path)); // not followed
        RideDetails details(m_cache);
        RideHistory history = RideHistory::compute(m_ledger, ReadyFiles::list(m_folder), now);
        QVERIFY(!details.fill(history, m_folder, std::chrono::seconds(60)));
        QVERIFY(!details.cached().find(key(QStringLiteral("ride1.fit"), ride(201).size())));
    }

    // A name that is not valid UTF-8 shows with replacement characters; its file is read by the bytes
    // the listing found, not by the shown name, which may name another file or none.
    void aNameThatIsNotUtf8IsSummarised() {
        const QByteArray raw = QFile::encodeName(m_folder) + "/ride-\xff\xfe.fit";
        const QByteArray data = ride(231);
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, data.constData(), size_t(data.size())), ssize_t(data.size()));
        ::close(fd);
        // A valid name that reads as the shown one, holding another ride.
        const QString shown = QStringLiteral("ride-\uFFFD\uFFFD.fit");
        QFile lookalike(QDir(m_folder).filePath(shown));
        QVERIFY(lookalike.open(QIODevice::WriteOnly));
        lookalike.write(ride(199));
        lookalike.close();

        RideDetails details(m_cache);
        RideHistory history = compute();
        QVERIFY(!details.fill(history, m_folder, std::chrono::seconds(60)));
        int seen = 0;
        for (const auto& ride : history.rides()) {
            if (!ride.name.startsWith(QStringLiteral("ride-"))) {
                continue;
            }
            ++seen;
            QVERIFY2(ride.summary, qPrintable(ride.key));
            QCOMPARE(ride.summary->averageWatts.value_or(-1), ride.rawName.isEmpty() ? 199 : 231);
        }
        QCOMPARE(seen, 2);
        // And kept under the ride's own key for the next look.
        RideDetails later(m_cache);
        RideHistory again = compute();
        QVERIFY(!later.fill(again, QString(), std::chrono::seconds(60)));
        for (const auto& ride : again.rides()) {
            QVERIFY2(ride.summary, qPrintable(ride.key));
        }
    }

private:
    RideHistory compute() const { return RideHistory::compute(m_ledger, ReadyFiles::list(m_folder), now); }

    QTemporaryDir m_dir;
    QString m_folder;
    QString m_cache;
    Ledger m_ledger;
};

QTEST_GUILESS_MAIN(TestRideDetails)
#include "tst_ridedetails.moc"
