#include "updates/updater.h"

#include "updates/foldernames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velotta {

namespace {

constexpr char workPrefix[] = "VelottaSyncUpdate-";
constexpr char archiveName[] = "update.zip";
constexpr char shell[] = "/bin/sh";
constexpr char relaunchScript[] = "sleep 1; exec \"$0\"";

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Asked with the effective ids: the ones the replacement runs with.
bool writable(const QString& path) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

void removeTree(const QString& path) {
    if (!path.isEmpty()) {
        QDir(path).removeRecursively();
    }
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
        return QFile::copy(from, to) && ::chmod(target.constData(), info.st_mode & 07777) == 0;
    }
    return false;
}

struct Verdict {
    Updater::Outcome failure = Updater::Outcome::unpackFailed;
    QString bundle; // set when the bundle inside passed every check
};

// Unpacks the archive into the work folder and checks the bundle it holds. Runs off the main thread.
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

// Puts the new bundle at the application's path. The new copy is first staged beside the old one (a
// rename where both sit on one file system, else a copy that is checked again), then the old one is
// moved aside, the new one moved in and the old one removed; if the move in fails the old one goes
// back. Runs off the main thread.
bool replaceBundle(const QString& newBundle, const QString& appBundle, const Updates::TrustAnchor& anchor,
                   std::int64_t expectedBuild) {
    const QFileInfo app(appBundle);
    const QString parent = app.absolutePath();
    const QString staged =
        parent + QStringLiteral("/.") + app.fileName() + QStringLiteral(".new-") + newUuid();
    const QString aside =
        parent + QStringLiteral("/.") + app.fileName() + QStringLiteral(".old-") + newUuid();
    if (::rename(QFile::encodeName(newBundle).constData(), QFile::encodeName(staged).constData()) != 0) {
        if (errno != EXDEV || !copyTree(newBundle, staged) || !Updates::isTrusted(staged, anchor) ||
            Updates::build(staged) != expectedBuild) {
            removeTree(staged);
            return false;
        }
    }
    if (::rename(QFile::encodeName(appBundle).constData(), QFile::encodeName(aside).constData()) != 0) {
        removeTree(staged);
        return false;
    }
    if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(appBundle).constData()) != 0) {
        ::rename(QFile::encodeName(aside).constData(), QFile::encodeName(appBundle).constData());
        removeTree(staged);
        return false;
    }
    removeTree(aside);
    return true;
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
    m_network.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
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
    const auto release = co_await fetch();
    if (!self) {
        co_return;
    }
    if (!release) {
        emit checkFinished(Outcome::noRelease);
        co_return;
    }
    const auto picked = Updates::pick(*release, currentBuild(), Updates::runningSystem(), m_settings.hosts);
    if (!picked) {
        emit checkFinished(Outcome::notPicked);
        co_return;
    }
    const Outcome outcome = co_await install(*picked);
    if (self) {
        emit checkFinished(outcome);
    }
}

void Updater::prepare(QNetworkRequest& request) const {
    if (m_settings.tls) {
        request.setSslConfiguration(*m_settings.tls);
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
}

bool Updater::redirectAllowed(const QUrl& url) const {
    return url.scheme() == u"https" && m_settings.hosts.contains(url.host(QUrl::FullyEncoded));
}

QCoro::Task<std::optional<Updates::Release>> Updater::fetch() {
    QNetworkRequest request(m_settings.feed);
    prepare(request);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(int(m_settings.feedTimeout.count()));
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Velotta Sync/%1").arg(currentBuild()));
    if (m_settings.feed.scheme() != u"https") {
        co_return std::nullopt;
    }
    QNetworkReply* reply = m_network.get(request);
    const qint64 cap = m_settings.maxFeedBytes;
    connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl& url) {
        if (redirectAllowed(url)) {
            emit reply->redirectAllowed();
        } else {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cap](qint64 received, qint64 total) {
        if (received > cap || total > cap) {
            reply->abort();
        }
    });
    co_await qCoro(reply).waitForFinished();
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError ||
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        co_return std::nullopt;
    }
    const QByteArray body = reply->read(cap + 1);
    if (body.size() > cap) {
        co_return std::nullopt;
    }
    co_return Updates::decode(body);
}

