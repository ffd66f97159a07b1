#pragma once

#include "backend/http/httpreplyreader.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

class QTcpSocket;

namespace velotta {

// One HTTP/1.1 connection to one origin that the app drives itself, for ride uploads: the socket
// sends each write at once (TCP_NODELAY), so the tail of a body never waits for the server's
// delayed acknowledgement, and the connection is kept alive from one ride to the next.
//
// The rules of the backend client hold here too: redirects are returned as statuses, never
// followed; a reply body over the cap is no reply; a transfer that makes no progress for the
// time-out is no reply; TLS peers are verified with the system's trust store. One request at a
// time; a second caller waits for the first to finish. Belongs to the thread that made it.
//
// A performance exception (docs/benchmarks.md, "Performance exceptions"). It replaces
// QNetworkAccessManager for uploads only: Qt 6.4's HTTP client never sets TCP_NODELAY and keeps its
// socket out of reach, so the last segment of every body waited about 40 ms for the server's delayed
// acknowledgement. 500 rides to the local backend took 37.5 s against 22.8 s for a curl keep-alive
// loop posting the same bodies (1.65); over this connection 1.014 – 1.050 (`backfill_500_vs_curl`,
// bench/backfill, budget 1.10). Sign-in, renewal and pairing stay on QNetworkAccessManager.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    using Header = std::pair<QByteArray, QByteArray>;
    struct Reply {
        int status = 0;
        QByteArray body;
    };

    explicit HttpConnection(QObject* parent = nullptr);
    ~HttpConnection() override;

    // This thread's connection (made on first use, deleted with the thread).
    static HttpConnection& forThisThread();

    // POSTs body to url (http or https) with the given header fields and Content-Length; the reply
    // whatever its status, or nothing when no whole reply within the cap arrived, the connection
    // was silent for `timeout`, or the whole exchange took longer than `deadline`. A connection
    // closed before any byte of the reply is opened again, once.
    QCoro::Task<std::optional<Reply>> post(QUrl url, QList<Header> headers, QByteArray body,
                                           std::chrono::milliseconds timeout,
                                           std::chrono::milliseconds deadline, qint64 maxReplyBytes);

    // Ends the request in flight, if any, as no reply.
    void cancel();
    // Cancels the request in flight of this thread's connection; whether there was one.
    static bool cancelForThisThread();

    // How many connections were opened so far (for tests and diagnostics).
    int connectionsOpened() const { return m_opened; }

signals:
    void exchangeEnded();
    void becameIdle();

private:
    enum class Phase { connecting, exchanging, done };

    bool connectedTo(const QUrl& url) const;
    void open(const QUrl& url);
    void drop();
    void begin();
    void writeMore();
    void readMore();
    void closed();
    void fail();
    void succeed();
    void progressed();

    std::unique_ptr<QTcpSocket> m_socket;
    QString m_host;
    int m_port = -1;
    bool m_tls = false;
    int m_opened = 0;
    bool m_busy = false;

    // The exchange in flight.
    Phase m_phase = Phase::done;
    bool m_ok = false;
    bool m_keepAlive = false;
    bool m_receivedAny = false;
    bool m_timedOut = false;
    bool m_cancelled = false;
    bool m_writing = false;
    QByteArray m_head;
    QByteArray m_body;
    qsizetype m_written = 0;
    HttpReplyReader m_reader;
    QTimer m_idle;
    QTimer m_deadline;
};

} // namespace velotta
