#include "platform/onecopy.h"

#include "core/ledger.h"
#include "platform/onecopyrequest.h"
#include "platform/paths.h"

#include <velotta/config.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velotta {

namespace {

Q_LOGGING_CATEGORY(lcOneCopy, "velotta.onecopy", QtWarningMsg)

constexpr QByteArrayView activateRequest = "activate\n";
constexpr QByteArrayView folderRequest = "folder ";
constexpr QByteArrayView retryRequest = "retry ";
constexpr QByteArrayView statusRequest = "status\n";
constexpr QByteArrayView report = "report ";
constexpr QByteArrayView confirmation = "ok\n";
constexpr QByteArrayView refusal = "refused\n";
constexpr QByteArrayView madeDue = "due ";
constexpr QByteArrayView notYet = " later";
constexpr QByteArrayView noSuchRide = "none\n";
constexpr QByteArrayView busy = "busy\n";
// Room for a path of PATH_MAX bytes in base64.
constexpr int maxLine = 16 * 1024;
// A caller that never finishes its request does not keep the socket for long.
constexpr int requestTime = 5000;
// Nor does a retry whose answer never comes.
constexpr int answerTime = 60000;
// How often a copy waiting for another to end looks again.
constexpr qint64 pollInterval = 50;
// Times in a row the lock file may be replaced under a copy taking it before it counts as held.
constexpr int maxReplaced = 20;

QString defaultFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    return runtime + u'/' + QString::fromUtf8(config::bundleId) + u'.' + QString::number(getuid());
}

// The folder must be a real directory of ours that nobody else can enter; one that is ours but too
// open is tightened.
bool preparePrivateFolder(const QString& folder) {
    if (folder.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

// The other end of a local socket runs as this user.
bool peerIsUs(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    const auto fd = static_cast<int>(socket.socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::getuid();
}

QString ledgerFolderOf(const QString& ledgerPath) {
    return ledgerPath.isEmpty() ? QString() : QFileInfo(ledgerPath).path();
}

// The folder a "folder" request named, when it is still a directory and, links followed, not in
// one of the kernel's trees.
std::optional<QString> existingFolder(const QString& path) {
    const QFileInfo info(path);
    if (!info.isDir())
        return std::nullopt;
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || OneCopyRequest::isSystemFolder(real))
        return std::nullopt;
    return path;
}

// A lock the kernel keeps on an open file for as long as this process has it open, and lets go of
// when the process ends however it ends: a file left behind (empty, half-written, a dead copy's or
// anyone's) never keeps the next copy out. The PID written into it is for people; the lock decides.
class KernelLock {
public:
    enum class Outcome { held, heldElsewhere, unusable };

    KernelLock() = default;
    KernelLock(const KernelLock&) = delete;
    KernelLock& operator=(const KernelLock&) = delete;
    ~KernelLock() {
        if (m_fd < 0)
            return;
        // Removed while still held: a copy that waits on this file finds it gone once it gets the
        // lock, and takes a fresh one.
        ::unlink(m_path.constData());
        ::close(m_fd);
    }

    bool isHeld() const { return m_fd >= 0; }

    // Takes the lock at file, waiting until `until` while another process holds it (waiting is
    // called when the wait begins). Unusable: no regular file of ours can be locked there.
    Outcome take(const QString& file, const QDeadlineTimer& until, const std::function<void()>& waiting) {
        const QByteArray path = QFile::encodeName(file);
        int replaced = 0;
        while (true) {
            // Never blocking and never through a link: a FIFO or device left here must not stall the
            // start, nor a link lead the lock elsewhere.
            const int fd =
                ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
            if (fd < 0) {
                qCWarning(lcOneCopy) << "cannot open the lock" << file << ":" << qt_error_string(errno);
                return Outcome::unusable;
            }
            struct stat opened {};
            if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
                ::close(fd);
                qCWarning(lcOneCopy) << "the lock" << file << "is not a regular file";
                return Outcome::unusable;
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const int error = errno;
                ::close(fd);
                if (error != EWOULDBLOCK && error != EINTR) {
                    qCWarning(lcOneCopy) << "cannot lock" << file << ":" << qt_error_string(error);
                    return Outcome::unusable;
                }
                if (until.hasExpired())
                    return Outcome::heldElsewhere;
                if (waiting)
                    waiting();
                QThread::msleep(static_cast<unsigned long>(std::min(pollInterval, until.remainingTime())));
                continue;
            }
            // A copy of an older version removes its lock file as it ends: the lock only counts on
            // the file the path still names.
            struct stat named {};
            if (::stat(path.constData(), &named) != 0 || named.st_dev != opened.st_dev ||
                named.st_ino != opened.st_ino) {
                ::close(fd);
                if (++replaced > maxReplaced)
                    return Outcome::heldElsewhere;
                continue;
            }
            const QByteArray pid = QByteArray::number(::getpid()) + '\n';
            if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) < 0)
                qCInfo(lcOneCopy) << "cannot note the PID in" << file;
            m_path = path;
            m_fd = fd;
            return Outcome::held;
        }
    }

