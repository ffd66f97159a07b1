// The single-copy guard between real processes: this test binary doubles as the other copy
// (--hold <folder>: take the guard and block; --second <folder>: start-up of a later copy).
#include "platform/onecopy.h"
#include "platform/onecopyrequest.h"

#include "rawpeer.h"

#include <velotta/config.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velotta;
using namespace std::chrono_literals;

namespace {

// These words are how a helper process reports to the test that started it: the tests compare the
// first output line with "primary". A value outside the enum would give an empty line, which
// matches no expectation.
QString claimName(SingleInstance::Claim claim) {
    switch (claim) {
    case SingleInstance::Claim::primary:
        return QStringLiteral("primary");
    case SingleInstance::Claim::otherCopyRunning:
        return QStringLiteral("otherCopyRunning");
    case SingleInstance::Claim::unavailable:
        return QStringLiteral("unavailable");
    }
    return {};
}

// Takes the guard, says how that went, then blocks (without an event loop) until killed.
// --hold <folder> [<ledger folder>]
int holdGuard(int argc, char** argv) {
    // The application object is there for Qt's own needs, but exec() is not called. The holder
    // therefore keeps its locks and leaves requests on its socket unanswered, which
    // liveCopyKeepsTheGuardAndADeadOneLosesIt() relies on.
    QCoreApplication app(argc, argv);
    // Without a third argument the ledger folder is passed as an empty string; the row "this
    // version, runtime lock only" starts its holder that way.
    SingleInstance guard(QString::fromLocal8Bit(argv[2]),
                         argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
    std::printf("%s\n", qPrintable(claimName(guard.claim())));
    // Output to a pipe is buffered and this process does not end by itself, so without the flush
    // the test would wait in vain for the line.
    std::fflush(stdout);
    char buffer[16];
    // fread() blocks until standard input ends. When the test closes its write channel, the loop
    // stops and the guard is destroyed in the normal way; a kill ends the process with no clean-up
    // at all.
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    return 0;
}

// An older version's copy, whose locks were Qt lock files: --hold-qlockfile <lock file>.
int holdQLockFile(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLockFile lock(QString::fromLocal8Bit(argv[2]));
    // Zero turns off ageing. By default QLockFile treats a lock older than 30 seconds as stale,
    // which does not suit a lock held for as long as the program runs.
    lock.setStaleLockTime(0);
    // tryLock(0) makes one attempt without waiting. The words are those of claimName(), so
    // liveHolderBlocks() reads both kinds of holder in the same way.
    std::printf("%s\n", lock.tryLock(0) ? "primary" : "otherCopyRunning");
    std::fflush(stdout);
    char buffer[16];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    return 0;
}

// A PID no process has: a child's that has ended and been reaped.
qint64 deadPid() {
    // The child leaves through _exit(), so it does not flush the buffers or run the exit handlers
    // it inherited from the test.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    // Until it is waited for, an ended child stays a zombie and its PID still counts as existing;
    // reaping it is what makes the number dead.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A later copy's start-up: status 0 when told to end, 1 when it would have carried on.
int startSecondCopy(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SingleInstance guard(QString::fromLocal8Bit(argv[2]));
    // The sense is turned round: ensure() returns true when start-up may go on, which becomes
    // status 1, and false when this copy has to end, which becomes 0.
    return OneCopy::ensure(guard) ? 1 : 0;
}

QString handOverName(SingleInstance::HandOver result) {
    switch (result) {
    case SingleInstance::HandOver::accepted:
        return QStringLiteral("accepted");
    case SingleInstance::HandOver::refused:
        return QStringLiteral("refused");
    case SingleInstance::HandOver::unreachable:
        return QStringLiteral("unreachable");
    }
    return {};
}

// A later copy started with a folder: --hand-over <folder> <path>; prints what came of it.
int handOver(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SingleInstance guard(QString::fromLocal8Bit(argv[2]));
    // claim() is not called first, so this process asks without trying to become the primary
    // itself. With no copy running it therefore reports "unreachable". The path is decoded as a
    // file name, the way the test's arguments reach it.
    std::printf("%s\n", qPrintable(handOverName(guard.handOverFolder(QFile::decodeName(argv[3]), 2000ms))));
    return 0;
}

// The count and the "later" mark are printed for madeDue alone: a count of 2 with later set gives
// "madeDue 2 later", a count of 1 without it "madeDue 1".
QString retryText(const SingleInstance::Retry& result) {
    switch (result.outcome) {
    case SingleInstance::Retry::Outcome::madeDue:
        return QStringLiteral("madeDue %1%2").arg(result.count).arg(result.later ? " later" : "");
    case SingleInstance::Retry::Outcome::noSuchRide:
        return QStringLiteral("noSuchRide");
    case SingleInstance::Retry::Outcome::busy:
        return QStringLiteral("busy");
    case SingleInstance::Retry::Outcome::refused:
        return QStringLiteral("refused");
    case SingleInstance::Retry::Outcome::unreachable:
        return QStringLiteral("unreachable");
    }
    return {};
}

// A later copy started with --retry: --retry-on <folder> <name> <milliseconds>; prints what came of it.
int retryOn(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SingleInstance guard(QString::fromLocal8Bit(argv[2]));
    // The limit comes from the test, which passes 1500, so the rows without an answer end well
    // inside the ten seconds the test waits for this process.
    const auto wait = std::chrono::milliseconds(std::atoi(argv[4]));
    std::printf("%s\n", qPrintable(retryText(guard.retryOnPrimary(QString::fromUtf8(argv[3]), wait))));
    return 0;
}

// A later copy started with --status: --status-on <folder> <file> <milliseconds>; writes the text it
// was told to file and prints what came of it.
int statusOn(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SingleInstance guard(QString::fromLocal8Bit(argv[2]));
    const SingleInstance::Status status =
        guard.statusOnPrimary(std::chrono::milliseconds(std::atoi(argv[4])));
    QFile file(QString::fromLocal8Bit(argv[3]));
    if (!file.open(QIODevice::WriteOnly) || file.write(status.text.toUtf8()) != status.text.toUtf8().size())
        return 1;
    switch (status.outcome) {
    case SingleInstance::Status::Outcome::reported:
        std::printf("reported\n");
        break;
    case SingleInstance::Status::Outcome::busy:
        std::printf("busy\n");
        break;
    case SingleInstance::Status::Outcome::unreachable:
        std::printf("unreachable\n");
        break;
    }
    return 0;
}

// A report of rides of exactly size bytes, every line another.
QString reportOf(qsizetype size) {
    QString text;
    text.reserve(size + 64);
    for (int i = 0; text.size() < size; ++i)
        text += QStringLiteral("%1.fit  1 May, 18:30  31 KB  sent\n").arg(i, 8, 10, QLatin1Char('0'));
    text.truncate(size);
    return text;
}

// lstat() describes a link itself instead of what it leads to. A path that cannot be examined
// gives 0, which cannot be mistaken for the expected 0700.
mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // The mask drops the file type but keeps the set-ID and sticky bits, so a folder carrying one
    // of them would not compare equal to 0700.
    return info.st_mode & 07777;
}

} // namespace

class OneCopyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void secondCopyActivatesTheFirstAndEnds();
    void liveCopyKeepsTheGuardAndADeadOneLosesIt();
    void folderIsPrivate();
    void unsafeFolderRunsUnguarded();
    void defaultFolderIsPerUserInTheRuntimeFolder();
    void copiesSharingALedgerNeverBothRun_data();
    void copiesSharingALedgerNeverBothRun();
    void folderHandedToTheRunningCopy_data();
    void folderHandedToTheRunningCopy();
    void requestsAreChecked_data();
    void requestsAreChecked();
    void retryHandedToTheRunningCopy_data();
    void retryHandedToTheRunningCopy();
    void retryAnsweredAfterTheCallerLeft();
    void statusFromTheRunningCopy_data();
    void statusFromTheRunningCopy();
    void oneRequestAConnection();
    void carelessAndHostileCallers_data();
    void carelessAndHostileCallers();
    void callerLeavesMidAnswer();
    void whateverIsInPlaceOfTheSocket_data();
    void whateverIsInPlaceOfTheSocket();
    void leftoverLockFilesNeverBlock_data();
    void leftoverLockFilesNeverBlock();
    void liveHolderBlocks_data();
    void liveHolderBlocks();
    void lockLeftWithAChildOfAKilledCopy_data();
    void lockLeftWithAChildOfAKilledCopy();
    void somethingElseInPlaceOfALockDoesNotHang_data();
    void somethingElseInPlaceOfALockDoesNotHang();
    void relaunchedCopyWaitsForTheOldOneToEnd_data();
    void relaunchedCopyWaitsForTheOldOneToEnd();
    void relaunchedCopyGivesUpAtTheBound();
    void systemFolders_data();
    void systemFolders();

private:
    QString ledgerFolder() const { return m_root->filePath(QStringLiteral("data/Velotta")); }
    QString socketPath() const { return m_folder + QStringLiteral("/instance.socket"); }
    QProcess* startHolder(const QStringList& arguments);
    QProcess* startCopy(const QString& mode);
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_folder;
    QList<QProcess*> m_copies;
    struct sigaction m_formerPipeAction {};
};

