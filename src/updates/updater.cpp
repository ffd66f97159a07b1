#include "updates/updater.h"

#include "core/offthread.h"
#include "updates/bundleswap.h"
#include "updates/foldernames.h"
#include "updates/logging.h"
#include "updates/minisign.h"
#include "updates/regularfile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QProcess>
#include <QUuid>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velotta {

namespace {

constexpr char workPrefix[] = "VelottaSyncUpdate-";
constexpr char archiveName[] = "update.zip";
// The new bundle waits beside the installed one under ".<name>.swap-<UUID>"; once exchanged, that
// name holds the old one until it is removed.
constexpr char swapMark[] = ".swap-";
// Names earlier versions of the updater left beside the bundle when cut short.
constexpr std::array<const char*, 3> leftoverMarks{".swap-", ".new-", ".old-"};
constexpr char versionOption[] = "--version";
// Tells the new copy that the old one may still be quitting.
constexpr char relaunchedOption[] = "--relaunched";
constexpr qint64 maxVersionOutput = 4096;

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString errorText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Asked with the effective ids: the ones the replacement runs with.
bool writable(const QString& path) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

// Links are removed, never followed.
void removeTree(const QString& path) {
    if (!path.isEmpty()) {
        QDir(path).removeRecursively();
    }
}

bool isFolder(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool copyFile(const QString& from, const QString& to, mode_t mode) {
    const int source = RegularFile::openForReading(from);
    if (source < 0) {
        return false;
    }
    const int target =
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (target < 0) {
        ::close(source);
        return false;
    }
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(source, buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t done = 0; done < got && ok;) {
            const ssize_t put = ::write(target, buffer.constData() + done, size_t(got - done));
            if (put < 0 && errno == EINTR) {
                continue;
            }
            ok = put > 0;
            done += put > 0 ? put : 0;
        }
        if (!ok) {
            break;
        }
    }
    ok = ok && ::fchmod(target, mode & 07777) == 0;
    ::close(source);
    return ::close(target) == 0 && ok;
}

// Copies a folder exactly: files with their modes, folders, links as links. Nothing is followed.
bool copyTree(const QString& from, const QString& to) {
    struct stat info {};
    const QByteArray source = QFile::encodeName(from);
    if (::lstat(source.constData(), &info) != 0) {
        return false;
    }
    const QByteArray target = QFile::encodeName(to);
    if (S_ISDIR(info.st_mode)) {
        if (::mkdir(target.constData(), 0700) != 0) {
            return false;
        }
        const std::optional<QStringList> names = folderNames(source);
        if (!names) {
            return false;
        }
        for (const QString& name : *names) {
            if (!copyTree(from + u'/' + name, to + u'/' + name)) {
                return false;
            }
        }
        return ::chmod(target.constData(), info.st_mode & 07777) == 0;
    }
    if (S_ISLNK(info.st_mode)) {
        QByteArray link(4096, '\0');
        const ssize_t length = ::readlink(source.constData(), link.data(), size_t(link.size()));
        if (length < 0 || length >= link.size()) {
            return false;
        }
        link.truncate(length);
        return ::symlink(link.constData(), target.constData()) == 0;
    }
    if (S_ISREG(info.st_mode)) {
        return copyFile(from, to, info.st_mode);
    }
    return false;
}

struct Verdict {
    Updater::Outcome failure = Updater::Outcome::unpackFailed;
    QString bundle; // set when the bundle inside passed every check
};

// Unpacks the (already verified) archive into the work folder and checks the bundle it holds. Runs
// off the main thread.
Verdict unpackAndCheck(const QString& workDir, const Updater::Settings& settings,
                       std::int64_t expectedBuild) {
    if (!Unpacker::unpack(workDir + u'/' + QLatin1String(archiveName), workDir, settings.unpackLimits)) {
        return {Updater::Outcome::unpackFailed, {}};
    }
    QStringList names =
        QDir(workDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    QString bundle;
    for (const QString& name : names) {
        if (QFileInfo(name).suffix() == u"app") {
            bundle = workDir + u'/' + name;
            break;
        }
    }
    if (bundle.isEmpty()) {
        return {Updater::Outcome::noBundleInside, {}};
    }
    if (!Updates::isTrusted(bundle, settings.anchor)) {
        return {Updater::Outcome::untrusted, {}};
    }
    if (Updates::build(bundle) != expectedBuild) {
        return {Updater::Outcome::wrongBuild, {}};
    }
    return {Updater::Outcome::relaunched, bundle};
}

// Moves the checked bundle beside the installed one (a rename on one file system, else a copy that is
// checked again). The staged path, or empty. Runs off the main thread.
QString stage(const QString& newBundle, const QString& appBundle, const Updates::TrustAnchor& anchor,
              std::int64_t expectedBuild) {
    const QFileInfo app(appBundle);
    const QString staged =
        app.absolutePath() + QStringLiteral("/.") + app.fileName() + QLatin1String(swapMark) + newUuid();
    if (::rename(QFile::encodeName(newBundle).constData(), QFile::encodeName(staged).constData()) == 0) {
        return staged;
    }
    if (errno != EXDEV || !copyTree(newBundle, staged) || !Updates::isTrusted(staged, anchor) ||
        Updates::build(staged) != expectedBuild) {
        qCWarning(logUpdates) << "cannot stage the new bundle beside" << appBundle;
        removeTree(staged);
        return {};
    }
    return staged;
}

// Runs the bundle's program once, without a shell, in the bundle, for a bounded time: it must exist,
// start, end well and print "velotta-sync <version>" (a build in brackets after it, if printed, must be
// the announced one). Runs off the main thread.
bool programAnswers(const QString& bundle, const QString& version, std::int64_t build,
                    std::chrono::milliseconds timeout) {
    const QString program = bundle + u'/' + QLatin1String(Updates::executableFile);
    QProcess process;
    process.setProgram(program);
    process.setArguments({QLatin1String(versionOption)});
    process.setWorkingDirectory(bundle);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const QDeadlineTimer deadline(timeout);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
        qCWarning(logUpdates) << "the new program does not start:" << process.errorString();
        return false;
    }
    QByteArray output;
    for (;;) {
        output += process.readAllStandardOutput();
        if (output.size() > maxVersionOutput || process.state() == QProcess::NotRunning ||
            deadline.hasExpired()) {
            break;
        }
        process.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
    }
    if (process.state() != QProcess::NotRunning) {
        qCWarning(logUpdates) << "the new program did not end in time or printed too much; stopped";
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qCWarning(logUpdates) << "the new program failed: exit" << process.exitCode()
                              << (process.exitStatus() == QProcess::CrashExit ? "(crashed)" : "");
        return false;
    }
    const QList<QByteArray> words = output.left(output.indexOf('\n')).trimmed().split(' ');
    const bool named = words.size() >= 2 && words[0] == "velotta-sync" &&
                       QString::fromUtf8(words[1]) == version &&
                       (words.size() == 2 ||
                        (words.size() == 3 && words[2] == '(' + QByteArray::number(qint64(build)) + ')'));
    if (!named) {
        qCWarning(logUpdates) << "the new program names another version:"
                              << QString::fromUtf8(output.left(200)).trimmed() << "expected" << version;
    }
    return named;
}

// Finishes or undoes a replacement that a kill cut short. The exchange is one step, so the application's
// path always holds a complete bundle: whatever waits beside it (the new copy not yet exchanged, or the
// old one not yet removed) is a leftover. Should the path be empty (a bundle of an older updater moved
// aside), the newest trusted leftover goes back first. Work folders of this user are removed too. Runs
// off the main thread, before any check.
void repairInterruptedReplacement(const QString& appBundle, const Updates::TrustAnchor& anchor) {
    if (!appBundle.isEmpty()) {
        const QFileInfo app(appBundle);
        const QString parent = app.absolutePath();
        const QString prefix = u'.' + app.fileName();
        QStringList leftovers;
        for (const QString& name : folderNames(QFile::encodeName(parent)).value_or(QStringList())) {
            for (const char* mark : leftoverMarks) {
                if (name.startsWith(prefix + QLatin1String(mark))) {
                    leftovers.append(parent + u'/' + name);
                    break;
                }
            }
        }
        if (!leftovers.isEmpty() && !isFolder(appBundle)) {
            QString best;
            std::int64_t bestBuild = 0;
            for (const QString& leftover : leftovers) {
                const auto build = Updates::build(leftover);
                if (build && (best.isEmpty() || *build > bestBuild) && Updates::isTrusted(leftover, anchor)) {
                    best = leftover;
                    bestBuild = *build;
                }
            }
            if (!best.isEmpty() && BundleSwap::moveNoReplace(best, appBundle)) {
                qCWarning(logUpdates) << "put the bundle back at" << appBundle << "build" << bestBuild;
                leftovers.removeAll(best);
            }
        }
        for (const QString& leftover : leftovers) {
            qCInfo(logUpdates) << "removing a leftover of an interrupted update:" << leftover;
            removeTree(leftover);
        }
    }
    const QString temp = QDir::tempPath();
    for (const QString& name : folderNames(QFile::encodeName(temp)).value_or(QStringList())) {
        if (!name.startsWith(QLatin1String(workPrefix))) {
            continue;
        }
        const QString path = temp + u'/' + name;
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
            info.st_uid == ::geteuid()) {
            qCInfo(logUpdates) << "removing the work folder of an interrupted update:" << path;
            removeTree(path);
        }
    }
}

} // namespace

