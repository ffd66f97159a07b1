// The single-copy guard between real processes: this test binary doubles as the other copy
// (--hold <folder>: take the guard and block; --second <folder>: start-up of a later copy).
#include "platform/onecopy.h"

#include <velotta/config.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace velotta;
using namespace std::chrono_literals;

namespace {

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
    QCoreApplication app(argc, argv);
    SingleInstance guard(QString::fromLocal8Bit(argv[2]),
                         argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
    std::printf("%s\n", qPrintable(claimName(guard.claim())));
    std::fflush(stdout);
    char buffer[16];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    return 0;
}

// A later copy's start-up: status 0 when told to end, 1 when it would have carried on.
int startSecondCopy(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SingleInstance guard(QString::fromLocal8Bit(argv[2]));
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
    std::printf("%s\n", qPrintable(handOverName(guard.handOverFolder(QFile::decodeName(argv[3]), 2000ms))));
    return 0;
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

} // namespace

class OneCopyTest : public QObject {
    Q_OBJECT

private slots:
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

private:
    QProcess* startCopy(const QString& mode);
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_folder;
    QList<QProcess*> m_copies;
};

void OneCopyTest::init() {
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_folder = m_root->filePath(QStringLiteral("guard"));
}

void OneCopyTest::cleanup() {
    for (QProcess* copy : std::as_const(m_copies)) {
        copy->kill();
        copy->waitForFinished();
        delete copy;
    }
    m_copies.clear();
}

QProcess* OneCopyTest::startCopy(const QString& mode) {
    auto* copy = new QProcess;
    m_copies << copy;
    copy->start(QCoreApplication::applicationFilePath(), {mode, m_folder});
    return copy;
}

void OneCopyTest::secondCopyActivatesTheFirstAndEnds() {
    SingleInstance first(m_folder);
    QSignalSpy activated(&first, &SingleInstance::activationRequested);
    QVERIFY(OneCopy::ensure(first));
    QVERIFY(first.isPrimary());

    QProcess* second = startCopy(QStringLiteral("--second"));
    QSignalSpy finished(second, &QProcess::finished);
    QVERIFY(activated.wait());
    QVERIFY(finished.wait() || second->state() == QProcess::NotRunning);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(activated.count(), 1);
    QVERIFY(first.isPrimary());
}

void OneCopyTest::liveCopyKeepsTheGuardAndADeadOneLosesIt() {
    QProcess* holder = startCopy(QStringLiteral("--hold"));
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
    QVERIFY(QFile::exists(m_folder + QStringLiteral("/instance.lock")));

    SingleInstance next(m_folder);
    QCOMPARE(next.claim(), SingleInstance::Claim::primary);
    // And it can be reached on the socket it took over.
    QSignalSpy activated(&next, &SingleInstance::activationRequested);
    QProcess* second = startCopy(QStringLiteral("--second"));
    QVERIFY(activated.wait());
    QVERIFY(second->waitForFinished());
    QCOMPARE(second->exitCode(), 0);
}

void OneCopyTest::folderIsPrivate() {
    QVERIFY(QDir().mkpath(m_folder));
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
    SingleInstance guard(m_folder);
    QCOMPARE(guard.claim(), SingleInstance::Claim::unavailable);
    QVERIFY(!guard.isPrimary());
    SingleInstance again(m_folder);
    QVERIFY(OneCopy::ensure(again));
    QVERIFY(QDir(target).isEmpty());
}

void OneCopyTest::defaultFolderIsPerUserInTheRuntimeFolder() {
    const QString runtime = m_root->filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    SingleInstance guard;
    QCOMPARE(guard.folder(),
             QStringLiteral("%1/%2.%3").arg(runtime, QString::fromUtf8(config::bundleId)).arg(getuid()));
}

void OneCopyTest::copiesSharingALedgerNeverBothRun_data() {
    QTest::addColumn<QString>("laterRuntime"); // relative to the root; "link": a folder that cannot be used
    QTest::addColumn<QString>("laterLedger");
    QTest::addColumn<SingleInstance::Claim>("expected");

    QTest::newRow("same ledger, another runtime folder")
        << "other-runtime"
        << "data/Velotta" << SingleInstance::Claim::otherCopyRunning;
    QTest::newRow("same ledger, no usable runtime folder")
        << "link"
        << "data/Velotta" << SingleInstance::Claim::otherCopyRunning;
    QTest::newRow("another ledger, another runtime folder")
        << "other-runtime"
        << "other-data/Velotta" << SingleInstance::Claim::primary;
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
    QVERIFY(QFile::exists(ledger + QStringLiteral("/sent.json.lock")));

    QString runtime = m_root->filePath(laterRuntime);
    if (laterRuntime == QStringLiteral("link")) {
        QVERIFY(QFile::link(m_root->path(), runtime));
    }
    {
        SingleInstance later(runtime, m_root->filePath(laterLedger));
        QCOMPARE(later.claim(), expected);
    }

    // The holder dies without cleaning up: the ledger's lock passes to the next copy.
    holder->kill();
    QVERIFY(holder->waitForFinished());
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
    QTest::newRow("path with dots and a new line") << "rides/../odd\nname/."
                                                   << "accepted"
                                                   << "odd\nname";
    QTest::newRow("missing folder") << "missing"
                                    << "refused"
                                    << "";
    QTest::newRow("a file") << "file.fit"
                            << "refused"
                            << "";
    QTest::newRow("relative path") << "=rides"
                                   << "refused"
                                   << "";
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
    QFile file(m_root->filePath(QStringLiteral("file.fit")));
    QVERIFY(file.open(QIODevice::WriteOnly));

    SingleInstance first(m_folder);
    QSignalSpy handedOver(&first, &SingleInstance::folderHandedOver);
    QSignalSpy activated(&first, &SingleInstance::activationRequested);
    if (answer != QStringLiteral("unreachable"))
        QCOMPARE(first.claim(), SingleInstance::Claim::primary);

    const QString path = given.startsWith(u'=') ? given.mid(1) : m_root->path() + u'/' + given;
    auto* later = new QProcess;
    m_copies << later;
    later->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hand-over"), m_folder, path});
    QSignalSpy finished(later, &QProcess::finished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(later->readAllStandardOutput().trimmed(), answer.toUtf8());
    if (received.isEmpty()) {
        QCOMPARE(handedOver.count(), 0);
    } else {
        QCOMPARE(handedOver.count(), 1);
        QCOMPARE(handedOver.at(0).at(0).toString(), m_root->filePath(received));
    }
    QCOMPARE(activated.count(), 0);
}

void OneCopyTest::requestsAreChecked_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("activate") << QByteArray("activate\n") << QByteArray("ok\n");
    QTest::newRow("not base64") << QByteArray("folder /tmp\n") << QByteArray("refused\n");
    QTest::newRow("empty folder") << QByteArray("folder \n") << QByteArray("refused\n");
    QTest::newRow("relative") << "folder " + QByteArray("tmp").toBase64() + '\n' << QByteArray("refused\n");
    QTest::newRow("with a NUL") << "folder " + QByteArray("/tmp\0/x", 7).toBase64() + '\n'
                                << QByteArray("refused\n");
    QTest::newRow("unknown request") << QByteArray("quit\n") << QByteArray();
    QTest::newRow("over-long line") << QByteArray(20000, 'a') << QByteArray();
}

void OneCopyTest::requestsAreChecked() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    SingleInstance first(m_folder);
    QCOMPARE(first.claim(), SingleInstance::Claim::primary);
    QSignalSpy handedOver(&first, &SingleInstance::folderHandedOver);

    QLocalSocket socket;
    socket.connectToServer(m_folder + QStringLiteral("/instance.socket"));
    QVERIFY(socket.waitForConnected(2000));
    socket.write(request);
    QSignalSpy closed(&socket, &QLocalSocket::disconnected);
    QVERIFY(closed.wait(5000));
    QCOMPARE(socket.readAll(), reply);
    QCOMPARE(handedOver.count(), 0);
}

int main(int argc, char** argv) {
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
