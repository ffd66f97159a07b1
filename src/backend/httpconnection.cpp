/*
 * Sends HTTP/1.1 POST requests over a single TCP or TLS socket that is kept open between calls,
 * and parses the replies itself. post() runs one exchange at a time: it fills the shared m_ state,
 * then begin(), writeMore() and readMore() move bytes as socket signals arrive, and parse() works
 * through m_pending. m_phase goes from connecting to exchanging to done. Only succeed() and fail()
 * set done, and both emit exchangeEnded to wake post(), which then keeps the socket, drops it or
 * tries again. Code that runs after such a signal must look at m_phase again.
 */
#include "backend/httpconnection.h"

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
// A reply's status line and header fields, and one line of chunked framing.
constexpr qsizetype maxHeadBytes = 64 * 1024;
constexpr qsizetype maxLineBytes = 4 * 1024;

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The empty check is needed because all_of is true for an empty range. Signs and inner spaces are
// refused too, which toInt() and toLongLong() alone would not guarantee.
bool isDecimal(const QByteArray& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The comma-separated tokens of a header value, trimmed and lower-cased.
QList<QByteArray> tokens(const QByteArray& value) {
    // "Keep-Alive, Close" gives "keep-alive" and "close". An empty value gives one empty token,
    // not an empty list.
    QList<QByteArray> result;
    for (const QByteArray& token : value.split(','))
        result.append(token.trimmed().toLower());
    return result;
}

} // namespace

HttpConnection::HttpConnection(QObject* parent)
    : QObject(parent) {
    m_idle.setSingleShot(true);
    m_deadline.setSingleShot(true);
    for (QTimer* timer : {&m_idle, &m_deadline}) {
        // m_timedOut is set before fail(), because fail() emits exchangeEnded and post() reads the
        // flag when it resumes, to rule out a second try.
        connect(timer, &QTimer::timeout, this, [this] {
            m_timedOut = true;
            fail();
        });
    }
}