Updater::Settings Updater::Settings::forRunningApp() {
    Settings settings;
    // The executable sits at "<bundle>.app/bin/velotta-sync".
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString bundle = QFileInfo(bin.absolutePath()).absolutePath();
    if (bundle.endsWith(QStringLiteral(".app")) &&
        QFileInfo(QCoreApplication::applicationFilePath()) ==
            QFileInfo(bundle + u'/' + QLatin1String(Updates::executableFile))) {
        settings.appBundle = bundle;
    }
    settings.quit = [] { QCoreApplication::quit(); };
    return settings;
}

Updater::Updater(BusyQuery isBusy, Settings settings, QObject* parent)
    : QObject(parent)
    , m_isBusy(std::move(isBusy))
    , m_settings(std::move(settings)) {
    auto* repair = new QFutureWatcher<void>(this);
    connect(repair, &QFutureWatcher<void>::finished, this, &Updater::repairFinished);
    m_repair = offThread([bundle = m_settings.appBundle, anchor = m_settings.anchor] {
        repairInterruptedReplacement(bundle, anchor);
    });
    repair->setFuture(m_repair);
}

void Updater::start() {
    if (m_timer != nullptr) {
        return;
    }
    // Both belong to this object, so a released updater stops checking.
    QTimer::singleShot(m_settings.firstCheck, this, &Updater::check);
    m_timer = new QTimer(this);
    m_timer->setInterval(m_settings.interval);
    connect(m_timer, &QTimer::timeout, this, &Updater::check);
    m_timer->start();
}

