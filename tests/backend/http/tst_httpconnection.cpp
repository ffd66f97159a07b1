// The upload connection against a server that writes exact bytes: reply framing (length, chunked,
// until close, interim replies), the caps, keep-alive reuse, and servers that close or cut the
// connection between requests or in the middle of one.

#include "backend/http/httpconnection.h"
#include "support/awaiting.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace velotta;
using namespace velotta::test;
using namespace std::chrono_literals;

namespace {

// What the server does with one request.
struct Answer {
    // With keep the socket stays open for the next request, close sends the bytes and then ends
    // the connection, and cut drops it without writing the bytes at all.
    enum class After { keep, close, cut };
    QByteArray bytes; // written as they are
    After after = After::keep;
};

// A loopback server that parses requests (head and Content-Length body) and answers each from a
// script with exact bytes.
class RawServer : public QTcpServer {
public:
    using Script = std::function<Answer(int index, const QByteArray& body)>;

    // The script gets a zero-based index that runs on across connections, so a request repeated on
    // a fresh connection has a higher index than its first try.
    explicit RawServer(Script script)
        : m_script(std::move(script)) {
        // Port 0 lets the system pick a free port, which url() reads back through serverPort().
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                ++connections;
                // Each socket has its own buffer, held by its readyRead handler, so a request that
                // arrives in pieces survives from one signal to the next.
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket,
                        [this, socket, buffer] { serve(socket, *buffer); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url(const QString& path = QStringLiteral("/functions/v1/fit-upload")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }

    // Counts accepted connections, which is how the tests tell reuse from reconnecting.
    int connections = 0;
    // heads and bodies grow together, one entry each per complete request, and before the script
    // runs, so a request that is then cut is recorded too.
    QList<QByteArray> heads;
    QList<QByteArray> bodies;

private:
    // Collects what has arrived and answers each complete request in it. An incomplete one stays
    // in the buffer untouched and is parsed again from its start at the next readyRead.
    void serve(QTcpSocket* socket, QByteArray& buffer) {
        buffer += socket->readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer.left(end);
            qint64 length = 0;
            for (const QByteArray& line : head.split('\n')) {
                // 15 is the length of "content-length:". Trimming drops the space before the
                // number and the carriage return that splitting on the line feed leaves behind.
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            // The 4 is the blank line after the head: with a head of 100 bytes and a length of 16,
            // nothing is recorded until 120 bytes are there.
            if (buffer.size() < end + 4 + length)
                return;
            heads.append(head);
            bodies.append(buffer.mid(end + 4, length));
            buffer.remove(0, end + 4 + length);
            const Answer answer = m_script(int(bodies.size() - 1), bodies.last());
            if (answer.after == Answer::After::cut) {
                // The handler has to return here and after the close below, because the socket is
                // finished and anything left in the buffer must not be answered.
                socket->abort();
                return;
            }
            socket->write(answer.bytes);
            if (answer.after == Answer::After::close) {
                // Bytes still waiting to be written go out before the socket closes, so the client
                // gets the whole scripted reply first and the end of the connection after it.
                socket->disconnectFromHost();
                return;
            }
        }
    }

    Script m_script;
};

Answer json(const QByteArray& body, Answer::After after = Answer::After::keep) {
    return {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\n\r\n" + body,
            after};
}

// The body limit handed to each post. The rows around it use exactly 64 and 65 bytes.
constexpr qint64 cap = 64;

// Flattens a reply to "status body" so that one string column can hold both replies and failures.
// An empty body leaves the space, as in "204 ".
QString describe(const std::optional<HttpConnection::Reply>& reply) {
    return reply ? QString::number(reply->status) + QLatin1Char(' ') + QString::fromLatin1(reply->body)
                 : QStringLiteral("none");
}

QString post(HttpConnection& connection, const QUrl& url, const QByteArray& body,
             std::chrono::milliseconds timeout = 5s) {
    return describe(
        awaitTask(connection.post(url, {{"Content-Type", "application/json"}}, body, timeout, 10s, cap)));
}

} // namespace

// Needed for a data column of type Answer. It has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Answer)

class TestHttpConnection : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls the function ending in _data first and then runs the test of the same name
    // once for each row it added.
    void replies_data();
    void replies();
    void requestIsPlainHttp11();
    void keepAliveUsesOneConnection();
    void serverClosingBetweenRequests_data();
    void serverClosingBetweenRequests();
    void cutOnAKeptConnectionIsTriedOnceMore();
    void silentServerTimesOut();
    void cancelEndsTheRequest();
};

void TestHttpConnection::replies_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("expected");