void OneCopyTest::initTestCase() {
    QCOMPARE(::sigaction(SIGPIPE, nullptr, &m_formerPipeAction), 0);
}

void OneCopyTest::cleanupTestCase() {
    ::sigaction(SIGPIPE, &m_formerPipeAction, nullptr);
}

void OneCopyTest::init() {
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_folder = m_root->filePath(QStringLiteral("guard"));
    brokenPipes = 0;
    catchBrokenPipes();
}

void OneCopyTest::cleanup() {
    for (QProcess* copy : std::as_const(m_copies)) {
        copy->kill();
        copy->waitForFinished();
        delete copy;
    }
    m_copies.clear();
    // No answer to a caller that went away ever raised SIGPIPE.
    QCOMPARE(int(brokenPipes), 0);
}

QProcess* OneCopyTest::startCopy(const QString& mode) {
    auto* copy = new QProcess;
    m_copies << copy;
    // Returns while the copy is still starting. Both modes used here take just the guard folder,
    // so a --hold copy started this way gets no ledger folder.
    copy->start(QCoreApplication::applicationFilePath(), {mode, m_folder});
    return copy;
}

// A copy holding the guard in another process, once it said how its claim went.
QProcess* OneCopyTest::startHolder(const QStringList& arguments) {
    auto* holder = new QProcess;
    m_copies << holder;
    // start() does not wait for the claim. Callers have to read the holder's first line before
    // they count on the guard being held.
    holder->start(QCoreApplication::applicationFilePath(), arguments);
    return holder;
}