void Updater::check() {
    if (m_installing) {
        return;
    }
    runCheck();
}

std::int64_t Updater::currentBuild() const {
    if (m_settings.appBundle.isEmpty()) {
        return 0;
    }
    return Updates::build(m_settings.appBundle).value_or(0);
}

QCoro::Task<> Updater::runCheck() {
    QPointer<Updater> self(this);
    // The bundle must be whole again, and the leftovers gone, before anything is replaced.
    QFuture<void> repair = m_repair;
    co_await repair;
    if (!self) {
        co_return;
    }
    const auto release = co_await fetch();
    if (!self) {
        co_return;
    }
    if (!release) {
        qCInfo(logUpdates) << "no release in the feed" << m_settings.feed.toDisplayString();
        emit checkFinished(Outcome::noRelease);
        co_return;
    }
    const auto picked = Updates::pick(*release, currentBuild(), Updates::runningSystem(), m_settings.hosts);
    if (!picked) {
        qCInfo(logUpdates) << "build" << release->build << "is not for this copy (build" << currentBuild()
                           << "), its host or this system";
        emit checkFinished(Outcome::notPicked);
        co_return;
    }
    const Outcome outcome = co_await install(*picked);
    if (self) {
        if (outcome == Outcome::relaunched) {
            qCInfo(logUpdates) << "installed build" << picked->build;
        } else if (outcome == Outcome::notBundled || outcome == Outcome::notWritable) {
            qCInfo(logUpdates) << "build" << picked->build << "is left to the system's packages:" << outcome;
        } else if (outcome != Outcome::stopped) {
            qCWarning(logUpdates) << "build" << picked->build << "from" << picked->url.toDisplayString()
                                  << "not installed:" << outcome;
        }
        emit checkFinished(outcome);
    }
}

