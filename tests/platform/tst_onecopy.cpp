// The single-copy guard between real processes: this test binary doubles as the other copy
// (--hold <folder>: take the guard and block; --second <folder>: start-up of a later copy).
#include "platform/onecopy.h"

#include <velotta/config.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
int holdGuard(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SingleInstance guard(QString::fromLocal8Bit(argv[2]));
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

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--hold") == 0)
        return holdGuard(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--second") == 0)
        return startSecondCopy(argc, argv);
    QCoreApplication app(argc, argv);
    OneCopyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_onecopy.moc"
