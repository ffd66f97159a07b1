// A backfill of many rides by the real program against the real stand-in, under the faults a
// rider's machine has: the program killed at any instant, the disk full, a FIFO beside the ledger.
// Whatever happens, every ride ends up stored, and none is sent twice but those whose upload a kill
// cut short.

#include "core/instant.h"
#include "core/ledger.h"
#include "support/apprig/apprig.h"
#include "support/ridefolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using velotta::Instant;
using velotta::Ledger;
using velotta::test::AppProcess;
using velotta::test::AppRig;
using velotta::test::RideFolder;

namespace {

// A folder of finished rides with bytes of their own (the stand-in keeps one copy of equal bytes).
struct Backfill {
    RideFolder folder;
    QStringList keys;
    QSet<QString> digests;

    Backfill(int rides, const QString& prefix, qint64 smallest) {
        const Instant finished = Instant::now() - 3600.0;
        for (int i = 0; i < rides; ++i) {
            const QString name = QStringLiteral("%1-%2.fit").arg(prefix).arg(i, 3, 10, QLatin1Char('0'));
            const QByteArray bytes = RideFolder::fitBytes(smallest + 37 * i, char('a' + i % 26));
            folder.writeBytes(name, bytes, finished + double(i));
            keys.append(name + QStringLiteral("|%1").arg(bytes.size()));
            digests.insert(
                QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        }
    }
};

} // namespace

class BackfillEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void killsAtAnyInstantLoseNothingAndSendNothingTwice();
    void fullDiskSendsNoRideTwice();
    void fifoBesideTheLedgerCannotHangTheProgram();

private:
    // The uploads the stand-in accepted since the log was last cleared.
    int acceptedUploads();
    // How many of digests the stand-in holds.
    int stored(const QSet<QString>& digests);
    // The program started with arguments, its files unable to grow past limit bytes (0: no limit).
    std::unique_ptr<AppProcess> once(const QString& folder, rlim_t limit = 0);
    int sentInLedger(const QStringList& keys);

    AppRig m_rig;
};

void BackfillEndToEnd::initTestCase() {
    VELOTTA_START_APP_RIG(m_rig);
    // Signed in once, with nothing to send yet.
    RideFolder empty;
    QString pass;
    auto first = m_rig.signInByPairing(
        {QStringLiteral("--headless"), QStringLiteral("--sign-in"), QStringLiteral("--folder"), empty.path()},
        &pass);
    QVERIFY(first);
    QCOMPARE(first->stop(SIGTERM), std::optional(0));
}

void BackfillEndToEnd::cleanupTestCase() {
    QCOMPARE(m_rig.stop(), std::optional(0));
}

int BackfillEndToEnd::acceptedUploads() {
    int accepted = 0;
    const QJsonArray requests =
        QJsonDocument::fromJson(m_rig.http("GET", QStringLiteral("/_dev/requests"))).array();
    for (const QJsonValue& request : requests) {
        if (request[QStringLiteral("method")].toString() == u"POST" &&
            request[QStringLiteral("path")].toString().startsWith(u"/functions/v1/fit-upload") &&
            request[QStringLiteral("status")].toInt() == 200) {
            ++accepted;
        }
    }
    return accepted;
}

int BackfillEndToEnd::stored(const QSet<QString>& digests) {
    int found = 0;
    for (const QJsonValue& ride : m_rig.rides()) {
        found += digests.contains(ride[QStringLiteral("sha256")].toString()) ? 1 : 0;
    }
    return found;
}

std::unique_ptr<AppProcess> BackfillEndToEnd::once(const QString& folder, rlim_t limit) {
    auto process = std::make_unique<AppProcess>(
        QStringLiteral(VELOTTA_SYNC_PROGRAM),
        QStringList{QStringLiteral("--once"), QStringLiteral("--folder"), folder}, m_rig.environment());
    if (limit > 0) {
        process->setChildSetup([limit] {
            // As on a full disk: no file can grow past limit bytes, and writing past it fails.
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit current{};
            ::getrlimit(RLIMIT_FSIZE, &current);
            const rlimit full{limit, current.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &full);
        });
    }
    if (!process->start()) {
        return nullptr;
    }
    return process;
}

int BackfillEndToEnd::sentInLedger(const QStringList& keys) {
    const Ledger ledger = Ledger::load(m_rig.ledgerPath());
    int sent = 0;
    for (const QString& key : keys) {
        const auto status = ledger.status(key);
        sent += status && std::holds_alternative<Ledger::Sent>(*status) ? 1 : 0;
    }
    return sent;
}