HttpTransport::Get Updater::request(QUrl url, qint64 maxBytes, std::chrono::milliseconds silence) const {
    HttpTransport::Get get;
    get.url = std::move(url);
    get.userAgent = QStringLiteral("Velotta Sync/%1").arg(currentBuild()).toUtf8();
    get.silence = silence;
    get.maxBytes = maxBytes;
    get.redirectAllowed = [this](const QUrl& to) { return redirectAllowed(to); };
    get.trustedCertificates = m_settings.trustedCertificates;
    return get;
}

bool Updater::redirectAllowed(const QUrl& url) const {
    return url.scheme() == u"https" && m_settings.hosts.contains(url.host(QUrl::FullyEncoded));
}

QCoro::Task<std::optional<Updates::Release>> Updater::fetch() {
    if (m_settings.feed.scheme() != u"https") {
        co_return std::nullopt;
    }
    const HttpTransport::Fetched feed = co_await HttpTransport::get().fetch(
        request(m_settings.feed, m_settings.maxFeedBytes, m_settings.feedTimeout));
    if (!feed.ok) {
        qCInfo(logUpdates) << "feed not read:" << feed.failure;
        co_return std::nullopt;
    }
    co_return Updates::decode(feed.body);
}

QCoro::Task<bool> Updater::download(QUrl url, QString path) {
    const HttpTransport::Fetched archive = co_await HttpTransport::get().download(
        request(std::move(url), m_settings.maxArchiveBytes, m_settings.downloadStall), path);
    if (!archive.ok) {
        qCInfo(logUpdates) << "archive not downloaded:" << archive.failure;
    }
    co_return archive.ok;
}

