#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QUrl>
#include <deque>
#include <utility>

class QTcpSocket;

namespace velotta::test {

// A real HTTP/1.1 server on 127.0.0.1 (plain or TLS), scripted per test. It records every request
// as it arrived and answers each with the next scripted response, or with the fallback once the
// queue is empty. Tests wait on requestReceived with QSignalSpy; nothing here sleeps.
class ScriptedServer : public QObject {
    Q_OBJECT
public:
    using Header = std::pair<QByteArray, QByteArray>;

    struct Request {
        QByteArray method;
        QByteArray target;     // path with query, exactly as sent
        QList<Header> headers; // in the order sent, names as sent
        QByteArray body;

        // The first value of a header (names compared without case); empty when absent.
        QByteArray header(QByteArrayView name) const;
        bool hasHeader(QByteArrayView name) const;
        // The header names in order, lower-cased.
        QList<QByteArray> headerNames() const;
        QJsonObject json() const;
    };

    struct Response {
        enum class Kind {
            answer,    // status, headers, body (Content-Length added)
            hang,      // read the request, never answer
            cut,       // close the connection without answering
            truncated, // announce a longer body than is sent, then close
            oversized, // stream `size` bytes of body
            trickle,   // status, headers and Content-Length at once, then one body byte per `interval`
        };
        Kind kind = Kind::answer;
        int status = 200;
        QList<Header> headers;
        QByteArray body;
        qint64 size = 0;           // oversized only
        bool declareLength = true; // oversized only: send Content-Length, else close at the end
        int interval = 0;          // trickle only, in milliseconds

        static Response answer(int status, QByteArray body = {}, QList<Header> headers = {});
        static Response json(int status, const QByteArray& body);
        static Response json(int status, const QJsonObject& body);
        static Response redirect(const QUrl& to, int status = 302);
        static Response hang();
        static Response cut();
        static Response truncated(int status, QByteArray body);
        static Response oversized(qint64 size, bool declareLength);
        static Response trickle(int status, QByteArray body, int interval);
    };

    enum class Tls { off, on };

    // Starts listening on 127.0.0.1 at a free port.
    explicit ScriptedServer(Tls tls = Tls::off, QObject* parent = nullptr);
    ~ScriptedServer() override;

    bool isListening() const;
    quint16 port() const;
    // http://127.0.0.1:<port> or https://127.0.0.1:<port>, without a path.
    QUrl url() const;

    // The self-signed certificate (CN and SAN 127.0.0.1) the TLS server presents; trusted nowhere
    // unless a test adds it.
    static QSslCertificate certificate();

    // Answers the next request that has no scripted response yet.
    void enqueue(Response response);
    // Answers every request once the queue is empty (initially 200 "{}").
    void setFallback(Response response);

    const QList<Request>& requests() const { return m_requests; }
    // How many connections were accepted (for a TLS server, also those whose handshake failed).
    int connectionCount() const { return m_connections; }

signals:
    // A whole request arrived; index is its place in requests().
    void requestReceived(int index);

private:
    struct Connection;
    class Listener;

    void accept(qintptr descriptor);
    void process(Connection& connection);
    void respond(Connection& connection, const Response& response);
    void pump(Connection& connection);

    Tls m_tls;
    Listener* m_listener = nullptr;
    std::deque<Response> m_queue;
    Response m_fallback;
    QList<Request> m_requests;
    int m_connections = 0;
};

} // namespace velotta::test
