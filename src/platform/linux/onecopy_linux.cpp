#include "platform/onecopy.h"

#include <velotta/config.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velotta {

namespace {

constexpr QByteArrayView request = "activate\n";
constexpr QByteArrayView confirmation = "ok\n";
constexpr int maxLine = 64;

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

QString lockPath(const QString& folder) {
    return folder + QStringLiteral("/instance.lock");
}

QString socketPath(const QString& folder) {
    return folder + QStringLiteral("/instance.socket");
}

} // namespace

class SingleInstance::Guard {
public:
    explicit Guard(const QString& folder)
        : lock(lockPath(folder)) {
        // Only a lock whose process is gone is stale; a copy may run for weeks.
        lock.setStaleLockTime(0);
    }

    QLockFile lock;
    QLocalServer server;
    bool primary = false;
};

SingleInstance::SingleInstance(QObject* parent)
    : SingleInstance(defaultFolder(), parent) {}

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder)) {}

SingleInstance::~SingleInstance() {
    if (m_guard && m_guard->primary) {
        m_guard->server.close();
        m_guard->lock.unlock();
    }
}

bool SingleInstance::isPrimary() const {
    return m_guard && m_guard->primary;
}

SingleInstance::Claim SingleInstance::claim() {
    if (isPrimary())
        return Claim::primary;
    if (!preparePrivateFolder(m_folder))
        return Claim::unavailable;
    auto guard = std::make_unique<Guard>(m_folder);
    if (!guard->lock.tryLock(0)) {
        return guard->lock.error() == QLockFile::LockFailedError ? Claim::otherCopyRunning
                                                                 : Claim::unavailable;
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
            // A caller that never finishes its request does not keep the socket forever.
            QTimer::singleShot(5000, socket, &QLocalSocket::abort);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > maxLine)
                        socket->abort();
                    return;
                }
                const QByteArray line = socket->readLine(maxLine);
                if (line == request) {
                    socket->write(confirmation.data(), confirmation.size());
                    socket->flush(); // the answer goes out even if the event loop is busy next
                    socket->disconnectFromServer();
                    emit activationRequested();
                } else {
                    socket->abort();
                }
            });
        }
    });
    // Without a socket this copy still holds the guard; later copies just cannot bring it forward.
    guard->server.listen(socketPath(m_folder));
    guard->primary = true;
    m_guard = std::move(guard);
    return Claim::primary;
}

bool SingleInstance::activatePrimary(std::chrono::milliseconds timeout) const {
    const QDeadlineTimer deadline(timeout);
    const QString path = socketPath(m_folder);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            if (!peerIsUs(socket))
                return false;
            socket.write(request.data(), request.size());
            socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
            while (!socket.canReadLine() && socket.bytesAvailable() <= maxLine &&
                   socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            }
            return socket.canReadLine() && socket.readLine(maxLine) == confirmation;
        }
        // The running copy may hold the lock but not listen yet.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(50, deadline.remainingTime())));
    }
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