void OneCopyTest::secondCopyActivatesTheFirstAndEnds() {
    SingleInstance first(m_folder);
    QSignalSpy activated(&first, &SingleInstance::activationRequested);
    QVERIFY(OneCopy::ensure(first));
    QVERIFY(first.isPrimary());

    QProcess* second = startCopy(QStringLiteral("--second"));
    // Set up before the wait for the activation, so an end that comes during that wait is still
    // recorded.
    QSignalSpy finished(second, &QProcess::finished);
    // This wait runs the event loop in which the first copy accepts and answers the request;
    // blocking here instead would leave the second copy without an answer.
    QVERIFY(activated.wait(30'000));
    // QSignalSpy::wait() counts new signals only. If the second copy had already ended during the
    // previous wait, this one times out and the process state decides.
    QVERIFY(finished.wait() || second->state() == QProcess::NotRunning);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(activated.count(), 1);
    QVERIFY(first.isPrimary());
}

void OneCopyTest::liveCopyKeepsTheGuardAndADeadOneLosesIt() {
    QProcess* holder = startCopy(QStringLiteral("--hold"));
    // The holder prints its line after claim() has returned, so from here on the lock is known to
    // be held.
    QVERIFY(holder->waitForReadyRead());
    QCOMPARE(holder->readLine().trimmed(), QByteArray("primary"));

    {
        SingleInstance later(m_folder);
        QCOMPARE(later.claim(), SingleInstance::Claim::otherCopyRunning);
        QVERIFY(!later.isPrimary());
        // The holder never answers (it runs no event loop): asking gives up at the time-out.
        QVERIFY(!later.activatePrimary(300ms));
    }

    // The holder dies without cleaning up: its lock and socket files stay behind.
    holder->kill();
    QVERIFY(holder->waitForFinished());
    // Shows that the next claim meets a leftover lock file and not an empty folder: a file that
    // merely exists does not count as held.
    QVERIFY(QFile::exists(m_folder + QStringLiteral("/instance.lock")));

    SingleInstance next(m_folder);
    QCOMPARE(next.claim(), SingleInstance::Claim::primary);
    // And it can be reached on the socket it took over.
    QSignalSpy activated(&next, &SingleInstance::activationRequested);
    QProcess* second = startCopy(QStringLiteral("--second"));
    QVERIFY(activated.wait(30'000));
    QVERIFY(second->waitForFinished());
    QCOMPARE(second->exitCode(), 0);
}

void OneCopyTest::folderIsPrivate() {
    QVERIFY(QDir().mkpath(m_folder));
    // The mode is set explicitly because mkpath() is subject to the umask. The claim has to narrow
    // a folder that is open to everyone, while the second half checks one that it creates itself.
    QVERIFY(::chmod(QFile::encodeName(m_folder).constData(), 0777) == 0);
    SingleInstance guard(m_folder);
    QCOMPARE(guard.claim(), SingleInstance::Claim::primary);
    QCOMPARE(modeOf(m_folder), mode_t(0700));

    const QString fresh = m_root->filePath(QStringLiteral("fresh"));
    SingleInstance other(fresh);
    QCOMPARE(other.claim(), SingleInstance::Claim::primary);
    QCOMPARE(modeOf(fresh), mode_t(0700));
}

void OneCopyTest::unsafeFolderRunsUnguarded() {
    // A link in place of the folder could lead anywhere: no guard, but the app still starts.
    const QString target = m_root->filePath(QStringLiteral("target"));
    QVERIFY(QDir().mkpath(target));
    QVERIFY(QFile::link(target, m_folder));
    // The target is an ordinary folder that could be used, so the claim fails because of the link
    // and not because the place is unusable.
    SingleInstance guard(m_folder);
    QCOMPARE(guard.claim(), SingleInstance::Claim::unavailable);
    QVERIFY(!guard.isPrimary());
    SingleInstance again(m_folder);
    // ensure() lets start-up go on when no guard can be had; only another running copy makes it
    // return false.
    QVERIFY(OneCopy::ensure(again));
    // Neither attempt wrote a lock or a socket through the link.
    QVERIFY(QDir(target).isEmpty());
}

void OneCopyTest::defaultFolderIsPerUserInTheRuntimeFolder() {
    const QString runtime = m_root->filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    // Qt expects the runtime folder to be accessible to its owner alone, so the mode is set before
    // the guard asks for it.
    QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    SingleInstance guard;
    // The path is known without a claim. For user 1000 it ends in the bundle identifier followed
    // by ".1000", which keeps users apart even if they share a runtime folder.
    QCOMPARE(guard.folder(),
             QStringLiteral("%1/%2.%3").arg(runtime, QString::fromUtf8(config::bundleId)).arg(getuid()));
}

// Two locks are at work: instance.lock in the runtime folder and sent.json.lock in the ledger
// folder. The rows vary one folder at a time and show that either lock, when held by another copy,
// is enough to turn a later copy away.
void OneCopyTest::copiesSharingALedgerNeverBothRun_data() {
    QTest::addColumn<QString>("laterRuntime"); // relative to the root; "link": a folder that cannot be used
    QTest::addColumn<QString>("laterLedger");
    QTest::addColumn<SingleInstance::Claim>("expected");

    QTest::newRow("same ledger, another runtime folder")
        << "other-runtime"
        << "data/Velotta" << SingleInstance::Claim::otherCopyRunning;
    // The runtime folder offers no guard here, so the ledger's lock has to stop the later copy by
    // itself.
    QTest::newRow("same ledger, no usable runtime folder")
        << "link"
        << "data/Velotta" << SingleInstance::Claim::otherCopyRunning;
    QTest::newRow("another ledger, another runtime folder")
        << "other-runtime"
        << "other-data/Velotta" << SingleInstance::Claim::primary;
    // "guard" is the holder's own runtime folder, so instance.lock blocks the copy although nobody
    // holds its ledger.
    QTest::newRow("another ledger, same runtime folder")
        << "guard"
        << "other-data/Velotta" << SingleInstance::Claim::otherCopyRunning;
}

void OneCopyTest::copiesSharingALedgerNeverBothRun() {
    QFETCH(QString, laterRuntime);
    QFETCH(QString, laterLedger);
    QFETCH(SingleInstance::Claim, expected);
    const QString ledger = m_root->filePath(QStringLiteral("data/Velotta"));

    auto* holder = new QProcess;
    m_copies << holder;
    holder->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), m_folder, ledger});
    QVERIFY(holder->waitForReadyRead());
    QCOMPARE(holder->readLine().trimmed(), QByteArray("primary"));
    // Nothing in the test created the ledger folder, so the holder made both the folder and the
    // lock file while claiming.
    QVERIFY(QFile::exists(ledger + QStringLiteral("/sent.json.lock")));

    QString runtime = m_root->filePath(laterRuntime);
    if (laterRuntime == QStringLiteral("link")) {
        QVERIFY(QFile::link(m_root->path(), runtime));
    }
    {
        // The inner scope matters in the row with another ledger and another runtime folder: there
        // this copy becomes primary and has to let go of its runtime lock before the last claim
        // asks for the same folder.
        SingleInstance later(runtime, m_root->filePath(laterLedger));
        QCOMPARE(later.claim(), expected);
    }

    // The holder dies without cleaning up: the ledger's lock passes to the next copy.
    holder->kill();
    QVERIFY(holder->waitForFinished());
    // This claim uses the holder's ledger, not the later one. In the "link" row the ledger's lock
    // alone makes the copy primary.
    SingleInstance next(runtime, ledger);
    QCOMPARE(next.claim(), SingleInstance::Claim::primary);
    QVERIFY(next.isPrimary());
}

void OneCopyTest::folderHandedToTheRunningCopy_data() {
    QTest::addColumn<QString>("given"); // relative to the root, or as is when it starts with "/" or "="
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("received"); // relative to the root; empty: nothing handed over

    QTest::newRow("folder") << "rides"
                            << "accepted"
                            << "rides";
    // The running copy reports the cleaned path: rides/../rides/. arrives as rides.
    QTest::newRow("path with dots") << "rides/../rides/."
                                    << "accepted"
                                    << "rides";
    // The running copy shows its folder on its status line: no character may break that line.
    QTest::newRow("a new line in the name") << "rides/../odd\nname/."
                                            << "refused"
                                            << "";
    QTest::newRow("a tab in the name") << "tab\tname"
                                       << "refused"
                                       << "";
    QTest::newRow("/proc") << "=/proc"
                           << "refused"
                           << "";
    // This entry is a link to the process's working directory, so following it would lead out of
    // /proc. It is refused all the same, so judging the resolved target alone would not do.
    QTest::newRow("below /proc") << "=/proc/self/cwd"
                                 << "refused"
                                 << "";
    QTest::newRow("/sys") << "=/sys"
                          << "refused"
                          << "";
    QTest::newRow("below /sys") << "=/sys/kernel"
                                << "refused"
                                << "";
    QTest::newRow("/dev") << "=/dev"
                          << "refused"
                          << "";
    QTest::newRow("below /dev") << "=/dev/shm"
                                << "refused"
                                << "";
    QTest::newRow("dots into /proc") << "=/tmp/../proc/1"
                                     << "refused"
                                     << "";
    // The opposite case: the path as written looks ordinary and only its target lies in /proc.
    // Together with the row for /proc/self/cwd it means that both the given and the resolved path
    // count.
    QTest::newRow("a link into /proc") << "to-proc"
                                       << "refused"
                                       << "";
    QTest::newRow("a FIFO") << "fifo"
                            << "refused"
                            << "";
    QTest::newRow("missing folder") << "missing"
                                    << "refused"
                                    << "";
    QTest::newRow("a file") << "file.fit"
                            << "refused"
                            << "";
    QTest::newRow("relative path") << "=rides"
                                   << "refused"
                                   << "";
    // In this row the test skips the claim, so no socket exists for the later copy to reach.
    QTest::newRow("nothing running") << "rides"
                                     << "unreachable"
                                     << "";
}

void OneCopyTest::folderHandedToTheRunningCopy() {
    QFETCH(QString, given);
    QFETCH(QString, answer);
    QFETCH(QString, received);
    QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("rides")));
    QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("odd\nname")));
    QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("tab\tname")));
    QVERIFY(QFile::link(QStringLiteral("/proc/self"), m_root->filePath(QStringLiteral("to-proc"))));
    // The odd entries are made for every row, so a refusal cannot simply come from the entry being
    // absent; "missing" is the one name that is left out on purpose.
    QCOMPARE(::mkfifo(QFile::encodeName(m_root->filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    QFile file(m_root->filePath(QStringLiteral("file.fit")));
    QVERIFY(file.open(QIODevice::WriteOnly));

    SingleInstance first(m_folder);
    QSignalSpy handedOver(&first, &SingleInstance::folderHandedOver);
    QSignalSpy activated(&first, &SingleInstance::activationRequested);
    if (answer != QStringLiteral("unreachable"))
        QCOMPARE(first.claim(), SingleInstance::Claim::primary);

    // A leading "=" passes the rest on as it stands, so "=/proc" becomes /proc and "=rides" stays
    // relative. Anything else is placed below the root.
    const QString path = given.startsWith(u'=') ? given.mid(1) : m_root->path() + u'/' + given;
    auto* later = new QProcess;
    m_copies << later;
    later->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hand-over"), m_folder, path});
    // The spy may be attached after start(), because the signal is delivered through the event
    // loop, which has not run in between.
    QSignalSpy finished(later, &QProcess::finished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(later->readAllStandardOutput().trimmed(), answer.toUtf8());
    if (received.isEmpty()) {
        QCOMPARE(handedOver.count(), 0);
    } else {
        QCOMPARE(handedOver.count(), 1);
        QCOMPARE(handedOver.at(0).at(0).toString(), m_root->filePath(received));
    }
    // A folder request is not also taken as a request to come to the front.
    QCOMPARE(activated.count(), 0);
}

// A request is one line: a word, and for folder and retry a space and a base64 value. Three kinds
// of answer are told apart here: "refused" for a bad value, "busy" for a valid request without a
// handler, and nothing at all, just a closed connection, for a line that is not understood.
void OneCopyTest::requestsAreChecked_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("activate") << QByteArray("activate\n") << QByteArray("ok\n");
    QTest::newRow("not base64") << QByteArray("folder /tmp\n") << QByteArray("refused\n");
    QTest::newRow("empty folder") << QByteArray("folder \n") << QByteArray("refused\n");
    QTest::newRow("relative") << "folder " + QByteArray("tmp").toBase64() + '\n' << QByteArray("refused\n");
    // The length is given because a plain literal would stop at the NUL and leave /tmp: four
    // bytes, the NUL and two more make 7.
    QTest::newRow("with a NUL") << "folder " + QByteArray("/tmp\0/x", 7).toBase64() + '\n'
                                << QByteArray("refused\n");
    const auto retry = [](const QByteArray& name) { return "retry " + name.toBase64() + '\n'; };
    // Without a handler (a one-off job holds the guard) a well-formed retry is "busy".
    QTest::newRow("retry, no handler") << retry("2024-05-01-18-30-00.fit") << QByteArray("busy\n");
    QTest::newRow("retry, not base64") << QByteArray("retry *.fit\n") << QByteArray("refused\n");
    QTest::newRow("retry, no name") << QByteArray("retry \n") << QByteArray("refused\n");
    QTest::newRow("retry, a path") << retry("../sent.json") << QByteArray("refused\n");
    QTest::newRow("retry, an absolute path") << retry("/etc/passwd") << QByteArray("refused\n");
    QTest::newRow("retry, dot dot") << retry("..") << QByteArray("refused\n");
    QTest::newRow("retry, dot") << retry(".") << QByteArray("refused\n");
    // Six bytes: the a, the NUL and the four of .fit.
    QTest::newRow("retry, with a NUL") << retry(QByteArray("a\0.fit", 6)) << QByteArray("refused\n");
    QTest::newRow("retry, with a new line") << retry("a\nb.fit") << QByteArray("refused\n");
    QTest::newRow("retry, not UTF-8") << retry("\xff\xfe.fit") << QByteArray("refused\n");
    // The limit applies to the decoded name in bytes, not to the longer base64 text: 256 is
    // refused, while 255 in the next row gets as far as the missing handler.
    QTest::newRow("retry, 256 bytes") << retry(QByteArray(256, 'a')) << QByteArray("refused\n");
    QTest::newRow("retry, 255 bytes") << retry(QByteArray(255, 'a')) << QByteArray("busy\n");
    QTest::newRow("status, no handler") << QByteArray("status\n") << QByteArray("busy\n");
    QTest::newRow("status with more") << QByteArray("status all\n") << QByteArray();
    // With no line end the request is never complete, so this row lasts until the running copy
    // closes the connection at its time limit.
    QTest::newRow("retry without its line end")
        << QByteArray("retry ") + QByteArray("a.fit").toBase64() << QByteArray();
    QTest::newRow("unknown request") << QByteArray("quit\n") << QByteArray();
    QTest::newRow("over-long line") << QByteArray(20000, 'a') << QByteArray();
}

void OneCopyTest::requestsAreChecked() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    SingleInstance first(m_folder);
    QCOMPARE(first.claim(), SingleInstance::Claim::primary);
    QSignalSpy handedOver(&first, &SingleInstance::folderHandedOver);

    // A bare socket skips the checks a SingleInstance might make before sending, so the answers
    // come from the receiving side alone.
    QLocalSocket socket;
    socket.connectToServer(m_folder + QStringLiteral("/instance.socket"));
    QVERIFY(socket.waitForConnected(2000));
    socket.write(request);
    QSignalSpy closed(&socket, &QLocalSocket::disconnected);
    // An unfinished request is cut off after five seconds.
    QVERIFY(closed.wait(10000));
    // Bytes that arrived before the connection closed stay readable, so the whole reply can be
    // compared at once.
    QCOMPARE(socket.readAll(), reply);
    QCOMPARE(handedOver.count(), 0);
}

// Where "handled" is false the name is turned down, or nobody is there to take it, before a
// handler sees it; the "due" and "sendsNow" values of those rows have no effect.
void OneCopyTest::retryHandedToTheRunningCopy_data() {
    QTest::addColumn<QString>("running"); // "handler", "no handler", "silent handler", "old copy", "none"
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("due"); // what the handler answers
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("handled");  // the handler heard of it
    QTest::addColumn<bool>("sendsNow"); // what the handler answers: a pass can start

    const QString ride = QStringLiteral("2024-05-01-18-30-00.fit");
    QTest::newRow("one ride") << "handler" << ride << 1 << "madeDue 1" << true << true;
    QTest::newRow("all") << "handler"
                         << "all" << 3 << "madeDue 3" << true << true;
    // sendsNow is false: two rides are marked due but no pass can start yet, which the caller sees
    // as "later".
    QTest::newRow("due, but the copy is signed out")
        << "handler" << ride << 2 << "madeDue 2 later" << true << false;
    QTest::newRow("no such ride") << "handler" << ride << 0 << "noSuchRide" << true << true;
    QTest::newRow("name with spaces and accents")
        << "handler" << QStringLiteral("Rides à l'aube 2024.fit") << 1 << "madeDue 1" << true << true;
    QTest::newRow("longest name") << "handler" << QString(255, u'a') << 1 << "madeDue 1" << true << true;
    QTest::newRow("name too long") << "handler" << QString(256, u'a') << 1 << "refused" << false << true;
    QTest::newRow("relative path") << "handler"
                                   << "../Velotta/sent.json" << 1 << "refused" << false << true;
    QTest::newRow("path into the folder") << "handler"
                                          << "old/2024-05-01-18-30-00.fit" << 1 << "refused" << false << true;
    QTest::newRow("absolute path") << "handler"
                                   << "/etc/passwd" << 1 << "refused" << false << true;
    QTest::newRow("dot dot") << "handler"
                             << ".." << 1 << "refused" << false << true;
    QTest::newRow("control character") << "handler"
                                       << "a\tb.fit" << 1 << "refused" << false << true;
    QTest::newRow("a one-off job runs") << "no handler" << ride << 1 << "busy" << false << true;
    // The request does reach the handler, yet the caller gives up after its 1500 ms and cannot
    // tell this from no copy running.
    QTest::newRow("running copy never answers")
        << "silent handler" << ride << 1 << "unreachable" << true << true;
    QTest::newRow("copy that does not know retry")
        << "old copy" << ride << 1 << "unreachable" << false << true;
    QTest::newRow("nothing running") << "none" << ride << 1 << "unreachable" << false << true;
}

void OneCopyTest::retryHandedToTheRunningCopy() {
    QFETCH(QString, running);
    QFETCH(QString, name);
    QFETCH(int, due);
    QFETCH(QString, expected);
    QFETCH(bool, handled);
    QFETCH(bool, sendsNow);

    SingleInstance first(m_folder);
    QStringList heard;
    // Holding on to the answers means the silence comes from nobody calling them, not from their
    // being destroyed.
    QList<SingleInstance::RetryAnswer> unanswered; // kept alive, never called
    // For "old copy" the guard stays unclaimed, which leaves the socket's path free for the plain
    // server below. For "none" nothing listens at all.
    if (running == u"handler" || running == u"no handler" || running == u"silent handler") {
        QCOMPARE(first.claim(), SingleInstance::Claim::primary);
    }
    if (running == u"handler") {
        // Answered later, from the event loop, as the app does once the ledger is read.
        first.setRetryHandler([&heard, due, sendsNow](const QString& ride,
                                                      SingleInstance::RetryAnswer answer) {
            heard << ride;
            // The answer moves into the timer's closure and so outlives the handler's return. The
            // 50 ms delay is far below the caller's limit of 1500 ms.
            QTimer::singleShot(50, [answer = std::move(answer), due, sendsNow] { answer(due, sendsNow); });
        });
    } else if (running == u"silent handler") {
        first.setRetryHandler([&heard, &unanswered](const QString& ride, SingleInstance::RetryAnswer answer) {
            heard << ride;
            unanswered << std::move(answer);
        });
    }
    // A copy from before "retry" existed ends the connection on a request it does not know.
    QLocalServer old;
    if (running == u"old copy") {
        // Without a claim nobody has created the guard folder, and the server needs it for its
        // socket file.
        QVERIFY(QDir().mkpath(m_folder));
        QVERIFY(old.listen(m_folder + QStringLiteral("/instance.socket")));
        connect(&old, &QLocalServer::newConnection, &old, [&old] {
            QLocalSocket* socket = old.nextPendingConnection();
            connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                // readLine() is reached only once a whole line has arrived, so a request that
                // comes in pieces is not judged by its first part.
                if (socket->canReadLine() && socket->readLine() != "activate\n") {
                    socket->abort();
                }
            });
        });
    }

    auto* later = new QProcess;
    m_copies << later;
    later->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--retry-on"), m_folder, name, QStringLiteral("1500")});
    QSignalSpy finished(later, &QProcess::finished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(later->exitCode(), 0);
    QCOMPARE(QString::fromUtf8(later->readAllStandardOutput().trimmed()), expected);
    // Comparing the whole list shows that the handler ran exactly once and received the name
    // unchanged, accents and spaces included.
    QCOMPARE(heard, handled ? QStringList{name} : QStringList{});
}

