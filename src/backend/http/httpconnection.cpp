#include "backend/http/httpconnection.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <QThreadStorage>
#include <algorithm>
#include <qcoro/qcorosignal.h>

namespace velotta {

namespace {

// The body goes to the socket a piece at a time, so at most about two pieces sit in memory beside
// the body itself and each write hands the kernel a large block.
constexpr qsizetype piece = 256 * 1024;
} // namespace

HttpConnection::HttpConnection(QObject* parent)
    : QObject(parent) {
    m_idle.setSingleShot(true);
    m_deadline.setSingleShot(true);
    for (QTimer* timer : {&m_idle, &m_deadline}) {
        connect(timer, &QTimer::timeout, this, [this] {
            m_timedOut = true;
            fail();
        });
    }
}

HttpConnection::~HttpConnection() {
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

namespace {
QThreadStorage<HttpConnection*> perThread;
} // namespace

bool HttpConnection::cancelForThisThread() {
    if (!perThread.hasLocalData() || !perThread.localData() || !perThread.localData()->m_busy)
        return false;
    perThread.localData()->cancel();
    return true;
}

HttpConnection& HttpConnection::forThisThread() {
    // Deleted when its thread ends; the main thread's one while the application object still
    // exists, because tearing down a TLS connection needs it.
    if (!perThread.hasLocalData() || !perThread.localData()) {
        perThread.setLocalData(new HttpConnection);
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && app->thread() == QThread::currentThread())
            qAddPostRoutine([] { perThread.setLocalData(nullptr); });
    }
    return *perThread.localData();
}

QCoro::Task<std::optional<HttpConnection::Reply>>
HttpConnection::post(QUrl url, QList<Header> headers, QByteArray body, std::chrono::milliseconds timeout,
                     std::chrono::milliseconds deadline, qint64 maxReplyBytes) {
    QPointer<HttpConnection> self(this);
    while (self && m_busy)
        co_await qCoro(this, &HttpConnection::becameIdle);
    if (!self)
        co_return std::nullopt;
    m_busy = true;

    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray head = "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const Header& header : headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";

    std::optional<Reply> result;
    m_deadline.start(deadline); // one deadline for both tries
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool reused = connectedTo(url);
        m_phase = Phase::connecting;
        m_ok = m_keepAlive = m_receivedAny = m_timedOut = m_cancelled = false;
        m_head = head;
        m_body = body;
        m_written = 0;
        m_reader = HttpReplyReader(maxReplyBytes);
        m_idle.setInterval(timeout);
        m_idle.start();
        if (reused) {
            begin();
        } else {
            drop();
            open(url);
        }
        if (m_phase != Phase::done)
            co_await qCoro(this, &HttpConnection::exchangeEnded);
        if (!self)
            co_return std::nullopt;
        m_idle.stop();
        m_body.clear();
        if (m_ok) {
            result = Reply{m_reader.status(), m_reader.takeBody()};
            if (!m_keepAlive)
                drop();
            break;
        }
        // A connection closed before any byte of the reply (most often a kept-alive one the server
        // had closed meanwhile) gets the request once more on a new connection. The upload function
        // keeps one copy of a file however often it arrives.
        const bool again = !m_receivedAny && !m_timedOut && !m_cancelled;
        drop();
        if (!again)
            break;
    }
    m_deadline.stop();
    m_busy = false;
    emit becameIdle();
    co_return result;
}

void HttpConnection::cancel() {
    if (m_phase == Phase::done)
        return;
    m_cancelled = true;
    fail();
}

bool HttpConnection::connectedTo(const QUrl& url) const {
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    const bool tls = url.scheme() == QLatin1String("https");
    if (tls != m_tls || url.host() != m_host || url.port(tls ? 443 : 80) != m_port)
        return false;
    return !tls || static_cast<QSslSocket*>(m_socket.get())->isEncrypted();
}

void HttpConnection::open(const QUrl& url) {
    m_tls = url.scheme() == QLatin1String("https");
    m_host = url.host();
    m_port = url.port(m_tls ? 443 : 80);
    if (m_tls) {
        auto* socket = new QSslSocket;
        m_socket.reset(socket);
        // Only once the peer is verified; a certificate error ends the handshake as a failure.
        connect(socket, &QSslSocket::encrypted, this, &HttpConnection::begin);
    } else {
        m_socket.reset(new QTcpSocket);
    }
    QTcpSocket* socket = m_socket.get();
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        progressed();
        if (!m_tls)
            begin();
    });
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readMore);
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        progressed();
        writeMore();
    });
    connect(socket, &QTcpSocket::disconnected, this, &HttpConnection::closed);
    connect(socket, &QTcpSocket::errorOccurred, this, &HttpConnection::closed);
    ++m_opened;
    if (m_tls)
        static_cast<QSslSocket*>(socket)->connectToHostEncrypted(m_host, static_cast<quint16>(m_port));
    else
        socket->connectToHost(m_host, static_cast<quint16>(m_port));
}

void HttpConnection::drop() {
    if (!m_socket)
        return;
    // Deleted later: this may run inside one of the socket's own signals.
    QTcpSocket* socket = m_socket.release();
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void HttpConnection::begin() {
    if (m_phase != Phase::connecting)
        return;
    m_phase = Phase::exchanging;
    if (m_socket->write(m_head) != m_head.size()) {
        fail();
        return;
    }
    writeMore();
}

void HttpConnection::writeMore() {
    if (m_phase != Phase::exchanging || m_writing || !m_socket)
        return;
    m_writing = true;
    while (m_phase == Phase::exchanging && m_written < m_body.size() && m_socket->bytesToWrite() < piece) {
        const qsizetype size = std::min(piece, m_body.size() - m_written);
        const qint64 taken = m_socket->write(m_body.constData() + m_written, size);
        if (taken <= 0) {
            m_writing = false;
            fail();
            return;
        }
        m_written += taken;
    }
    m_writing = false;
}

void HttpConnection::readMore() {
    if (!m_socket)
        return;
    const QByteArray input = m_socket->readAll();
    if (input.isEmpty())
        return;
    if (m_phase != Phase::exchanging) {
        // Bytes nobody asked for: the connection is no longer in a known state.
        if (m_phase == Phase::done)
            drop();
        else
            fail();
        return;
    }
    m_receivedAny = true;
    progressed();
    switch (m_reader.feed(input)) {
    case HttpReplyReader::State::reading:
        break;
    case HttpReplyReader::State::done:
        succeed();
        break;
    case HttpReplyReader::State::failed:
        fail();
        break;
    }
}

void HttpConnection::closed() {
    if (m_phase == Phase::done)
        return;
    readMore();
    if (m_phase == Phase::done)
        return;
    // Refused, reset or closed while connecting or exchanging: nothing more will come. Waiting for
    // the time-out would hold a pass for a minute with nothing listening.
    if (m_phase == Phase::exchanging && m_reader.closed() == HttpReplyReader::State::done) {
        succeed();
        return;
    }
    fail();
}

void HttpConnection::progressed() {
    if (m_phase != Phase::done)
        m_idle.start();
}

void HttpConnection::fail() {
    if (m_phase == Phase::done)
        return;
    m_ok = false;
    m_phase = Phase::done;
    emit exchangeEnded();
}

void HttpConnection::succeed() {
    if (m_phase == Phase::done)
        return;
    m_ok = true;
    // Reusable only when the whole request went out and nothing but this reply came back.
    m_keepAlive = !m_reader.closeAfter() && m_written == m_body.size() && m_reader.leftover().isEmpty();
    m_phase = Phase::done;
    emit exchangeEnded();
}

} // namespace velotta
