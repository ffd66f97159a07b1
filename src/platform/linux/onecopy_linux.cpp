#include "platform/onecopy.h"

#include "platform/paths.h"

#include <velotta/config.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velotta {

namespace {

constexpr QByteArrayView activateRequest = "activate\n";
constexpr QByteArrayView folderRequest = "folder ";
constexpr QByteArrayView retryRequest = "retry ";
constexpr QByteArrayView confirmation = "ok\n";
constexpr QByteArrayView refusal = "refused\n";
constexpr QByteArrayView madeDue = "due ";
constexpr QByteArrayView notYet = " later";
constexpr QByteArrayView noSuchRide = "none\n";
constexpr QByteArrayView busy = "busy\n";
// Room for a path of PATH_MAX bytes in base64.
constexpr int maxLine = 16 * 1024;
// A file name's longest, in bytes (NAME_MAX).
constexpr qsizetype maxNameBytes = 255;
// A caller that never finishes its request does not keep the socket for long.
constexpr int requestTime = 5000;
// Nor does a retry whose answer never comes.
constexpr int answerTime = 60000;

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

// The bytes a "<request> <base64>\n" line carries, when it is that request and valid base64.
std::optional<QByteArray> requestPayload(QByteArrayView line, QByteArrayView request) {
    if (!line.startsWith(request) || !line.endsWith('\n'))
        return std::nullopt;
    const QByteArrayView encoded = line.sliced(request.size(), line.size() - request.size() - 1);
    auto decoded =
        QByteArray::fromBase64Encoding(encoded.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

// The folder a "folder" request names, when it is an absolute path to an existing directory.
std::optional<QString> requestedFolder(QByteArrayView line) {
    const auto path = requestPayload(line, folderRequest);
    if (!path || path->isEmpty() || path->contains('\0') || !path->startsWith('/'))
        return std::nullopt;
    const QFileInfo info(QFile::decodeName(*path));
    if (!info.isDir())
        return std::nullopt;
    return QDir::cleanPath(info.absoluteFilePath());
}

// The ride name a "retry" request carries, when it is one.
std::optional<QString> requestedRide(QByteArrayView line) {
    const auto bytes = requestPayload(line, retryRequest);
    if (!bytes || bytes->size() > maxNameBytes)
        return std::nullopt;
    const QString name = QString::fromUtf8(*bytes);
    // Bytes that are not UTF-8 come back changed.
    if (name.toUtf8() != *bytes || !SingleInstance::isRideName(name))
        return std::nullopt;
    return name;
}

QString lockPath(const QString& folder) {
    return folder + QStringLiteral("/instance.lock");
}

QString socketPath(const QString& folder) {
    return folder + QStringLiteral("/instance.socket");
}

} // namespace

class SingleInstance::Guard {
public:
    // Only a lock whose process is gone is stale; a copy may run for weeks.
    static std::unique_ptr<QLockFile> lockAt(const QString& path) {
        auto lock = std::make_unique<QLockFile>(path);
        lock->setStaleLockTime(0);
        return lock;
    }

    std::unique_ptr<QLockFile> ledgerLock;
    std::unique_ptr<QLockFile> lock;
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
    if (m_guard && m_guard->primary) {
        m_guard->server.close();
        if (m_guard->lock)
            m_guard->lock->unlock();
        if (m_guard->ledgerLock)
            m_guard->ledgerLock->unlock();
    }
}

bool SingleInstance::isPrimary() const {
    return m_guard && m_guard->primary;
}

SingleInstance::Claim SingleInstance::claim() {
    if (isPrimary())
        return Claim::primary;
    auto guard = std::make_unique<Guard>();

    // The lock beside the ledger decides first: it holds whatever the environment says.
    if (!m_ledgerFolder.isEmpty() && QDir().mkpath(m_ledgerFolder)) {
        guard->ledgerLock = Guard::lockAt(m_ledgerFolder + QStringLiteral("/sent.json.lock"));
        if (!guard->ledgerLock->tryLock(0)) {
            if (guard->ledgerLock->error() == QLockFile::LockFailedError)
                return Claim::otherCopyRunning;
            guard->ledgerLock.reset(); // unwritable data folder: the runtime lock alone guards
        }
    }

    if (!preparePrivateFolder(m_folder)) {
        if (!guard->ledgerLock)
            return Claim::unavailable;
        guard->primary = true;
        m_guard = std::move(guard);
        return Claim::primary;
    }
    guard->lock = Guard::lockAt(lockPath(m_folder));
    if (!guard->lock->tryLock(0)) {
        if (guard->lock->error() == QLockFile::LockFailedError)
            return Claim::otherCopyRunning;
        if (!guard->ledgerLock)
            return Claim::unavailable;
        guard->lock.reset();
        guard->primary = true;
        m_guard = std::move(guard);
        return Claim::primary;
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
    if (name.isEmpty() || name == u'.' || name == QLatin1String("..") || name.toUtf8().size() > maxNameBytes)
        return false;
    return std::none_of(name.cbegin(), name.cend(),
                        [](QChar c) { return c == u'/' || c.category() == QChar::Other_Control; });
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
    if (line == activateRequest) {
        reply(confirmation);
        emit activationRequested();
    } else if (line.startsWith(folderRequest)) {
        const auto folder = requestedFolder(line);
        if (!folder) {
            reply(refusal);
            return;
        }
        // Acted on before the answer, so a later copy that hears "ok" finds the folder taken.
        emit folderHandedOver(*folder);
        reply(confirmation);
    } else if (line.startsWith(retryRequest)) {
        const auto name = requestedRide(line);
        if (!name) {
            reply(refusal);
            return;
        }
        if (!m_retryHandler) {
            reply(busy);
            return;
        }
        if (auto* deadline =
                socket->findChild<QTimer*>(QStringLiteral("deadline"), Qt::FindDirectChildrenOnly))
            deadline->start(answerTime);
        // The caller may be gone by the time the rides are due: then nobody is told.
        auto answered = std::make_shared<bool>(false);
        m_retryHandler(*name, [target = QPointer<QLocalSocket>(socket), answered](int count, bool sendsNow) {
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
    } else {
        socket->abort();
    }
}

QByteArray SingleInstance::ask(const QByteArray& request, std::chrono::milliseconds timeout) const {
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
            while (!socket.canReadLine() && socket.bytesAvailable() <= maxLine &&
                   socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            }
            return socket.canReadLine() ? socket.readLine(maxLine) : QByteArray();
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