void BackfillEndToEnd::killsAtAnyInstantLoseNothingAndSendNothingTwice() {
    constexpr int rides = 60;
    constexpr int kills = 8;
    Backfill backfill(rides, QStringLiteral("2024-03-01-kill"), 3000);
    m_rig.http("DELETE", QStringLiteral("/_dev/requests"));
    // Seeded: a failure comes back the same on the next run.
    const quint32 seed = qEnvironmentVariableIsSet("VELOTTA_KILL_SEED")
                             ? quint32(qEnvironmentVariableIntValue("VELOTTA_KILL_SEED"))
                             : 18u;
    QRandomGenerator random(seed);
    int killed = 0;
    for (int run = 0; run < kills; ++run) {
        auto process = once(backfill.folder.path());
        QVERIFY(process);
        // Killed after a chosen number of rides, a chosen moment later: in a read, an upload, a
        // record being written or the ledger being folded. (Kills during start-up are the start's
        // own test.)
        const int after = 1 + int(random.bounded(8));
        const int micros = int(random.bounded(25000));
        bool running = true;
        for (int line = 0; line < after && running; ++line) {
            running = process->waitForLine(QStringLiteral(": sent$")).has_value();
        }
        if (running) {
            QThread::usleep(micros); // picks the instant; nothing waits on it
            killed += ::kill(pid_t(process->pid()), SIGKILL) == 0 ? 1 : 0;
        }
        const auto status = process->finish();
        m_rig.keepOutput(*process);
        // Killed, or done before the kill; never stopped by what an earlier kill left.
        QVERIFY2(!status || *status == 0, qPrintable(process->errors()));
        QVERIFY2(sentInLedger(backfill.keys) <= stored(backfill.digests),
                 qPrintable(QStringLiteral("seed %1, run %2: the ledger names rides the stand-in lacks")
                                .arg(seed)
                                .arg(run)));
    }

    // A clean run sends the rest.
    auto last = once(backfill.folder.path());
    QVERIFY(last);
    const auto status = last->finish();
    QVERIFY2(status == std::optional(0), qPrintable(last->output() + last->errors()));
    const QStringList lines = last->output().split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty() && lines.last().endsWith(QStringLiteral(" skipped 0 failed 0 waiting 0")));
    QCOMPARE(stored(backfill.digests), rides);
    QCOMPARE(sentInLedger(backfill.keys), rides);
    // Only an upload a kill cut short (the stand-in stored it, the program never learnt so) goes twice.
    const int twice = acceptedUploads() - rides;
    qInfo("seed %u: %d kills, %d rides sent twice", seed, killed, twice);
    QVERIFY2(twice >= 0 && twice <= killed,
             qPrintable(
                 QStringLiteral("seed %1: %2 rides sent twice, %3 kills").arg(seed).arg(twice).arg(killed)));

    // And nothing goes again.
    auto again = once(backfill.folder.path());
    QVERIFY(again);
    QCOMPARE(again->finish(), std::optional(0));
    QVERIFY(again->output().endsWith(QStringLiteral("sent 0 skipped 0 failed 0 waiting 0\n")));
    QCOMPARE(acceptedUploads(), rides + twice);
}

void BackfillEndToEnd::fullDiskSendsNoRideTwice() {
    constexpr int rides = 24;
    Backfill backfill(rides, QStringLiteral("2024-04-01-full"), 6000);
    m_rig.http("DELETE", QStringLiteral("/_dev/requests"));
    // The ledger file is already larger than the disk has room for, and the journal fills after a
    // few rides.
    Ledger history = Ledger::load(m_rig.ledgerPath());
    for (int i = 0; i < 40; ++i) {
        history.markSent(QStringLiteral("2023-old-%1.fit|%2").arg(i).arg(5000 + i), Instant::now() - 86400.0);
    }
    QVERIFY(!history.save(m_rig.ledgerPath()));
    QVERIFY(QFileInfo(m_rig.ledgerPath()).size() > 2048);
    int lastStored = 0;
    for (int run = 0; run < 4; ++run) {
        auto process = once(backfill.folder.path(), 1024);
        QVERIFY(process);
        const auto status = process->finish();
        m_rig.keepOutput(*process);
        QVERIFY2(status == std::optional(6), qPrintable(process->errors())); // the record cannot be kept
        QVERIFY2(process->errors().contains(QStringLiteral("Can't save the list of sent rides")),
                 qPrintable(process->errors()));
        QCOMPARE(acceptedUploads(), stored(backfill.digests)); // none twice
        QVERIFY(stored(backfill.digests) >= lastStored);
        lastStored = stored(backfill.digests);
    }
    QVERIFY(lastStored < rides); // the disk was full before the backfill was done

    auto last = once(backfill.folder.path());
    QVERIFY(last);
    const auto status = last->finish();
    QVERIFY2(status == std::optional(0), qPrintable(last->errors()));
    m_rig.keepOutput(*last);
    QCOMPARE(stored(backfill.digests), rides);
    QCOMPARE(acceptedUploads(), rides);
    QCOMPARE(sentInLedger(backfill.keys), rides);
}

void BackfillEndToEnd::fifoBesideTheLedgerCannotHangTheProgram() {
    Backfill backfill(2, QStringLiteral("2024-05-01-fifo"), 9000);
    const QString journal = m_rig.ledgerPath() + QStringLiteral(".journal");
    QVERIFY(!QFile::exists(journal));
    QCOMPARE(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0); // nobody ever writes to it
    auto process = once(backfill.folder.path());
    QVERIFY(process);
    const auto status = process->finish();
    m_rig.keepOutput(*process);
    if (!status) {
        // Stuck: let it go, so the test fails instead of hanging.
        const int fd = ::open(QFile::encodeName(journal).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    QVERIFY2(status == std::optional(0), qPrintable(process->errors()));
    QVERIFY2(process->errors().contains(
                 QStringLiteral("was not a file; it was kept as sent.json.journal.unreadable-")),
             qPrintable(process->errors()));
    QCOMPARE(stored(backfill.digests), 2);
    QCOMPARE(sentInLedger(backfill.keys), 2);
}

QTEST_GUILESS_MAIN(BackfillEndToEnd)
#include "tst_backfill_e2e.moc"