void OneCopyTest::retryAnsweredAfterTheCallerLeft() {
    SingleInstance first(m_folder);
    QCOMPARE(first.claim(), SingleInstance::Claim::primary);
    SingleInstance::RetryAnswer pending;
    first.setRetryHandler(
        [&pending](const QString&, SingleInstance::RetryAnswer answer) { pending = answer; });

    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(m_folder + QStringLiteral("/instance.socket"));
    QVERIFY(socket->waitForConnected(2000));
    socket->write("retry " + QByteArray("all").toBase64() + '\n');
    QVERIFY(socket->waitForBytesWritten(2000));
    QTRY_VERIFY(pending);
    socket.reset(); // the caller gave up

    // The answer finds nobody to tell, now or once the copy has seen the caller go; the copy
    // carries on and answers the next caller.
    catchBrokenPipes(); // again, after Qt's socket above
    pending(2, true);
    first.setRetryHandler([](const QString&, SingleInstance::RetryAnswer answer) { answer(1, true); });
    QLocalSocket next;
    next.connectToServer(m_folder + QStringLiteral("/instance.socket"));
    QVERIFY(next.waitForConnected(2000));
    next.write("retry " + QByteArray("all").toBase64() + '\n');
    QSignalSpy closed(&next, &QLocalSocket::disconnected);
    QVERIFY(closed.wait(5000));
    QCOMPARE(next.readAll(), QByteArray("due 1\n"));
    pending(2, true);
}