QCoro::Task<Updater::Outcome> Updater::install(Updates::Release release) {
    if (m_installing) {
        co_return Outcome::notPicked;
    }
    const QString appBundle = m_settings.appBundle;
    if (appBundle.isEmpty()) {
        co_return Outcome::notBundled;
    }
    if (!writable(QFileInfo(appBundle).absolutePath()) || !writable(appBundle)) {
        co_return Outcome::notWritable;
    }
    // An archive without a signature from the feed is never opened, so it is not even fetched.
    if (!release.signature || release.signature->isEmpty()) {
        co_return Outcome::unsignedArchive;
    }

    m_installing = true;
    QPointer<Updater> self(this);
    const QString workDir = QDir::tempPath() + u'/' + QLatin1String(workPrefix) + newUuid();
    // Whatever happens from here, the work folder goes and a later check may run again; a failed step
    // is told to the test hook first, with the work folder as the failure left it.
    struct CleanUp {
        QString workDir;
        QPointer<Updater> self;
        bool failed = true;
        ~CleanUp() {
            if (self && failed && !workDir.isEmpty() && self->m_settings.afterStep) {
                self->m_settings.afterStep(Step::refused, workDir);
            }
            removeTree(workDir);
            if (self) {
                self->m_installing = false;
            }
        }
    } cleanUp{workDir, self};
    // A stop leaves the work folder (and whatever else) for the start-up repair, as a kill would.
    const auto stopped = [&](Step step) {
        if (!stopsAfter(step, workDir)) {
            return false;
        }
        cleanUp.workDir.clear();
        return true;
    };

    if (!QDir().mkpath(workDir) ||
        !QFile::setPermissions(workDir,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        qCWarning(logUpdates) << "cannot create the work folder" << workDir;
        co_return Outcome::downloadFailed;
    }
    const QString partial = workDir + QStringLiteral("/download.part");
    const bool downloaded = co_await download(release.url, partial);
    if (!self) {
        co_return Outcome::downloadFailed;
    }
    const QString archive = workDir + u'/' + QLatin1String(archiveName);
    if (!downloaded || !QFile::rename(partial, archive)) {
        co_return Outcome::downloadFailed;
    }

    // The archive is checked against the signature before a byte of it is unpacked.
    const QByteArray key = m_settings.anchor.publicKey;
    const QByteArray signature = *release.signature;
    const qint64 maxArchive = m_settings.maxArchiveBytes;
    QFuture<bool> verifying = offThread([key, archive, signature, maxArchive] {
        return !key.isEmpty() && Minisign::verifyFile(key, archive, signature, maxArchive).has_value();
    });
    const bool verified = co_await verifying;
    if (!self) {
        co_return Outcome::unsignedArchive;
    }
    if (!verified) {
        co_return Outcome::unsignedArchive;
    }
    if (stopped(Step::verified)) {
        co_return Outcome::stopped;
    }

    const Settings settings = m_settings;
    const std::int64_t expected = release.build;
    QFuture<Verdict> unpacking =
        offThread([workDir, settings, expected] { return unpackAndCheck(workDir, settings, expected); });
    const Verdict verdict = co_await unpacking;
    if (!self) {
        co_return Outcome::replaceFailed;
    }
    if (verdict.bundle.isEmpty()) {
        co_return verdict.failure;
    }
    if (stopped(Step::unpacked)) {
        co_return Outcome::stopped;
    }

    const Updates::TrustAnchor anchor = m_settings.anchor;
    const QString newBundle = verdict.bundle;
    QFuture<QString> staging = offThread(
        [newBundle, appBundle, anchor, expected] { return stage(newBundle, appBundle, anchor, expected); });
    const QString staged = co_await staging;
    if (!self) {
        co_return Outcome::replaceFailed;
    }
    if (staged.isEmpty()) {
        co_return Outcome::replaceFailed;
    }
    // From here the staged copy is removed on every failure; a kill leaves it to the start-up repair.
    struct RemoveStaged {
        QString path;
        ~RemoveStaged() { removeTree(path); }
    } removeStaged{staged};
    if (stopped(Step::staged)) {
        removeStaged.path.clear();
        co_return Outcome::stopped;
    }

    // A signed bundle whose program is missing or does not run would never update again: it is run
    // once where it will live, before anything is replaced.
    const QString version = release.version;
    const auto timeout = m_settings.programCheck;
    QFuture<bool> trying = offThread(
        [staged, version, expected, timeout] { return programAnswers(staged, version, expected, timeout); });
    const bool answers = co_await trying;
    if (!self) {
        co_return Outcome::replaceFailed;
    }
    if (!answers) {
        co_return Outcome::programFailed;
    }
    if (stopped(Step::tried)) {
        removeStaged.path.clear();
        co_return Outcome::stopped;
    }

    // A pass that is running must finish before the files under it change.
    while (m_isBusy && m_isBusy()) {
        co_await QCoro::sleepFor(m_settings.busyWait);
        if (!self) {
            co_return Outcome::replaceFailed;
        }
    }

    removeStaged.path.clear();
    const Outcome outcome = co_await replace(staged, appBundle, workDir);
    if (outcome == Outcome::stopped) {
        cleanUp.workDir.clear();
    } else if (outcome == Outcome::relaunched) {
        cleanUp.failed = false;
    }
    co_return outcome;
}

bool Updater::stopsAfter(Step step, const QString& workDir) const {
    return m_settings.afterStep && !m_settings.afterStep(step, workDir);
}

bool Updater::launch(const QString& program, const QStringList& arguments) const {
    return m_settings.launch ? m_settings.launch(program, arguments)
                             : QProcess::startDetached(program, arguments);
}

// Exchanges the staged bundle with the installed one in one step and starts the new copy; the old one
// is removed once that copy has started, and exchanged back if it cannot be started.
QCoro::Task<Updater::Outcome> Updater::replace(QString staged, QString appBundle, QString workDir) {
    QPointer<Updater> self(this);
    if (!BundleSwap::exchange(staged, appBundle)) {
        qCWarning(logUpdates) << "cannot exchange the bundles:" << errorText();
        QFuture<void> removing = offThread([staged] { removeTree(staged); });
        co_await removing;
        co_return Outcome::replaceFailed;
    }
    if (stopsAfter(Step::exchanged, workDir)) {
        co_return Outcome::stopped;
    }
    // No shell: the path and the option reach the new program as they are.
    const QString program = appBundle + u'/' + QLatin1String(Updates::executableFile);
    if (!launch(program, {QLatin1String(relaunchedOption)})) {
        qCWarning(logUpdates) << "the new copy did not start; the installed bundle is put back";
        if (!BundleSwap::exchange(staged, appBundle)) {
            // The new bundle answered --version, so it stays rather than leaving no bundle at all.
            qCWarning(logUpdates) << "cannot put the bundle back:" << errorText();
        }
        QFuture<void> removing = offThread([staged] { removeTree(staged); });
        co_await removing;
        co_return Outcome::replaceFailed;
    }
    if (stopsAfter(Step::launched, workDir)) {
        co_return Outcome::stopped;
    }
    QFuture<void> removing = offThread([staged] { removeTree(staged); });
    co_await removing;
    if (self && m_settings.quit) {
        m_settings.quit();
    }
    co_return Outcome::relaunched;
}

} // namespace velotta
