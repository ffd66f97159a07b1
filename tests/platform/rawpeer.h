#pragma once

// A client of a local socket that does only what its test tells it, byte by byte: the careless or
// hostile process at the other end of the single-copy socket. Never blocks on reading, so a server
// in the same thread keeps running while a test waits on it with QTRY_*.
#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class RawPeer {
public:
    explicit RawPeer(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(name.size()) >= sizeof(address.sun_path))
            return;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A listening local socket takes the connection into its queue at once, accepted or not.
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            close();
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;
    ~RawPeer() { close(); }

    bool isConnected() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }

    // Small amounts only: the other end may be this thread, which cannot read while this waits.
    bool send(QByteArrayView bytes) {
        qsizetype sent = 0;
        while (m_fd >= 0 && sent < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            sent += n;
        }
        return m_fd >= 0;
    }

    // Bytes sent that the other end has not read yet.
    int unread() const {
        int queued = -1;
        if (m_fd < 0 || ::ioctl(m_fd, SIOCOUTQ, &queued) != 0)
            return -1;
        return queued;
    }

    // Takes what has arrived, without waiting; true once the other end has closed or reset it.
    bool ended() {
        char chunk[64 * 1024];
        while (m_fd >= 0 && !m_ended) {
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                m_received.append(chunk, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            m_ended = true;
        }
        return m_ended;
    }

    const QByteArray& received() const { return m_received; }

    void close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    bool m_ended = false;
    QByteArray m_received;
};

// The SIGPIPEs this process has had since catchBrokenPipes().
inline volatile std::sig_atomic_t brokenPipes = 0;

inline void countBrokenPipe(int) {
    brokenPipes = brokenPipes + 1;
}

// Counted rather than fatal, so a SIGPIPE fails a check instead of ending the run unexplained. Set
// again before each test: Qt's own sockets and processes ignore SIGPIPE for the whole process the
// first time one writes, which would hide it.
inline void catchBrokenPipes() {
    struct sigaction action {};
    action.sa_handler = countBrokenPipe;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
}