void OneCopyTest::statusFromTheRunningCopy_data() {
    QTest::addColumn<QString>("running"); // "handler", "no handler", "silent handler", "none"
    QTest::addColumn<QString>("text");    // what the handler answers
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("told"); // what the later copy hears
    QTest::addColumn<bool>("cut");     // it hears the start of told, cut at a line's end and marked

    const QString report = QStringLiteral("2024-05-01-18-30-00.fit  1 May, 18:30  31 KB  sent\n"
                                          "Zwift folder: /home/rider/Zwift à l'aube\nSigned in as a@b.test");
    QTest::newRow("a report") << "handler" << report << "reported" << report << false;
    QTest::newRow("an empty ledger") << "handler"
                                     << "Zwift folder: none chosen\nNot signed in"
                                     << "reported"
                                     << "Zwift folder: none chosen\nNot signed in" << false;
    // Far over the line a request may take: a ledger of thousands of rides still arrives whole.
    QString many;
    for (int i = 0; i < 5000; ++i) {
        many += QStringLiteral("2024-05-01-18-30-%1.fit  1 May, 18:30  31 KB  sent\n")
                    .arg(i, 4, 10, QLatin1Char('0'));
    }
    many += QStringLiteral("Not signed in");
    QTest::newRow("thousands of rides") << "handler" << many << "reported" << many << false;
    // Megabytes, far more than the socket takes at once: it leaves in parts, and arrives whole.
    const QString longest = reportOf(SingleInstance::maxReport / 4 * 3 - 1024);
    QTest::newRow("nearly the longest report") << "handler" << longest << "reported" << longest << false;
    const QString tooLong = reportOf(SingleInstance::maxReport);
    QTest::newRow("a report over the longest") << "handler" << tooLong << "reported" << tooLong << true;
    QTest::newRow("a one-off job runs") << "no handler" << QString() << "busy" << QString() << false;
    QTest::newRow("running copy never answers")
        << "silent handler" << QString() << "unreachable" << QString() << false;
    QTest::newRow("nothing running") << "none" << QString() << "unreachable" << QString() << false;
}