private:
    QByteArray m_path;
    int m_fd = -1;
};

QString lockPath(const QString& folder) {
    return folder + QStringLiteral("/instance.lock");
}

QString socketPath(const QString& folder) {
    return folder + QStringLiteral("/instance.socket");
}

} // namespace

class SingleInstance::Guard {
public:
    KernelLock ledgerLock;
    KernelLock lock;
    QLocalServer server;
    bool primary = false;
};

SingleInstance::SingleInstance(QObject* parent)
    : SingleInstance(defaultFolder(), ledgerFolderOf(Paths::ledgerPath()), parent) {}

SingleInstance::SingleInstance(QString folder, QString ledgerFolder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_ledgerFolder(std::move(ledgerFolder)) {}

SingleInstance::~SingleInstance() {
    // The socket goes before the locks, so no later copy that holds them finds it still open.
    if (m_guard)
        m_guard->server.close();
}

bool SingleInstance::isPrimary() const {
    return m_guard && m_guard->primary;
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds waitForOther,
                                            const std::function<void()>& waiting) {
    if (isPrimary())
        return Claim::primary;
    auto guard = std::make_unique<Guard>();
    const QDeadlineTimer until(std::max(waitForOther, std::chrono::milliseconds(0)));
    bool told = false;
    const std::function<void()> onWait = [&told, &waiting] {
        if (!told && waiting)
            waiting();
        told = true;
    };

    // The lock beside the ledger decides first: it holds whatever the environment says. Where it
    // cannot be taken (an unwritable data folder, something not a file in its place) the runtime
    // lock alone guards.
    if (!m_ledgerFolder.isEmpty() && !Ledger::makeFolder(m_ledgerFolder + QStringLiteral("/sent.json")) &&
        guard->ledgerLock.take(m_ledgerFolder + QStringLiteral("/sent.json.lock"), until, onWait) ==
            KernelLock::Outcome::heldElsewhere)
        return Claim::otherCopyRunning;

    const auto primaryWithoutSocket = [this, &guard] {
        if (!guard->ledgerLock.isHeld())
            return Claim::unavailable;
        guard->primary = true;
        m_guard = std::move(guard);
        return Claim::primary;
    };
    if (!preparePrivateFolder(m_folder))
        return primaryWithoutSocket();
    switch (guard->lock.take(lockPath(m_folder), until, onWait)) {
    case KernelLock::Outcome::heldElsewhere:
        return Claim::otherCopyRunning;
    case KernelLock::Outcome::unusable:
        return primaryWithoutSocket();
    case KernelLock::Outcome::held:
        break;
    }

    // The lock is ours, so a socket file left behind belongs to a copy that died.
    QLocalServer::removeServer(socketPath(m_folder));
    guard->server.setSocketOptions(QLocalServer::UserAccessOption);
    guard->server.setMaxPendingConnections(4);
    QLocalServer* server = &guard->server;
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!peerIsUs(*socket)) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            auto* deadline = new QTimer(socket);
            deadline->setObjectName(QStringLiteral("deadline"));
            deadline->setSingleShot(true);
            connect(deadline, &QTimer::timeout, socket, &QLocalSocket::abort);
            deadline->start(requestTime);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
    // Without a socket this copy still holds the guard; later copies just cannot bring it forward.
    guard->server.listen(socketPath(m_folder));
    guard->primary = true;
    m_guard = std::move(guard);
    return Claim::primary;
}

bool SingleInstance::isRideName(const QString& name) {
    return OneCopyRequest::isRideName(name);
}

void SingleInstance::answer(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= maxLine)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(maxLine + 1);
    // One request a connection: whatever follows it is not read.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    const auto reply = [socket](QByteArrayView text) {
        socket->write(text.data(), text.size());
        socket->flush(); // the answer goes out even if the event loop is busy next
        socket->disconnectFromServer();
    };
    const OneCopyRequest request = OneCopyRequest::parse(line);
    switch (request.kind) {
    case OneCopyRequest::Kind::activate:
        reply(confirmation);
        emit activationRequested();
        return;
    case OneCopyRequest::Kind::folder: {
        const auto folder = request.acceptable ? existingFolder(request.value) : std::nullopt;
        if (!folder) {
            reply(refusal);
            return;
        }
        // Acted on before the answer, so a later copy that hears "ok" finds the folder taken.
        emit folderHandedOver(*folder);
        reply(confirmation);
        return;
    }
    case OneCopyRequest::Kind::status:
        answerStatus(socket);
        return;
    case OneCopyRequest::Kind::retry:
        break;
    case OneCopyRequest::Kind::unknown:
        socket->abort();
        return;
    }
    if (!request.acceptable) {
        reply(refusal);
        return;
    }
    if (!m_retryHandler) {
        reply(busy);
        return;
    }
    if (auto* deadline = socket->findChild<QTimer*>(QStringLiteral("deadline"), Qt::FindDirectChildrenOnly))
        deadline->start(answerTime);
    // The caller may be gone by the time the rides are due: then nobody is told.
    auto answered = std::make_shared<bool>(false);
    m_retryHandler(
        request.value, [target = QPointer<QLocalSocket>(socket), answered](int count, bool sendsNow) {
            if (*answered || !target || target->state() != QLocalSocket::ConnectedState)
                return;
            *answered = true;
            const QByteArray text = count > 0 ? madeDue.toByteArray() + QByteArray::number(count) +
                                                    (sendsNow ? QByteArray() : notYet.toByteArray()) + '\n'
                                              : noSuchRide.toByteArray();
            target->write(text);
            target->flush();
            target->disconnectFromServer();
        });
}