QCoro::Task<bool> Updater::download(QUrl url, QString path) {
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        co_return false;
    }
    QNetworkRequest request(url);
    prepare(request);
    request.setTransferTimeout(int(m_settings.downloadStall.count()));
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Velotta Sync/%1").arg(currentBuild()));
    QNetworkReply* reply = m_network.get(request);
    const qint64 cap = m_settings.maxArchiveBytes;
    auto failed = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl& to) {
        if (redirectAllowed(to)) {
            emit reply->redirectAllowed();
        } else {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, file, failed, cap] {
        if (*failed) {
            return;
        }
        const QByteArray chunk = reply->readAll();
        if (file->size() + chunk.size() > cap || file->write(chunk) != chunk.size()) {
            *failed = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, failed, cap](qint64, qint64 total) {
        if (total > cap) {
            *failed = true;
            reply->abort();
        }
    });
    co_await qCoro(reply).waitForFinished();
    reply->deleteLater();
    if (*failed || reply->error() != QNetworkReply::NoError ||
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        co_return false;
    }
    const QByteArray rest = reply->readAll();
    if (file->size() + rest.size() > cap || file->write(rest) != rest.size() || !file->flush()) {
        co_return false;
    }
    file->close();
    co_return file->error() == QFileDevice::NoError;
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

    m_installing = true;
    QPointer<Updater> self(this);
    const QString workDir = QDir::tempPath() + u'/' + QLatin1String(workPrefix) + newUuid();
    // Whatever happens from here, the work folder goes and a later check may run again.
    struct CleanUp {
        QString workDir;
        QPointer<Updater> self;
        ~CleanUp() {
            removeTree(workDir);
            if (self) {
                self->m_installing = false;
            }
        }
    } cleanUp{workDir, self};

    if (!QDir().mkpath(workDir) ||
        !QFile::setPermissions(workDir,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        co_return Outcome::downloadFailed;
    }
    const QString partial = workDir + QStringLiteral("/download.part");
    const bool downloaded = co_await download(release.url, partial);
    if (!self) {
        co_return Outcome::downloadFailed;
    }
    if (!downloaded || !QFile::rename(partial, workDir + u'/' + QLatin1String(archiveName))) {
        co_return Outcome::downloadFailed;
    }

    const Settings settings = m_settings;
    const std::int64_t expected = release.build;
    // The futures are named: a lambda temporary inside a co_await expression is destroyed twice by
    // GCC 12.
    QFuture<Verdict> unpacking = QtConcurrent::run(
        [workDir, settings, expected] { return unpackAndCheck(workDir, settings, expected); });
    const Verdict verdict = co_await unpacking;
    if (!self) {
        co_return Outcome::replaceFailed;
    }
    if (verdict.bundle.isEmpty()) {
        co_return verdict.failure;
    }

    // A pass that is running must finish before the files under it change.
    while (m_isBusy && m_isBusy()) {
        co_await QCoro::sleepFor(m_settings.busyWait);
        if (!self) {
            co_return Outcome::replaceFailed;
        }
    }

    const Updates::TrustAnchor anchor = m_settings.anchor;
    const QString newBundle = verdict.bundle;
    QFuture<bool> replacing = QtConcurrent::run([newBundle, appBundle, anchor, expected] {
        return replaceBundle(newBundle, appBundle, anchor, expected);
    });
    const bool replaced = co_await replacing;
    if (!self) {
        co_return Outcome::replaceFailed;
    }
    if (!replaced) {
        co_return Outcome::replaceFailed;
    }
    relaunch(appBundle);
    co_return Outcome::relaunched;
}

void Updater::relaunch(const QString& appBundle) {
    // The path reaches the shell as $0, never as shell text.
    QProcess::startDetached(QLatin1String(shell),
                            {QStringLiteral("-c"), QLatin1String(relaunchScript),
                             appBundle + u'/' + QLatin1String(Updates::executableFile)});
    if (m_settings.quit) {
        m_settings.quit();
    }
}

} // namespace velotta
