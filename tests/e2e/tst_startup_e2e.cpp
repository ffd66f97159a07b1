// The single-copy guard of the real program: whatever a copy that died at start-up left behind,
// the next start runs; and a copy started by an update waits for the one it replaces to end.

#include "support/apprig/apprig.h"

#include <velotta/config.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velotta::test;

namespace {

// Every process that has the file at path open, as "pid (name)", so that a start refused as
// "already running" says who held the guard.
QStringList holdersOf(const QString& path) {
    QStringList holders;
    const QString wanted = QFileInfo(path).canonicalFilePath();
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.toInt() <= 0) {
            continue;
        }
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
            if (!wanted.isEmpty() && QFile::symLinkTarget(fds.filePath(fd)) == wanted) {
                QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
                name.open(QIODevice::ReadOnly);
                holders.append(
                    QStringLiteral("%1 (%2)").arg(pid, QString::fromUtf8(name.readAll().trimmed())));
            }
        }
    }
    return holders;
}

} // namespace

class StartupEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void leftoverLocksNeverBlockTheNextStart_data();
    void leftoverLocksNeverBlockTheNextStart();
    void killedAtAnyInstantOfItsStartTheNextStartRuns();
    void relaunchedCopyWaitsForTheOldOneToEnd();

private:
    QString ledgerLock() const {
        return m_rig.homePath(QStringLiteral(".local/share/Velotta/sent.json.lock"));
    }
    QString runtimeFolder() const {
        return m_rig.homePath(QStringLiteral("runtime/%1.%2"))
            .arg(QString::fromUtf8(velotta::config::bundleId))
            .arg(::getuid());
    }
    QString runtimeLock() const { return runtimeFolder() + QStringLiteral("/instance.lock"); }
    // A one-off pass signed out: it ends "sign-in needed" (2), never "already running" (4).
    void checkNextStartRuns(const char* after);

    AppRig m_rig;
};

void StartupEndToEnd::initTestCase() {
    VELOTTA_START_APP_RIG(m_rig);
}

void StartupEndToEnd::cleanupTestCase() {
    QCOMPARE(m_rig.stop(), std::optional(0));
}

void StartupEndToEnd::checkNextStartRuns(const char* after) {
    QString out;
    QString errors;
    const int status = m_rig.run({QStringLiteral("--once")}, &out, &errors);
    const bool ran = status == 2 && !errors.contains(QStringLiteral("already running"));
    // Who holds the locks now, should the guard have been refused.
    const QString holders =
        ran ? QString()
            : QStringLiteral("holding the ledger's lock: %1; the runtime lock: %2\n")
                  .arg(holdersOf(ledgerLock()).join(u", "), holdersOf(runtimeLock()).join(u", "));
    QVERIFY2(ran, qPrintable(QStringLiteral("after %1: status %2\n%3%4%5")
                                 .arg(QString::fromUtf8(after))
                                 .arg(status)
                                 .arg(out, errors, holders)));
}

void StartupEndToEnd::leftoverLocksNeverBlockTheNextStart_data() {
    QTest::addColumn<QString>("leftover"); // "empty file" or "fifo", at both locks

    QTest::newRow("empty files") << "empty file";
    QTest::newRow("FIFOs") << "fifo";
}

void StartupEndToEnd::leftoverLocksNeverBlockTheNextStart() {
    QFETCH(QString, leftover);
    QVERIFY(QDir().mkpath(QFileInfo(ledgerLock()).path()));
    QVERIFY(QDir().mkpath(runtimeFolder()));
    QVERIFY(QFile::setPermissions(runtimeFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (const QString& lock : {ledgerLock(), runtimeLock()}) {
        QFile::remove(lock);
        if (leftover == u"fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
        } else {
            QFile file(lock);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    // A FIFO that hung the start would hold it past the run's time limit.
    checkNextStartRuns(qPrintable(leftover));
    for (const QString& lock : {ledgerLock(), runtimeLock()}) {
        QFile::remove(lock);
    }
}

void StartupEndToEnd::killedAtAnyInstantOfItsStartTheNextStartRuns() {
    // Kill instants spread over the first 200 ms (steps of 37 ms modulo 200 visit them all evenly),
    // of the long-running and the one-off start alike; the run after each kill must get the guard.
    constexpr int kills = 24;
    for (int i = 0; i < kills; ++i) {
        const int instant = (i * 37) % 200;
        const QStringList arguments{i % 2 == 0 ? QStringLiteral("--headless") : QStringLiteral("--once")};
        auto victim = m_rig.app(arguments);
        QVERIFY(victim);
        // The instant of the kill is what is under test, not something waited for.
        QThread::msleep(static_cast<unsigned long>(instant));
        victim->stop(SIGKILL); // it may have ended by itself first
        victim.reset();
        checkNextStartRuns(
            qPrintable(QStringLiteral("%1 killed at %2 ms").arg(arguments.constFirst()).arg(instant)));
        if (QTest::currentTestFailed()) {
            return;
        }
    }
}

void StartupEndToEnd::relaunchedCopyWaitsForTheOldOneToEnd() {
    auto old = m_rig.app({QStringLiteral("--headless")});
    QVERIFY(old);
    QVERIFY(old->waitForLine(QStringLiteral("^Velotta Sync .*, running without windows")));

    // Started while the old copy still runs, as an update does: it neither ends nor runs beside it,
    // but waits; the old copy quits only then.
    auto relaunched = m_rig.app({QStringLiteral("--headless"), QStringLiteral("--relaunched")});
    QVERIFY(relaunched);
    QVERIFY2(relaunched->waitForLine(QStringLiteral("^Waiting for the running Velotta Sync to end…$")),
             qPrintable(relaunched->output() + relaunched->errors()));
    QCOMPARE(old->stop(SIGTERM), std::optional(0));
    QVERIFY2(relaunched->waitForLine(QStringLiteral("^Velotta Sync .*, running without windows")),
             qPrintable(relaunched->output() + relaunched->errors()));
    QVERIFY(!relaunched->output().contains(QStringLiteral("already running")));
    QCOMPARE(relaunched->stop(SIGTERM), std::optional(0));
}

QTEST_GUILESS_MAIN(StartupEndToEnd)
#include "tst_startup_e2e.moc"