void SingleInstance::answerStatus(QLocalSocket* socket) {
    if (!m_statusHandler) {
        socket->write(busy.data(), busy.size());
        socket->flush();
        socket->disconnectFromServer();
        return;
    }
    if (auto* deadline = socket->findChild<QTimer*>(QStringLiteral("deadline"), Qt::FindDirectChildrenOnly))
        deadline->start(answerTime);
    auto answered = std::make_shared<bool>(false);
    m_statusHandler([target = QPointer<QLocalSocket>(socket), answered](const QString& text) {
        if (*answered || !target || target->state() != QLocalSocket::ConnectedState)
            return;
        *answered = true;
        // A report too long for the caller to read is cut at a line, and says so.
        QByteArray bytes = text.toUtf8();
        constexpr qsizetype room = (maxReport - 64) / 4 * 3;
        if (bytes.size() > room) {
            bytes.truncate(std::max<qsizetype>(0, bytes.lastIndexOf('\n', room)));
            bytes += "\n…";
        }
        target->write(report.toByteArray() + bytes.toBase64() + '\n');
        target->flush();
        target->disconnectFromServer();
    });
}

QByteArray SingleInstance::ask(const QByteArray& request, std::chrono::milliseconds timeout,
                               int maxReply) const {
    if (maxReply <= 0)
        maxReply = maxLine;
    const QDeadlineTimer deadline(timeout);
    const QString path = socketPath(m_folder);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            if (!peerIsUs(socket))
                return {};
            socket.write(request);
            socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
            while (!socket.canReadLine() && socket.bytesAvailable() <= maxReply &&
                   socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            }
            return socket.canReadLine() ? socket.readLine(maxReply + 1) : QByteArray();
        }
        // The running copy may hold the lock but not listen yet.
        if (deadline.hasExpired())
            return {};
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(50, deadline.remainingTime())));
    }
}

bool SingleInstance::activatePrimary(std::chrono::milliseconds timeout) const {
    return ask(activateRequest.toByteArray(), timeout) == confirmation;
}

SingleInstance::HandOver SingleInstance::handOverFolder(const QString& folder,
                                                        std::chrono::milliseconds timeout) const {
    const QByteArray request = folderRequest.toByteArray() + QFile::encodeName(folder).toBase64() + '\n';
    const QByteArray reply = ask(request, timeout);
    if (reply == confirmation)
        return HandOver::accepted;
    if (reply == refusal)
        return HandOver::refused;
    return HandOver::unreachable;
}

SingleInstance::Retry SingleInstance::retryOnPrimary(const QString& name,
                                                     std::chrono::milliseconds timeout) const {
    const QByteArray request = retryRequest.toByteArray() + name.toUtf8().toBase64() + '\n';
    const QByteArray reply = ask(request, timeout);
    Retry result;
    if (reply == noSuchRide) {
        result.outcome = Retry::Outcome::noSuchRide;
    } else if (reply == busy) {
        result.outcome = Retry::Outcome::busy;
    } else if (reply == refusal) {
        result.outcome = Retry::Outcome::refused;
    } else if (reply.startsWith(madeDue) && reply.endsWith('\n')) {
        QByteArrayView number =
            QByteArrayView(reply).sliced(madeDue.size(), reply.size() - madeDue.size() - 1);
        const bool later = number.endsWith(notYet);
        if (later) {
            number.chop(notYet.size());
        }
        bool ok = false;
        const int count = number.toInt(&ok);
        if (ok && count > 0) {
            result.outcome = Retry::Outcome::madeDue;
            result.count = count;
            result.later = later;
        }
    }
    return result;
}

SingleInstance::Status SingleInstance::statusOnPrimary(std::chrono::milliseconds timeout) const {
    const QByteArray reply = ask(statusRequest.toByteArray(), timeout, maxReport);
    Status result;
    if (reply == busy) {
        result.outcome = Status::Outcome::busy;
    } else if (reply.startsWith(report) && reply.endsWith('\n')) {
        auto decoded =
            QByteArray::fromBase64Encoding(reply.sliced(report.size(), reply.size() - report.size() - 1),
                                           QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            result.outcome = Status::Outcome::reported;
            result.text = QString::fromUtf8(*decoded);
        }
    }
    return result;
}

namespace OneCopy {

bool ensure(SingleInstance& guard) {
    switch (guard.claim()) {
    case SingleInstance::Claim::primary:
    case SingleInstance::Claim::unavailable:
        return true;
    case SingleInstance::Claim::otherCopyRunning:
        break;
    }
    guard.activatePrimary();
    return false;
}

} // namespace OneCopy

} // namespace velotta
