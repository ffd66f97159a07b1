#include "platform/localsocket.h"

#include "platform/linux/unixsocket.h"
#include "platform/logging.h"

#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <limits>
#include <poll.h>
#include <unistd.h>

namespace velotta {

namespace {

// What one turn of the event loop reads at most, so a peer that writes without pause cannot keep
// the loop from everything else.
constexpr qsizetype maxReadAtOnce = 1024 * 1024;
constexpr size_t chunkSize = 64 * 1024;
// How often a caller looks again for a server that does not listen yet.
constexpr qint64 connectInterval = 50;

// Waits for events on fd until deadline; false when the deadline passed first or poll failed.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    while (true) {
        const qint64 left = deadline.remainingTime();
        pollfd entry{fd, events, 0};
        const int timeout = left < 0 ? -1 : int(std::min<qint64>(left, std::numeric_limits<int>::max()));
        const int ready = ::poll(&entry, 1, timeout);
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// A connected socket to the server at address, or -1 when none accepts a connection there now.
int connectTo(const UnixSocket::Address& address, const QDeadlineTimer& deadline) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, address.data(), address.size) == 0)
        return fd;
    // Interrupted, the connection still goes on by itself; then it is done when it can be written.
    if (errno == EINPROGRESS || errno == EINTR) {
        int error = 0;
        socklen_t size = sizeof(error);
        if (waitFor(fd, POLLOUT, deadline) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
            error == 0)
            return fd;
    }
    // No file, nobody listening on it, or the queue of callers full: no server to talk to yet.
    UnixSocket::closeDescriptor(fd);
    return -1;
}

// Sends all of bytes before deadline; false when the peer went or the time is up.
bool sendAll(int fd, QByteArrayView bytes, const QDeadlineTimer& deadline) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        if (!waitFor(fd, POLLOUT, deadline))
            return false;
    }
    return true;
}

// The first line the peer sends before deadline, if it fits in maxReply bytes.
QByteArray receiveLine(int fd, const QDeadlineTimer& deadline, qsizetype maxReply) {
    QByteArray received;
    // Never more than one byte past the longest answer: that much already says it is too long.
    while (!received.contains('\n') && received.size() <= maxReply) {
        const qsizetype room = maxReply + 1 - received.size();
        const qsizetype before = received.size();
        received.resize(before + std::min<qsizetype>(room, qsizetype(chunkSize)));
        const ssize_t n = ::recv(fd, received.data() + before, size_t(received.size() - before), 0);
        received.resize(before + std::max<qsizetype>(n, 0));
        if (n > 0)
            continue;
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            break;
        if (!waitFor(fd, POLLIN, deadline))
            break;
    }
    const qsizetype end = received.indexOf('\n');
    if (end < 0 || end >= maxReply)
        return {};
    received.truncate(end + 1);
    return received;
}

} // namespace

LocalSocket::LocalSocket(qintptr descriptor, QObject* parent)
    : QObject(parent)
    , m_fd(int(descriptor)) {
    m_reader = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(m_reader, &QSocketNotifier::activated, this, &LocalSocket::receive);
    m_writer = new QSocketNotifier(descriptor, QSocketNotifier::Write, this);
    m_writer->setEnabled(false);
    connect(m_writer, &QSocketNotifier::activated, this, &LocalSocket::flush);
}

LocalSocket::~LocalSocket() {
    delete m_reader;
    delete m_writer;
    UnixSocket::closeDescriptor(m_fd);
}

bool LocalSocket::isConnected() const {
    return m_fd >= 0 && !m_closing;
}

QByteArray LocalSocket::readLine(qsizetype maxSize) {
    const qsizetype end = m_in.indexOf('\n');
    const qsizetype size = std::min(end < 0 ? m_in.size() : end + 1, std::max<qsizetype>(maxSize, 0));
    QByteArray line = m_in.left(size);
    m_in.remove(0, size);
    return line;
}

void LocalSocket::discardInput() {
    m_discarding = true;
    m_in.clear();
}

void LocalSocket::write(QByteArrayView bytes) {
    if (m_fd < 0 || m_closing || bytes.isEmpty())
        return;
    m_out.append(bytes);
    m_writer->setEnabled(true);
}

bool LocalSocket::flush() {
    if (m_fd < 0)
        return false;
    while (m_sent < m_out.size()) {
        // Never SIGPIPE: a caller that went away is not a reason to end this process.
        const ssize_t n = ::send(m_fd, m_out.constData() + m_sent, size_t(m_out.size() - m_sent),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            m_sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
            m_writer->setEnabled(true); // the rest once the peer has read some
            return true;
        }
        // The peer is gone (EPIPE, ECONNRESET): nobody to tell any more.
        const int error = errno;
        qCDebug(lcOneCopy) << "a connection broke:" << qt_error_string(error);
        finish();
        return false;
    }
    m_out.clear();
    m_sent = 0;
    m_writer->setEnabled(false);
    if (m_closing)
        finish();
    return true;
}

void LocalSocket::close() {
    if (m_fd < 0)
        return;
    m_closing = true;
    if (m_sent >= m_out.size())
        finish();
}

void LocalSocket::abort() {
    m_out.clear();
    m_sent = 0;
    finish();
}

void LocalSocket::receive() {
    if (m_fd < 0)
        return;
    bool ended = false;
    qsizetype got = 0;
    char chunk[chunkSize];
    while (got < maxReadAtOnce) {
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            got += n;
            if (!m_discarding)
                m_in.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The end of what there is now; or the peer closed its end, or the connection broke.
        ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    if (got > 0 && !m_discarding) {
        const QPointer<LocalSocket> self(this);
        emit readyRead();
        if (!self)
            return;
    }
    if (ended)
        finish();
}

void LocalSocket::finish() {
    if (m_fd < 0)
        return;
    // Maybe called from a slot of one of these notifiers' own signals.
    for (QSocketNotifier* notifier : {m_reader, m_writer}) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    m_reader = nullptr;
    m_writer = nullptr;
    // What the peer sent and nobody read is taken first: a socket closed with bytes left unread
    // tells the peer its connection was reset, rather than ended.
    char chunk[4096];
    qsizetype drained = 0;
    ssize_t n = 0;
    while (drained < maxReadAtOnce &&
           ((n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT)) > 0 || (n < 0 && errno == EINTR)))
        drained += std::max<ssize_t>(n, 0);
    UnixSocket::closeDescriptor(m_fd);
    m_fd = -1;
    m_closing = false;
    m_out.clear();
    m_sent = 0;
    emit disconnected();
}

QByteArray LocalSocket::ask(const QString& path, QByteArrayView request, const QDeadlineTimer& deadline,
                            qsizetype maxReply) {
    const auto address = UnixSocket::address(QFile::encodeName(path));
    if (!address || maxReply <= 0)
        return {};
    while (true) {
        const int fd = connectTo(*address, deadline);
        if (fd >= 0) {
            QByteArray reply;
            // Only a process of this user may hear the request and give the answer.
            if (UnixSocket::peerIsUs(fd)) {
                // A request that did not all leave may still have been understood: the answer says.
                sendAll(fd, request, deadline);
                reply = receiveLine(fd, deadline, maxReply);
            }
            UnixSocket::closeDescriptor(fd);
            return reply;
        }
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return {};
        QThread::msleep(
            static_cast<unsigned long>(left < 0 ? connectInterval : std::min(connectInterval, left)));
    }
}

} // namespace velotta