    using After = Answer::After;
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    QTest::newRow("content-length") << json("{\"ok\":true}") << "200 {\"ok\":true}";
    // The chunks of 3 and 2 bytes join to "hello". The extension after the semicolon and the
    // trailer after the zero chunk must not reach the body.
    QTest::newRow("chunked with extension and trailer")
        << Answer{ok + "Transfer-Encoding: chunked\r\n\r\n3;x=1\r\nhel\r\n2\r\nlo\r\n0\r\nX-T: 1\r\n\r\n"}
        << "200 hello";
    // A is hexadecimal for 10, the length of the digits that follow.
    QTest::newRow("chunked, upper-case hex")
        << Answer{ok + "Transfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n"} << "200 0123456789";
    // Without a length or chunks, the end of the connection is what marks the end of the body, so
    // here a close is a success.
    QTest::newRow("until close") << Answer{ok + "Connection: close\r\n\r\nhello", After::close}
                                 << "200 hello";
    QTest::newRow("HTTP/1.0 until close")
        << Answer{"HTTP/1.0 200 OK\r\n\r\nhello", After::close} << "200 hello";
    // Both heads arrive in one write, so the client has to go on parsing what it already holds
    // after dropping the interim reply.
    QTest::newRow("interim 100 first")
        << Answer{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok"}
        << "201 ok";
    QTest::newRow("204 without body") << Answer{"HTTP/1.1 204 No Content\r\n\r\n"} << "204 ";
    // The redirect is handed back and not followed; following it would lead to another port and
    // not give 302.
    QTest::newRow("redirect is a status")
        << Answer{"HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/x\r\nContent-Length: 0\r\n\r\n"}
        << "302 ";
    QTest::newRow("5xx with body") << Answer{"HTTP/1.1 503 Busy\r\nContent-Length: 4\r\n\r\nbusy"}
                                   << "503 busy";
    QTest::newRow("body at the cap") << json(QByteArray(cap, 'x')) << "200 " + QString(cap, 'x');

    QTest::newRow("length over the cap") << json(QByteArray(cap + 1, 'x')) << "none";
    // Hexadecimal 20 and 21 are 32 and 33 bytes. Each chunk fits the cap of 64, but together they
    // make 65, so the sum has to be checked.
    QTest::newRow("chunks over the cap")
        << Answer{ok + "Transfer-Encoding: chunked\r\n\r\n20\r\n" + QByteArray(32, 'x') + "\r\n21\r\n" +
                  QByteArray(33, 'x') + "\r\n0\r\n\r\n"}
        << "none";
    // No length is announced, so the excess shows only by counting the bytes as they come.
    QTest::newRow("until close over the cap")
        << Answer{ok + "\r\n" + QByteArray(cap + 1, 'x'), After::close} << "none";
    // Five of the ten announced bytes arrive. A partial body must not pass as a reply.
    QTest::newRow("cut short of its length")
        << Answer{ok + "Content-Length: 10\r\n\r\nhello", After::close} << "none";
    QTest::newRow("chunked cut short")
        << Answer{ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhel", After::close} << "none";
    QTest::newRow("bad chunk size") << Answer{ok +
                                              "Transfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n"}
                                    << "none";
    // The size 2 covers "hi", and the next two bytes must be a line end but are "XX".
    QTest::newRow("chunk without its line end")
        << Answer{ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nhiXX0\r\n\r\n"} << "none";
    // Two different lengths leave the end of the body undecided, so neither is picked.
    QTest::newRow("two lengths") << Answer{ok + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nhey"}
                                 << "none";
    QTest::newRow("compressed body") << Answer{ok + "Content-Encoding: gzip\r\nContent-Length: 2\r\n\r\nxx"}
                                     << "none";
    QTest::newRow("not HTTP") << Answer{"SSH-2.0-OpenSSH\r\n\r\n", After::close} << "none";
    // The header line never ends and the server keeps the connection open, so the client has to
    // give up by itself.
    QTest::newRow("endless header") << Answer{ok + "X: " + QByteArray(70 * 1024, 'a')} << "none";
    // A 1xx status, yet not skipped like the 100 above: the request ends without a reply.
    QTest::newRow("switching protocols") << Answer{"HTTP/1.1 101 Switching\r\n\r\n"} << "none";
    QTest::newRow("closed without a reply") << Answer{{}, After::close} << "none";
}

void TestHttpConnection::replies() {
    QFETCH(Answer, answer);
    QFETCH(QString, expected);
    // The same answer goes to every request, so a second try meets the same behaviour as the
    // first.
    RawServer server([&](int, const QByteArray&) { return answer; });
    HttpConnection connection;
    QCOMPARE(post(connection, server.url(), "{\"file\":\"AAAA\"}", 2s), expected);
    // Closed before any byte of a reply: sent once more, never a third time.
    QCOMPARE(server.bodies.size(), answer.bytes.isEmpty() ? 2 : 1);
}

void TestHttpConnection::requestIsPlainHttp11() {
    RawServer server([](int, const QByteArray&) { return json("{}"); });
    HttpConnection connection;
    // 3145735 bytes. The odd 7 keeps the size from being a multiple of a round piece size, so a
    // short last piece is sent as well.
    const QByteArray body(3 * 1024 * 1024 + 7, 'b'); // several pieces
    QCOMPARE(describe(awaitTask(connection.post(server.url(QStringLiteral("/f/up?x=1")),
                                                {{"apikey", "k"}, {"Authorization", "Bearer t"}}, body, 5s,
                                                10s, cap))),
             QStringLiteral("200 {}"));
    QCOMPARE(server.bodies.value(0), body);
    // Splitting on the line feed leaves a carriage return on each line but the last. The missing
    // one in the Content-Length check below therefore also proves that no header follows it.
    const QList<QByteArray> lines = server.heads.value(0).split('\n');
    QCOMPARE(lines.value(0), QByteArray("POST /f/up?x=1 HTTP/1.1\r"));
    // The port belongs in Host because it is not the default one for http.
    QCOMPARE(lines.value(1), "Host: 127.0.0.1:" + QByteArray::number(server.serverPort()) + "\r");
    QCOMPARE(lines.value(2), QByteArray("apikey: k\r"));
    QCOMPARE(lines.value(3), QByteArray("Authorization: Bearer t\r"));
    QCOMPARE(lines.value(4), "Content-Length: " + QByteArray::number(body.size()));
}

void TestHttpConnection::keepAliveUsesOneConnection() {
    // Index 1, the middle request, gets the chunked reply. If any of its framing were left unread,
    // the third reply would be parsed from the wrong place.
    RawServer server([](int index, const QByteArray&) {
        // The last one chunked: the connection stays usable after either framing.
        return index == 1 ? Answer{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n1\r\n0\r\n\r\n"}
                          : json(QByteArray::number(index));
    });
    HttpConnection connection;
    QCOMPARE(post(connection, server.url(), "a"), QStringLiteral("200 0"));
    QCOMPARE(post(connection, server.url(), "b"), QStringLiteral("200 1"));
    QCOMPARE(post(connection, server.url(), "c"), QStringLiteral("200 2"));
    QCOMPARE(server.bodies, (QList<QByteArray>{"a", "b", "c"}));
    QCOMPARE(server.connections, 1);
    QCOMPARE(connection.connectionsOpened(), 1);
}

void TestHttpConnection::serverClosingBetweenRequests_data() {
    QTest::addColumn<bool>("announced");
    QTest::newRow("Connection: close") << true;
    QTest::newRow("closed without a word") << false;
}

void TestHttpConnection::serverClosingBetweenRequests() {
    QFETCH(bool, announced);
    // The body is the request's index, so a request sent twice would show up as a wrong number in
    // the next reply.
    RawServer server([announced](int index, const QByteArray&) {
        const QByteArray body = QByteArray::number(index);
        return Answer{"HTTP/1.1 200 OK\r\n" + QByteArray(announced ? "Connection: close\r\n" : "") +
                          "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body,
                      Answer::After::close};
    });
    HttpConnection connection;
    QCOMPARE(post(connection, server.url(), "a"), QStringLiteral("200 0"));
    if (!announced) // the close is seen before the next request
        QTRY_COMPARE(server.connections, 1);
    QCOMPARE(post(connection, server.url(), "b"), QStringLiteral("200 1"));
    QCOMPARE(server.bodies, (QList<QByteArray>{"a", "b"})); // each sent once
    QCOMPARE(server.connections, 2);
}

void TestHttpConnection::cutOnAKeptConnectionIsTriedOnceMore() {
    // The first request is answered and the connection kept; every later one is cut unanswered. A
    // request goes once more on a fresh connection, and then no more.
    RawServer server([](int index, const QByteArray&) {
        return index == 0 ? json("first") : Answer{{}, Answer::After::cut};
    });
    HttpConnection connection;
    QCOMPARE(post(connection, server.url(), "a"), QStringLiteral("200 first"));
    QCOMPARE(post(connection, server.url(), "b"), QStringLiteral("none"));
    // "b" goes out on the kept connection and is cut, then once more on a second connection and is
    // cut again.
    QCOMPARE(server.bodies, (QList<QByteArray>{"a", "b", "b"}));
    QCOMPARE(server.connections, 2);
    QCOMPARE(post(connection, server.url(), "c"), QStringLiteral("none"));
    // "c" finds no open connection, so both of its tries open one: two more bodies make 5, and
    // connections 3 and 4 follow.
    QCOMPARE(server.bodies.size(), 5);
    QCOMPARE(server.connections, 4);
}

void TestHttpConnection::silentServerTimesOut() {
    RawServer server([](int, const QByteArray&) { return Answer{}; }); // reads, never answers
    HttpConnection connection;
    // Unlike a connection that is cut, a timeout does not lead to a second try, so the server sees
    // one request.
    QCOMPARE(post(connection, server.url(), "a", 200ms), QStringLiteral("none"));
    QCOMPARE(server.bodies.size(), 1);
}

void TestHttpConnection::cancelEndsTheRequest() {
    RawServer server([](int, const QByteArray&) { return Answer{}; });
    HttpConnection connection;
    // The zero timer runs cancel() from the event loop after the signal handler has returned,
    // while post() is still being awaited. The 60 s timeout is far longer than the cancel needs.
    QObject::connect(&server, &QTcpServer::newConnection, &connection,
                     [&] { QTimer::singleShot(0, &connection, [&] { connection.cancel(); }); });
    QCOMPARE(post(connection, server.url(), "a", 60s), QStringLiteral("none"));
}

// Sets up a QCoreApplication without a GUI; the sockets and timers need its event loop.
QTEST_GUILESS_MAIN(TestHttpConnection)
#include "tst_httpconnection.moc"