HttpConnection::~HttpConnection() {
    if (m_socket) {
        // Signals are cut before abort(), which would otherwise call closed() on an object that is
        // being destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

namespace {
QThreadStorage<HttpConnection*> perThread;
} // namespace

// Looks without creating a connection for a thread that has none. True means a post() was under
// way here; VelottaAPI::cancelInFlight counts it as one more request.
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
    // The object can be destroyed while the coroutine is suspended, so self is tested after each
    // wait before any member is touched.
    QPointer<HttpConnection> self(this);
    // A loop, not a single test: becameIdle wakes all the waiting calls, the first to resume sets
    // m_busy, and the others must wait again.
    while (self && m_busy)
        co_await qCoro(this, &HttpConnection::becameIdle);
    if (!self)
        co_return std::nullopt;
    m_busy = true;

    // QUrl gives an IPv6 host without brackets, but the Host field needs them to set the address
    // apart from the port: ::1 with port 8080 becomes [::1]:8080. A port the URL does not name is
    // left out.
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
    // Fields are written as given, so each name and value must fit on one line, and callers leave
    // out Host and Content-Length, which are set here.
    for (const Header& header : headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";

    std::optional<Reply> result;
    m_deadline.start(deadline); // one deadline for both tries
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Asked afresh on each try. The first may find the kept socket still connected; before the
        // second, drop() has removed it, so that one opens a new connection.
        const bool reused = connectedTo(url);
        m_phase = Phase::connecting;
        m_ok = m_keepAlive = m_receivedAny = m_timedOut = m_cancelled = m_closeAfter = false;
        // head and body stay in this frame and the members get copies, which share the same data,
        // so a second try can send the request again from the start.
        m_head = head;
        m_body = body;
        m_written = 0;
        m_maxReply = maxReplyBytes;
        m_pending.clear();
        m_headDone = false;
        m_bodyKind = BodyKind::none;
        m_left = 0;
        m_chunkState = ChunkState::size;
        m_reply = Reply{};
        m_idle.setInterval(timeout);
        m_idle.start();
        if (reused) {
            begin();
        } else {
            drop();
            open(url);
        }
        // begin() can fail within the call above, and exchangeEnded has then already been emitted;
        // waiting for it now would never end.
        if (m_phase != Phase::done)
            co_await qCoro(this, &HttpConnection::exchangeEnded);
        if (!self)
            co_return std::nullopt;
        m_idle.stop();
        m_body.clear();
        if (m_ok) {
            result = std::move(m_reply);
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
    // Cleared before the signal, since a waiting post() may resume inside the emit and test it.
    // After the emit only the local result is used.
    m_busy = false;
    emit becameIdle();
    co_return result;
}

void HttpConnection::cancel() {
    if (m_phase == Phase::done)
        return;
    // Set before fail() for the same reason as m_timedOut: post() must see it on resuming, or it
    // would send the cancelled request again.
    m_cancelled = true;
    fail();
}

bool HttpConnection::connectedTo(const QUrl& url) const {
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    const bool tls = url.scheme() == QLatin1String("https");
    if (tls != m_tls || url.host() != m_host || url.port(tls ? 443 : 80) != m_port)
        return false;
    // The cast holds because tls equals m_tls here, and open() creates a QSslSocket whenever m_tls
    // is set. Being connected is not enough for TLS; the handshake must be complete as well.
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
    // For https a TCP connection is only half way: begin() then waits for encrypted. Either way
    // the idle time starts over.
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
    // Disconnected before abort(), so that closing this socket cannot reach closed() and end the
    // next exchange.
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
    // Keeps a bytesWritten raised during write() from entering the loop a second time and sending
    // the same part of the body twice.
    m_writing = true;
    // A 600 KiB body goes out as 256, 256 and 88 KiB. A further piece is queued only when less
    // than 256 KiB waits in the socket; bytesWritten calls this again as the queue drains.
    while (m_phase == Phase::exchanging && m_written < m_body.size() && m_socket->bytesToWrite() < piece) {
        const qsizetype size = std::min(piece, m_body.size() - m_written);
        const qint64 taken = m_socket->write(m_body.constData() + m_written, size);
        if (taken <= 0) {
            // Reset before fail(), because post() may resume inside it and start another exchange,
            // whose writeMore() would return at once if the flag were still set.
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
    // From here on the request is not sent again, even if the reply turns out malformed or is cut
    // off: the server has begun to answer.
    m_receivedAny = true;
    progressed();
    m_pending += input;
    parse();
}

void HttpConnection::closed() {
    if (m_phase == Phase::done)
        return;
    // The last bytes of a reply can arrive together with the close, so they are parsed before the
    // exchange is judged. That may already complete it.
    readMore();
    if (m_phase != Phase::exchanging)
        return;
    if (m_headDone && m_bodyKind == BodyKind::untilClose) {
        m_closeAfter = true;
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
    // The outcome and the phase are set before the emit, since post() may resume inside it. The
    // first outcome stands: later calls return at the test above.
    m_ok = false;
    m_phase = Phase::done;
    emit exchangeEnded();
}

void HttpConnection::succeed() {
    if (m_phase == Phase::done)
        return;
    m_ok = true;
    // Reusable only when the whole request went out and nothing but this reply came back.
    m_keepAlive = !m_closeAfter && m_written == m_body.size() && m_pending.isEmpty();
    m_phase = Phase::done;
    emit exchangeEnded();
}

void HttpConnection::parse() {
    while (m_phase == Phase::exchanging) {
        if (!m_headDone) {
            const qsizetype end = m_pending.indexOf("\r\n\r\n");
            // The cap also holds while the blank line is missing. With 65540 bytes and no match, a
            // terminator could start at 65537 at the earliest, already past 65536, so waiting for
            // more is pointless.
            if (end < 0 || end > maxHeadBytes) {
                if (end > maxHeadBytes || m_pending.size() > maxHeadBytes + 3)
                    fail();
                return;
            }
            const QByteArray head = m_pending.left(end);
            m_pending.remove(0, end + 4);
            if (!parseHead(head)) {
                fail();
                return;
            }
            continue; // an interim reply (1xx) is followed by the real one
        }
        if (!parseBody())
            return;
        succeed();
    }
}

// Returns false for a head that cannot be used. An interim reply returns true but leaves
// m_headDone unset, which sends parse() on to look for another head.
bool HttpConnection::parseHead(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    const QByteArray statusLine = lines.value(0).chopped(lines.value(0).endsWith('\r') ? 1 : 0);
    // "HTTP/1.x NNN reason"
    if (statusLine.size() < 12 || !statusLine.startsWith("HTTP/1.") || statusLine.at(8) != ' ' ||
        !isDecimal(statusLine.mid(9, 3)) || (statusLine.size() > 12 && statusLine.at(12) != ' '))
        return false;
    // "HTTP/1.1 200" is exactly 12 characters, with the status at 9 to 11; the reason may be
    // absent, but a fourth digit is refused.
    const int status = statusLine.mid(9, 3).toInt();
    const bool http10 = statusLine.at(7) == '0';
    if (status < 100)
        return false;
    if (status < 200)
        return status != 101; // we never ask to switch protocols

    std::optional<qint64> length;
    bool chunked = false;
    bool keepAlive10 = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            // Fifteen digits always fit in a qint64, so the conversion cannot overflow. A repeated
            // field passes if it states the same number; 5 and then 6 fails.
            if (!isDecimal(value) || value.size() > 15)
                return false;
            const qint64 stated = value.toLongLong();
            if (length && *length != stated)
                return false;
            length = stated;
        } else if (name == "transfer-encoding") {
            // We ask for no encoding: only chunked framing, last, is understood.
            const QList<QByteArray> codings = tokens(value);
            if (codings.isEmpty() || codings.last() != "chunked")
                return false;
            chunked = true;
        } else if (name == "content-encoding") {
            if (!value.isEmpty() && value.compare("identity", Qt::CaseInsensitive) != 0)
                return false;
        } else if (name == "connection") {
            const QList<QByteArray> options = tokens(value);
            m_closeAfter = m_closeAfter || options.contains("close");
            keepAlive10 = options.contains("keep-alive");
        }
    }
    if (http10 && !keepAlive10)
        m_closeAfter = true;

    m_headDone = true;
    m_reply.status = status;
    if (status == 204 || status == 304) {
        m_bodyKind = BodyKind::none;
    } else if (chunked) {
        m_bodyKind = BodyKind::chunked;
        m_chunkState = ChunkState::size;
    } else if (length) {
        // Checked before reserve(), so a huge stated length cannot cause a huge allocation. A
        // length equal to the cap is accepted.
        if (*length > m_maxReply)
            return false;
        m_bodyKind = BodyKind::length;
        m_left = *length;
        m_reply.body.reserve(static_cast<qsizetype>(*length));
    } else {
        m_bodyKind = BodyKind::untilClose;
    }
    return true;
}

// Returns true once the body is complete. False means either that more bytes are needed or that
// fail() was called; m_phase tells which.
bool HttpConnection::parseBody() {
    switch (m_bodyKind) {
    case BodyKind::none:
        return true;
    case BodyKind::length: {
        // Takes no more than the stated length, so anything beyond it stays in m_pending, and
        // succeed() then will not keep the connection. A length of 0 is complete at once.
        const qsizetype take = static_cast<qsizetype>(std::min<qint64>(m_left, m_pending.size()));
        m_reply.body += m_pending.left(take);
        m_pending.remove(0, take);
        m_left -= take;
        return m_left == 0;
    }
    case BodyKind::untilClose:
        m_reply.body += m_pending;
        m_pending.clear();
        if (m_reply.body.size() > m_maxReply)
            fail();
        return false; // ends when the server closes
    case BodyKind::chunked:
        return parseChunked();
    }
    return false;
}

// Keeps its place in m_chunkState and m_left, so input may be split anywhere. "5;a=b", "hello",
// "0" and an empty line, each ended by CRLF, pass through size, data, dataEnd, size and trailer
// and give "hello".
bool HttpConnection::parseChunked() {
    while (m_phase == Phase::exchanging) {
        switch (m_chunkState) {
        case ChunkState::size:
        case ChunkState::trailer: {
            const qsizetype end = m_pending.indexOf("\r\n");
            // The same reasoning as for the head, with a two-byte terminator: 4098 bytes without
            // one mean the line is longer than 4096.
            if (end < 0 || end > maxLineBytes) {
                if (end > maxLineBytes || m_pending.size() > maxLineBytes + 1)
                    fail();
                return false;
            }
            QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 2);
            if (m_chunkState == ChunkState::trailer) {
                if (line.isEmpty())
                    return true;
                continue; // trailer fields are not used
            }
            const qsizetype extension = line.indexOf(';');
            if (extension >= 0)
                line.truncate(extension);
            line = line.trimmed();
            // Fifteen hex digits stay below 2^60, so the conversion cannot overflow. The digit
            // test also refuses a sign or an "0x" prefix.
            if (line.isEmpty() || line.size() > 15 || !std::all_of(line.begin(), line.end(), isHexDigit)) {
                fail();
                return false;
            }
            m_left = line.toLongLong(nullptr, 16);
            if (m_left == 0) {
                // The body is compared with the cap as soon as a size is known, before any of that
                // chunk is stored.
                m_chunkState = ChunkState::trailer;
            } else if (m_reply.body.size() + m_left > m_maxReply) {
                fail();
                return false;
            } else {
                m_chunkState = ChunkState::data;
            }
            break;
        }
        case ChunkState::data: {
            const qsizetype take = static_cast<qsizetype>(std::min<qint64>(m_left, m_pending.size()));
            m_reply.body += m_pending.left(take);
            m_pending.remove(0, take);
            m_left -= take;
            if (m_left > 0)
                return false;
            m_chunkState = ChunkState::dataEnd;
            break;
        }
        case ChunkState::dataEnd:
            // CR and LF may arrive in separate reads, so nothing is judged until both are there.
            if (m_pending.size() < 2)
                return false;
            if (!m_pending.startsWith("\r\n")) {
                fail();
                return false;
            }
            m_pending.remove(0, 2);
            m_chunkState = ChunkState::size;
            break;
        }
    }
    return false;
}

} // namespace velotta