// --status while a copy runs: that copy, which alone may own the ledger, answers with its report.
void OneCopyTest::statusFromTheRunningCopy() {
    QFETCH(QString, running);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, told);
    QFETCH(bool, cut);

    SingleInstance first(m_folder);
    QList<SingleInstance::StatusAnswer> unanswered; // kept alive, never called
    if (running != u"none") {
        QCOMPARE(first.claim(), SingleInstance::Claim::primary);
    }
    if (running == u"handler") {
        // Answered later, from the event loop, as the app does once the ledger is read.
        first.setStatusHandler([text](SingleInstance::StatusAnswer answer) {
            QTimer::singleShot(50, [answer = std::move(answer), text] { answer(text); });
        });
    } else if (running == u"silent handler") {
        first.setStatusHandler([&unanswered](SingleInstance::StatusAnswer answer) { unanswered << answer; });
    }

    const QString heard = m_root->filePath(QStringLiteral("heard.txt"));
    // Where an answer comes, the later copy ends as soon as it has it: room for megabytes on a
    // busy machine. Where none comes, it waits out a short time.
    const QString wait = running == u"handler" ? QStringLiteral("20000") : QStringLiteral("1500");
    auto* later = new QProcess;
    m_copies << later;
    later->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--status-on"), m_folder, heard, wait});
    QSignalSpy finished(later, &QProcess::finished);
    QVERIFY(finished.wait(30'000));
    QCOMPARE(later->exitCode(), 0);
    QCOMPARE(QString::fromUtf8(later->readAllStandardOutput().trimmed()), expected);
    QFile file(heard);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString said = QString::fromUtf8(file.readAll());
    if (!cut) {
        QCOMPARE(said, told);
        return;
    }
    QVERIFY(said.endsWith(QStringLiteral("\n…")));
    const QString kept = said.chopped(2);
    QVERIFY(told.startsWith(kept));
    QCOMPARE(told.at(kept.size()), u'\n');
    // Only as much as had to go.
    QVERIFY(kept.size() > SingleInstance::maxReport / 4 * 3 - 1024);
}

void OneCopyTest::oneRequestAConnection() {
    // Two requests on one connection: only the first is acted on.
    SingleInstance first(m_folder);
    QCOMPARE(first.claim(), SingleInstance::Claim::primary);
    int handled = 0;
    first.setRetryHandler([&handled](const QString&, SingleInstance::RetryAnswer answer) {
        ++handled;
        // Answered from inside the handler, unlike the delayed answers in the other tests; the
        // rest of the input may already be waiting at that moment.
        answer(1, true);
    });
    QSignalSpy activated(&first, &SingleInstance::activationRequested);

    QLocalSocket socket;
    socket.connectToServer(m_folder + QStringLiteral("/instance.socket"));
    QVERIFY(socket.waitForConnected(2000));
    const QByteArray retry = "retry " + QByteArray("all").toBase64() + '\n';
    // Three requests go out in one write, so the later ones can arrive together with the first.
    // The last is of another kind, to show that the limit is per connection and not per kind of
    // request.
    socket.write(retry + retry + "activate\n");
    QSignalSpy closed(&socket, &QLocalSocket::disconnected);
    QVERIFY(closed.wait(5000));
    // One reply line and then the end of the connection: the second retry gets no answer of its
    // own.
    QCOMPARE(socket.readAll(), QByteArray("due 1\n"));
    QCOMPARE(handled, 1);
    QCOMPARE(activated.count(), 0);
}

void OneCopyTest::carelessAndHostileCallers_data() {
    QTest::addColumn<QByteArray>("request"); // sent in pieces; empty: the caller never writes
    QTest::addColumn<int>("piece");          // bytes a piece
    QTest::addColumn<QByteArray>("reply");   // empty: the connection ends unanswered

    const auto retry = [](const QByteArray& name) { return "retry " + name.toBase64() + '\n'; };
    // Each piece is read by the running copy before the next leaves.
    QTest::newRow("activate, a byte at a time") << QByteArray("activate\n") << 1 << QByteArray("ok\n");
    QTest::newRow("status, a byte at a time")
        << QByteArray("status\n") << 1 << "report " + QByteArray("rides").toBase64() + '\n';
    QTest::newRow("the longest name, in pieces of 7")
        << retry(QByteArray(255, 'a')) << 7 << QByteArray("due 1\n");
    QTest::newRow("the line end on its own") << retry("a.fit") << 12 << QByteArray("due 1\n");
    // Cut off once the cap is reached, not at the deadline: the last piece ends it.
    QTest::newRow("a line over the cap, in pieces") << QByteArray(16 * 1024, 'a') << 1024 << QByteArray();
    QTest::newRow("a byte short of the cap, then one more")
        << QByteArray(16 * 1024, 'a') << 16 * 1024 - 1 << QByteArray();
    // Connects and never writes: the request deadline ends it.
    QTest::newRow("never writes") << QByteArray() << 0 << QByteArray();
}

void OneCopyTest::carelessAndHostileCallers() {
    QFETCH(QByteArray, request);
    QFETCH(int, piece);
    QFETCH(QByteArray, reply);
    SingleInstance first(m_folder);
    QCOMPARE(first.claim(), SingleInstance::Claim::primary);
    first.setRetryHandler([](const QString&, SingleInstance::RetryAnswer answer) { answer(1, true); });
    first.setStatusHandler([](SingleInstance::StatusAnswer answer) { answer(QStringLiteral("rides")); });
    QSignalSpy activated(&first, &SingleInstance::activationRequested);

    RawPeer caller(socketPath());
    QVERIFY(caller.isConnected());
    for (qsizetype at = 0; at < request.size(); at += piece) {
        const bool last = at + piece >= request.size();
        QVERIFY(
            caller.send(QByteArrayView(request).sliced(at, std::min<qsizetype>(piece, request.size() - at))));
        QTRY_COMPARE(caller.unread(), 0); // the running copy has read the piece
        // Answered, or cut off, with the piece that completes the line or passes the cap, never before.
        QCOMPARE(caller.ended(), last);
        QVERIFY(last || caller.received().isEmpty());
    }
    if (request.isEmpty()) {
        QVERIFY(!caller.ended());
        // The request deadline is five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(caller.ended(), 10'000);
    }
    QCOMPARE(caller.received(), reply);
    QCOMPARE(activated.count(), request == "activate\n" ? 1 : 0);
}

void OneCopyTest::callerLeavesMidAnswer() {
    SingleInstance first(m_folder);
    QCOMPARE(first.claim(), SingleInstance::Claim::primary);
    // Far more than the socket holds, so the answer is still being written when the caller goes.
    const QString report = reportOf(4 * 1024 * 1024);
    first.setStatusHandler([&report](SingleInstance::StatusAnswer answer) { answer(report); });

    auto caller = std::make_unique<RawPeer>(socketPath());
    QVERIFY(caller->isConnected());
    QVERIFY(caller->send("status\n"));
    QTRY_VERIFY(caller->ended() || !caller->received().isEmpty());
    QVERIFY(caller->received().startsWith("report "));
    QVERIFY(!caller->ended());
    caller.reset();

    // The copy carries on, and answers the next caller whole.
    QLocalSocket next;
    next.connectToServer(socketPath());
    QVERIFY(next.waitForConnected(2000));
    next.write("status\n");
    QSignalSpy closed(&next, &QLocalSocket::disconnected);
    QVERIFY(closed.wait(20'000));
    QCOMPARE(next.readAll(), "report " + report.toUtf8().toBase64() + '\n');
    QCOMPARE(int(brokenPipes), 0);
}

void OneCopyTest::whateverIsInPlaceOfTheSocket_data() {
    QTest::addColumn<QString>("thing"); // what a copy finds at instance.socket as it takes the guard
    QTest::addColumn<bool>("reachable");

    QTest::newRow("nothing") << "nothing" << true;
    QTest::newRow("the socket of a copy that died") << "dead socket" << true;
    QTest::newRow("a file") << "file" << true;
    QTest::newRow("a FIFO") << "fifo" << true;
    QTest::newRow("a link") << "link" << true;
    // Never removed: the copy holds the guard, without a socket.
    QTest::newRow("a folder") << "folder" << false;
}

void OneCopyTest::whateverIsInPlaceOfTheSocket() {
    QFETCH(QString, thing);
    QFETCH(bool, reachable);
    QVERIFY(QDir().mkpath(m_folder));
    QCOMPARE(::chmod(QFile::encodeName(m_folder).constData(), 0700), 0);
    const QByteArray place = QFile::encodeName(socketPath());
    // What a link leads to stays as it is.
    const QString target = m_root->filePath(QStringLiteral("target"));
    QFile targetFile(target);
    QVERIFY(targetFile.open(QIODevice::WriteOnly));
    QCOMPARE(targetFile.write("kept\n"), 5);
    targetFile.close();
    if (thing == u"dead socket") {
        // Bound and gone without removing its file, as a copy that was killed.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, place.constData(), size_t(place.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(fd >= 0);
        QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    } else if (thing == u"file") {
        QFile file(socketPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (thing == u"fifo") {
        QCOMPARE(::mkfifo(place.constData(), 0600), 0);
    } else if (thing == u"link") {
        QVERIFY(QFile::link(target, socketPath()));
    } else if (thing == u"folder") {
        QVERIFY(QDir().mkdir(socketPath()));
    }
    QVERIFY(QFileInfo::exists(socketPath()) || QFileInfo(socketPath()).isSymLink() || thing == u"nothing");

    {
        // Whatever the umask would let through, the socket is the owner's alone.
        const mode_t formerMask = ::umask(0);
        SingleInstance first(m_folder);
        const SingleInstance::Claim claim = first.claim();
        ::umask(formerMask);
        QCOMPARE(claim, SingleInstance::Claim::primary);
        QSignalSpy activated(&first, &SingleInstance::activationRequested);
        struct stat info {};
        QCOMPARE(::lstat(place.constData(), &info), 0);
        QCOMPARE(S_ISSOCK(info.st_mode), reachable);
        if (reachable)
            QCOMPARE(info.st_mode & 07777, mode_t(0600));

        // A copy of an older version asks the way it always did.
        QLocalSocket later;
        later.connectToServer(socketPath());
        QCOMPARE(later.waitForConnected(2000), reachable);
        if (reachable) {
            later.write("activate\n");
            QSignalSpy closed(&later, &QLocalSocket::disconnected);
            QVERIFY(closed.wait(5000));
            QCOMPARE(later.readAll(), QByteArray("ok\n"));
            QCOMPARE(activated.count(), 1);
        }
    }
    // A copy that ends takes its socket with it; anything else stays.
    QCOMPARE(QFileInfo(socketPath()).isDir(), !reachable);
    QCOMPARE(QFileInfo::exists(socketPath()), !reachable);
    QVERIFY(targetFile.open(QIODevice::ReadOnly));
    QCOMPARE(targetFile.readAll(), QByteArray("kept\n"));
}

void OneCopyTest::leftoverLockFilesNeverBlock_data() {
    QTest::addColumn<QString>("lock"); // "sent.json.lock", "instance.lock" or "both"
    QTest::addColumn<QByteArray>("content");

    // A number whose process was just reaped, as a crashed copy would leave it behind.
    const QByteArray dead = QByteArray::number(deadPid()) + '\n';
    // Alive, but not a copy of the app.
    const QByteArray unrelated = QByteArray::number(::getppid()) + '\n';
    // The older form has three lines: PID, program name and host name. Here the PID is alive and
    // the name and host fit, so the text looks entirely current and still must not block.
    const QByteArray olderFormat =
        QByteArray::number(::getppid()) + "\nvelotta-sync\n" + QSysInfo::machineHostName().toUtf8() + '\n';
    // Three places with five contents each make fifteen rows.
    for (const char* lock : {"sent.json.lock", "instance.lock", "both"}) {
        // Left by a copy killed between creating the file and writing into it.
        QTest::addRow("%s, empty", lock) << lock << QByteArray();
        // The length is given because the text holds a zero byte: two odd bytes, seven letters and
        // two line ends make 11.
        QTest::addRow("%s, garbage", lock) << lock << QByteArray("\xff\x00garbage\n\n", 11);
        QTest::addRow("%s, a dead PID", lock) << lock << dead;
        QTest::addRow("%s, a live unrelated PID", lock) << lock << unrelated;
        QTest::addRow("%s, a live PID, older format", lock) << lock << olderFormat;
    }
}

void OneCopyTest::leftoverLockFilesNeverBlock() {
    QFETCH(QString, lock);
    QFETCH(QByteArray, content);
    QVERIFY(QDir().mkpath(m_folder));
    QVERIFY(::chmod(QFile::encodeName(m_folder).constData(), 0700) == 0);
    QVERIFY(QDir().mkpath(ledgerFolder()));
    QStringList paths;
    // "both" equals neither name, so both conditions hold and both files are written.
    if (lock != u"instance.lock")
        paths << ledgerFolder() + QStringLiteral("/sent.json.lock");
    if (lock != u"sent.json.lock")
        paths << m_folder + QStringLiteral("/instance.lock");
    for (const QString& path : std::as_const(paths)) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A short write would test a different content than the row names. The file is closed, and
        // so flushed, when the loop body ends.
        QCOMPARE(file.write(content), content.size());
    }

    {
        SingleInstance guard(m_folder, ledgerFolder());
        QCOMPARE(guard.claim(), SingleInstance::Claim::primary);
        // Held for real: another copy is kept out while this one runs.
        SingleInstance later(m_folder, ledgerFolder());
        // Both guards live in this one process, so the lock also has to keep out a second holder
        // with the same PID.
        QCOMPARE(later.claim(), SingleInstance::Claim::otherCopyRunning);
    }
    // And let go of at the end.
    SingleInstance next(m_folder, ledgerFolder());
    // The guard above went out of scope and gave up its locks without its process ending.
    QCOMPARE(next.claim(), SingleInstance::Claim::primary);
}

void OneCopyTest::liveHolderBlocks_data() {
    QTest::addColumn<QString>("holder");      // "this version", or "older version" (Qt lock files)
    QTest::addColumn<QString>("lock");        // which lock it holds
    QTest::addColumn<QString>("laterLedger"); // the later copy's ledger folder, relative to the root

    QTest::newRow("this version") << "this version"
                                  << "both"
                                  << "data/Velotta";
    // The holder is given no ledger folder and the later copy uses another one, so instance.lock
    // is the only lock the two have in common.
    QTest::newRow("this version, runtime lock only") << "this version"
                                                     << "instance.lock"
                                                     << "other-data/Velotta";
    // An update starts the new version while the old one may still run.
    QTest::newRow("older version, ledger lock") << "older version"
                                                << "sent.json.lock"
                                                << "data/Velotta";
    // As above, the later ledger differs, so the runtime lock alone decides. It also shows that a
    // lock taken through QLockFile is recognised by the present guard.
    QTest::newRow("older version, runtime lock") << "older version"
                                                 << "instance.lock"
                                                 << "other-data/Velotta";
}

void OneCopyTest::liveHolderBlocks() {
    QFETCH(QString, holder);
    QFETCH(QString, lock);
    QFETCH(QString, laterLedger);
    QVERIFY(QDir().mkpath(m_folder));
    QVERIFY(::chmod(QFile::encodeName(m_folder).constData(), 0700) == 0);
    QVERIFY(QDir().mkpath(ledgerFolder()));

    QProcess* copy = nullptr;
    if (holder == u"this version") {
        // Leaving out the ledger folder is what limits this holder to the runtime lock.
        copy = startHolder(lock == u"both" ? QStringList{QStringLiteral("--hold"), m_folder, ledgerFolder()}
                                           : QStringList{QStringLiteral("--hold"), m_folder});
    } else {
        const QString path = lock == u"sent.json.lock" ? ledgerFolder() + QStringLiteral("/sent.json.lock")
                                                       : m_folder + QStringLiteral("/instance.lock");
        copy = startHolder({QStringLiteral("--hold-qlockfile"), path});
    }
    QVERIFY(copy->waitForReadyRead());
    // Both kinds of holder print "primary" on success, so a holder that failed to get its lock
    // ends the test here instead of giving a misleading result below.
    QCOMPARE(copy->readLine().trimmed(), QByteArray("primary"));

    const QString later = m_root->filePath(laterLedger);
    {
        SingleInstance guard(m_folder, later);
        QCOMPARE(guard.claim(), SingleInstance::Claim::otherCopyRunning);
    }
    copy->kill();
    QVERIFY(copy->waitForFinished());
    // The same folders are claimed again after the kill, so it was the live holder that blocked
    // and not the files it left.
    SingleInstance guard(m_folder, later);
    QCOMPARE(guard.claim(), SingleInstance::Claim::primary);
}

void OneCopyTest::lockLeftWithAChildOfAKilledCopy_data() {
    QTest::addColumn<int>("lettingGoAfter"); // ms; -1: it holds on until the test ends
    QTest::addColumn<QString>("expected");

    // A copy killed while it started a helper program: the helper shares its open files until it runs
    // its own program, and a later start must not read that moment as a running copy.
    QTest::newRow("the child lets go a moment later") << 20 << "primary";
    // Held for good (a running copy's lock): refused, and without saying it waits.
    QTest::newRow("the child holds on") << -1 << "otherCopyRunning";
}

void OneCopyTest::lockLeftWithAChildOfAKilledCopy() {
    QFETCH(int, lettingGoAfter);
    QFETCH(QString, expected);
    QVERIFY(QDir().mkpath(m_folder));
    QVERIFY(::chmod(QFile::encodeName(m_folder).constData(), 0700) == 0);
    const QByteArray lock = QFile::encodeName(m_folder + QStringLiteral("/instance.lock"));
    const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    int release[2];
    QCOMPARE(::pipe(release), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Only what is safe after fork: wait, then end (and so let go of the lock).
        ::close(release[1]);
        if (lettingGoAfter >= 0) {
            const timespec pause{0, lettingGoAfter * 1'000'000L};
            ::nanosleep(&pause, nullptr);
        } else {
            char byte;
            [[maybe_unused]] const auto ignored = ::read(release[0], &byte, 1);
        }
        ::_exit(0);
    }
    // The copy itself is gone: only the child still has the lock's file open.
    ::close(fd);
    ::close(release[0]);
    const auto reap = qScopeGuard([&] {
        ::close(release[1]);
        ::waitpid(child, nullptr, 0);
    });

    SingleInstance guard(m_folder, QString());
    bool waited = false;
    const SingleInstance::Claim claim =
        guard.claim(std::chrono::milliseconds(0), [&waited] { waited = true; });
    QCOMPARE(claimName(claim), expected);
    QVERIFY(!waited);
}

void OneCopyTest::somethingElseInPlaceOfALockDoesNotHang_data() {
    QTest::addColumn<QString>("thing"); // "fifo", "folder" or "link"
    QTest::addColumn<QString>("lock");  // "sent.json.lock", "instance.lock" or "both"
    QTest::addColumn<QString>("expected");

    // Three things in three places make nine rows. Opening a FIFO can block until somebody opens
    // its other end, which is where a hang would come from.
    for (const char* thing : {"fifo", "folder", "link"}) {
        // One lock still guards; with neither, the app runs unguarded rather than not at all.
        QTest::addRow("%s at sent.json.lock", thing) << thing << "sent.json.lock"
                                                     << "primary";
        QTest::addRow("%s at instance.lock", thing) << thing << "instance.lock"
                                                    << "primary";
        QTest::addRow("%s at both", thing) << thing << "both"
                                           << "unavailable";
    }
}

void OneCopyTest::somethingElseInPlaceOfALockDoesNotHang() {
    QFETCH(QString, thing);
    QFETCH(QString, lock);
    QFETCH(QString, expected);
    QVERIFY(QDir().mkpath(m_folder));
    QVERIFY(::chmod(QFile::encodeName(m_folder).constData(), 0700) == 0);
    QVERIFY(QDir().mkpath(ledgerFolder()));
    // What a link leads to stays as it is.
    const QString target = m_root->filePath(QStringLiteral("target"));
    QFile targetFile(target);
    QVERIFY(targetFile.open(QIODevice::WriteOnly));
    // The five bytes are read back at the end; opening the link and emptying or writing a lock
    // file through it would change them.
    QCOMPARE(targetFile.write("kept\n"), 5);
    targetFile.close();

    QStringList paths;
    if (lock != u"instance.lock")
        paths << ledgerFolder() + QStringLiteral("/sent.json.lock");
    if (lock != u"sent.json.lock")
        paths << m_folder + QStringLiteral("/instance.lock");
    for (const QString& path : std::as_const(paths)) {
        const QByteArray name = QFile::encodeName(path);
        if (thing == u"fifo")
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        else if (thing == u"folder")
            QVERIFY(QDir().mkdir(path));
        else
            QVERIFY(QFile::link(target, path));
    }

    // In another process, so a claim that hangs fails the test instead of stalling it.
    QProcess* copy = startHolder({QStringLiteral("--hold"), m_folder, ledgerFolder()});
    QVERIFY2(copy->waitForReadyRead(10000), "the claim did not return");
    QCOMPARE(QString::fromUtf8(copy->readLine().trimmed()), expected);
    // With one real lock left the holder still has to keep others out, not merely call itself
    // primary. In the "both" rows there is nothing to hold, so this check is skipped.
    if (expected == u"primary") {
        SingleInstance later(m_folder, ledgerFolder());
        QCOMPARE(later.claim(), SingleInstance::Claim::otherCopyRunning);
    }
    // Opened anew to read what is on disk after the claims.
    QVERIFY(targetFile.open(QIODevice::ReadOnly));
    QCOMPARE(targetFile.readAll(), QByteArray("kept\n"));
}

void OneCopyTest::relaunchedCopyWaitsForTheOldOneToEnd_data() {
    QTest::addColumn<bool>("killed"); // the old copy is killed, rather than ending by itself

    QTest::newRow("the old copy quits") << false;
    QTest::newRow("the old copy is killed") << true;
}

void OneCopyTest::relaunchedCopyWaitsForTheOldOneToEnd() {
    QFETCH(bool, killed);
    QProcess* old = startHolder({QStringLiteral("--hold"), m_folder, ledgerFolder()});
    QVERIFY(old->waitForReadyRead());
    QCOMPARE(old->readLine().trimmed(), QByteArray("primary"));

    // The old copy lets go only once the new one has found the guard held and waits.
    int waited = 0;
    SingleInstance guard(m_folder, ledgerFolder());
    // The callback runs inside claim(), so the old copy is certain to be alive when the wait
    // starts. Closing its input makes its read loop end and its guard go away in order; killing it
    // leaves the files behind.
    const auto claim = guard.claim(std::chrono::seconds(30), [&waited, old, killed] {
        ++waited;
        if (killed)
            old->kill();
        else
            old->closeWriteChannel();
    });
    QCOMPARE(claim, SingleInstance::Claim::primary);
    // The callback reports the start of the wait once, however often the claim is tried again.
    QCOMPARE(waited, 1);
    QVERIFY(old->waitForFinished());

    // The guard is whole: the socket answers and later copies stay out.
    SingleInstance later(m_folder, ledgerFolder());
    QCOMPARE(later.claim(), SingleInstance::Claim::otherCopyRunning);
    // The old copy owned the socket too. Being activated here shows that the new one took it over
    // along with the locks.
    QSignalSpy activated(&guard, &SingleInstance::activationRequested);
    QProcess* second = startCopy(QStringLiteral("--second"));
    QVERIFY(activated.wait(30'000));
    QVERIFY(second->waitForFinished());
    QCOMPARE(second->exitCode(), 0);
}

void OneCopyTest::relaunchedCopyGivesUpAtTheBound() {
    QProcess* old = startHolder({QStringLiteral("--hold"), m_folder, ledgerFolder()});
    QVERIFY(old->waitForReadyRead());
    QCOMPARE(old->readLine().trimmed(), QByteArray("primary"));

    int waited = 0;
    SingleInstance guard(m_folder, ledgerFolder());
    QElapsedTimer clock;
    clock.start();
    // The callback counts but leaves the old copy alone, so the claim can end only by running out
    // of its 400 ms.
    QCOMPARE(guard.claim(std::chrono::milliseconds(400), [&waited] { ++waited; }),
             SingleInstance::Claim::otherCopyRunning);
    // It did wait, and it stopped waiting: never blocked for good.
    QVERIFY(clock.elapsed() >= 400);
    // The upper limit is loose on purpose: it tells a bounded wait from an endless one without
    // failing on a slow machine.
    QVERIFY2(clock.elapsed() < 20'000, "the wait did not end at its bound");
    QCOMPARE(waited, 1);
    QVERIFY(!guard.isPrimary());
    QCOMPARE(old->state(), QProcess::Running);
}

// Paths are compared after cleaning and by whole components: //proc//1 becomes /proc/1 and
// /home/../sys/. becomes /sys, while /processes merely begins with the same letters.
void OneCopyTest::systemFolders_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("system");

    QTest::newRow("/proc") << "/proc" << true;
    QTest::newRow("/proc/") << "/proc/" << true;
    QTest::newRow("below /proc") << "/proc/1/root" << true;
    QTest::newRow("doubled slashes") << "//proc//1" << true;
    QTest::newRow("dots into /sys") << "/home/../sys/." << true;
    QTest::newRow("/dev/shm") << "/dev/shm" << true;
    QTest::newRow("a name that starts alike") << "/processes" << false;
    QTest::newRow("/devices") << "/devices/rides" << false;
    // Cleaning works in both directions: this path becomes /home and is no system folder, although
    // it starts with /dev.
    QTest::newRow("dots out of /dev") << "/dev/../home" << false;
    QTest::newRow("a home folder") << "/home/rider/Zwift/Activities" << false;
}

void OneCopyTest::systemFolders() {
    QFETCH(QString, path);
    QFETCH(bool, system);
    QCOMPARE(OneCopyRequest::isSystemFolder(path), system);
    // The same path is sent through the request parser, so the rule is checked both by itself and
    // where a handed-over folder meets it.
    const OneCopyRequest request =
        OneCopyRequest::parse("folder " + QFile::encodeName(path).toBase64() + '\n');
    // A refused folder is still recognised as a folder request; kind and acceptable are separate
    // results. Paths such as /devices/rides are acceptable here without having to exist.
    QCOMPARE(request.kind, OneCopyRequest::Kind::folder);
    QCOMPARE(request.acceptable, !system);
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--hold-qlockfile") == 0)
        return holdQLockFile(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--retry-on") == 0)
        return retryOn(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--status-on") == 0)
        return statusOn(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--hand-over") == 0)
        return handOver(argc, argv);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--hold") == 0)
        return holdGuard(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--second") == 0)
        return startSecondCopy(argc, argv);
    QCoreApplication app(argc, argv);
    OneCopyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_onecopy.moc"
