#include "platform/localserver.h"

#include "platform/linux/unixsocket.h"
#include "platform/localsocket.h"
#include "platform/logging.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace velotta {

namespace {

// Callers that connect while none is taken wait in the kernel's queue, as many as this.
constexpr int backlog = 50;
// How long accepting pauses when the process is out of descriptors or memory, rather than spinning
// on a socket that stays ready.
constexpr int restTime = 200;

} // namespace

LocalServer::LocalServer(QObject* parent)
    : QObject(parent) {}

LocalServer::~LocalServer() {
    close();
}

void LocalServer::removeStale(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (::unlink(name.constData()) != 0 && errno != ENOENT) {
        const int error = errno;
        qCInfo(lcOneCopy) << "cannot remove" << path << ":" << qt_error_string(error);
    }
}

bool LocalServer::listen(const QString& path) {
    close();
    const QByteArray name = QFile::encodeName(path);
    const auto address = UnixSocket::address(name);
    if (!address) {
        qCWarning(lcOneCopy) << "no socket fits the path" << path;
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        const int error = errno;
        qCWarning(lcOneCopy) << "cannot make a socket:" << qt_error_string(error);
        return false;
    }
    if (::bind(fd, address->data(), address->size) != 0) {
        const int error = errno;
        qCWarning(lcOneCopy) << "cannot listen on" << path << ":" << qt_error_string(error);
        UnixSocket::closeDescriptor(fd);
        return false;
    }
    // The folder is private, so nobody reaches the file before its mode is set; nobody can connect
    // before listen() anyway.
    struct stat bound {};
    if (::chmod(name.constData(), 0600) != 0 || ::lstat(name.constData(), &bound) != 0 ||
        ::listen(fd, backlog) != 0) {
        const int error = errno;
        qCWarning(lcOneCopy) << "cannot listen on" << path << ":" << qt_error_string(error);
        ::unlink(name.constData());
        UnixSocket::closeDescriptor(fd);
        return false;
    }
    m_fd = fd;
    m_path = name;
    m_device = quint64(bound.st_dev);
    m_inode = quint64(bound.st_ino);
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalServer::accept);
    return true;
}

void LocalServer::close() {
    qDeleteAll(m_pending);
    m_pending.clear();
    if (m_fd < 0)
        return;
    // Maybe closed from a slot of its own notifier's signal.
    m_notifier->setEnabled(false);
    m_notifier->deleteLater();
    m_notifier = nullptr;
    UnixSocket::closeDescriptor(m_fd);
    m_fd = -1;
    struct stat named {};
    if (::lstat(m_path.constData(), &named) == 0 && quint64(named.st_dev) == m_device &&
        quint64(named.st_ino) == m_inode)
        ::unlink(m_path.constData());
    m_path.clear();
}

void LocalServer::setMaxPendingConnections(int count) {
    m_maxPending = std::max(1, count);
    watch();
}

LocalSocket* LocalServer::nextPendingConnection() {
    if (m_pending.isEmpty())
        return nullptr;
    LocalSocket* socket = m_pending.takeFirst();
    watch();
    return socket;
}

void LocalServer::watch() {
    if (m_notifier)
        m_notifier->setEnabled(!m_resting && m_pending.size() < m_maxPending);
}

void LocalServer::accept() {
    const qsizetype before = m_pending.size();
    while (m_fd >= 0 && m_pending.size() < m_maxPending) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            // Nothing to take (a caller that gave up before it was taken, among others).
            if (error == EAGAIN || error == EWOULDBLOCK || error == ECONNABORTED || error == EPROTO)
                break;
            qCWarning(lcOneCopy) << "cannot take a connection:" << qt_error_string(error);
            m_resting = true;
            QTimer::singleShot(restTime, this, [this] {
                m_resting = false;
                watch();
            });
            break;
        }
        if (!UnixSocket::peerIsUs(fd)) {
            qCInfo(lcOneCopy) << "refused a connection from another user";
            UnixSocket::closeDescriptor(fd);
            continue;
        }
        m_pending.append(new LocalSocket(fd, this));
    }
    watch();
    if (m_pending.size() > before)
        emit newConnection();
}

} // namespace velotta
