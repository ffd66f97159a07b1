#include "support/scriptedserver.h"

#include <QJsonDocument>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace velotta::test {

namespace {

// A throwaway self-signed certificate for 127.0.0.1 (valid 2000 to 2100), used only by tests. Its
// key is public on purpose: nothing but a test may ever trust it.
constexpr char certificatePem[] = R"(-----BEGIN CERTIFICATE-----
MIIBjTCCATKgAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAkxMjcuMC4w
LjEwIBcNMDAwMTAxMDAwMDAwWhgPMjEwMDAxMDEwMDAwMDBaMBQxEjAQBgNVBAMM
CTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABK+kK/QiQqx0LZpx
OjjEE/B/csd9afi2CbEmLpGvSy6hV2y5eq8jwQAQrJ1im0YAHwfOcPATaErxAR2U
nyW9SuSjczBxMA8GA1UdEwEB/wQFMAMBAf8wHQYDVR0OBBYEFBtCVlS5suNjp8uK
YV1QH4Xn5K4RMA4GA1UdDwEB/wQEAwIChDATBgNVHSUEDDAKBggrBgEFBQcDATAa
BgNVHREEEzARhwR/AAABgglsb2NhbGhvc3QwCgYIKoZIzj0EAwIDSQAwRgIhAN7U
n/i3StNuK6xboUlrLXqFROh+hjuvBAck3OoXAvMtAiEA8K+Wlry4Vg+hUFyZRJfL
W9OBM/fKRPb1Rk9eKP/4z9E=
-----END CERTIFICATE-----
)";

constexpr char privateKeyPem[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgs7TriLh6vg9mbtPq
OW88x1uubEV0QViXy68XfBe1lnWhRANCAASvpCv0IkKsdC2acTo4xBPwf3LHfWn4
tgmxJi6Rr0suoVdsuXqvI8EAEKydYptGAB8HznDwE2hK8QEdlJ8lvUrk
-----END PRIVATE KEY-----
)";

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 413:
        return "Content Too Large";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Scripted";
    }
}

QByteArray head(int status, const QList<ScriptedServer::Header>& headers) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto& [name, value] : headers)
        out += name + ": " + value + "\r\n";
    return out;
}

constexpr qint64 streamChunk = 64 * 1024;

} // namespace

// ---- Request --------------------------------------------------------------------------------------

QByteArray ScriptedServer::Request::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool ScriptedServer::Request::hasHeader(QByteArrayView name) const {
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QList<QByteArray> ScriptedServer::Request::headerNames() const {
    QList<QByteArray> names;
    for (const auto& header : headers)
        names.append(header.first.toLower());
    return names;
}

QJsonObject ScriptedServer::Request::json() const {
    return QJsonDocument::fromJson(body).object();
}

// ---- Response -------------------------------------------------------------------------------------

ScriptedServer::Response ScriptedServer::Response::answer(int status, QByteArray body,
                                                          QList<Header> headers) {
    Response r;
    r.status = status;
    r.body = std::move(body);
    r.headers = std::move(headers);
    return r;
}

ScriptedServer::Response ScriptedServer::Response::json(int status, const QByteArray& body) {
    return answer(status, body, {{"Content-Type", "application/json"}});
}

ScriptedServer::Response ScriptedServer::Response::json(int status, const QJsonObject& body) {
    return json(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

ScriptedServer::Response ScriptedServer::Response::redirect(const QUrl& to, int status) {
    return answer(status, {}, {{"Location", to.toEncoded()}});
}

ScriptedServer::Response ScriptedServer::Response::hang() {
    Response r;
    r.kind = Kind::hang;
    return r;
}

ScriptedServer::Response ScriptedServer::Response::cut() {
    Response r;
    r.kind = Kind::cut;
    return r;
}

ScriptedServer::Response ScriptedServer::Response::truncated(int status, QByteArray body) {
    Response r = answer(status, std::move(body));
    r.kind = Kind::truncated;
    return r;
}

ScriptedServer::Response ScriptedServer::Response::oversized(qint64 size, bool declareLength) {
    Response r;
    r.kind = Kind::oversized;
    r.size = size;
    r.declareLength = declareLength;
    return r;
}

ScriptedServer::Response ScriptedServer::Response::trickle(int status, QByteArray body, int interval) {
    Response r = json(status, body);
    r.kind = Kind::trickle;
    r.interval = interval;
    return r;
}

// ---- Server ---------------------------------------------------------------------------------------

struct ScriptedServer::Connection {
    QTcpSocket* socket = nullptr;
    QByteArray buffer;
    bool done = false; // hung, cut or streaming: no further requests are read
    qint64 streamLeft = 0;
    bool closeAfterStream = false;
};

class ScriptedServer::Listener : public QTcpServer {
public:
    explicit Listener(ScriptedServer* owner)
        : QTcpServer(owner)
        , m_owner(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override { m_owner->accept(descriptor); }

private:
    ScriptedServer* m_owner;
};

ScriptedServer::ScriptedServer(Tls tls, QObject* parent)
    : QObject(parent)
    , m_tls(tls)
    , m_listener(new Listener(this))
    , m_fallback(Response::json(200, QByteArray("{}"))) {
    m_listener->listen(QHostAddress::LocalHost, 0);
}

ScriptedServer::~ScriptedServer() = default;

bool ScriptedServer::isListening() const {
    return m_listener->isListening();
}

quint16 ScriptedServer::port() const {
    return m_listener->serverPort();
}

QUrl ScriptedServer::url() const {
    QUrl url;
    url.setScheme(m_tls == Tls::on ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    return url;
}

QSslCertificate ScriptedServer::certificate() {
    return QSslCertificate(QByteArray(certificatePem), QSsl::Pem);
}

void ScriptedServer::enqueue(Response response) {
    m_queue.push_back(std::move(response));
}

void ScriptedServer::setFallback(Response response) {
    m_fallback = std::move(response);
}

void ScriptedServer::accept(qintptr descriptor) {
    ++m_connections;
    QTcpSocket* socket = nullptr;
    if (m_tls == Tls::on) {
        auto* tlsSocket = new QSslSocket(this);
        if (!tlsSocket->setSocketDescriptor(descriptor)) {
            delete tlsSocket;
            return;
        }
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate());
        configuration.setPrivateKey(QSslKey(QByteArray(privateKeyPem), QSsl::Ec));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        tlsSocket->setSslConfiguration(configuration);
        tlsSocket->startServerEncryption();
        socket = tlsSocket;
    } else {
        socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
    }

    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    connect(socket, &QTcpSocket::readyRead, socket, [this, connection] { process(*connection); });
    connect(socket, &QTcpSocket::bytesWritten, socket, [this, connection] { pump(*connection); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void ScriptedServer::process(Connection& connection) {
    connection.buffer += connection.socket->readAll();
    while (!connection.done) {
        const qsizetype end = connection.buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = connection.buffer.left(end).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        qint64 length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }
        length = request.header("Content-Length").toLongLong();
        const qsizetype total = end + 4 + length;
        if (connection.buffer.size() < total)
            return;
        request.body = connection.buffer.mid(end + 4, length);
        connection.buffer.remove(0, total);

        m_requests.append(std::move(request));
        Response response = m_fallback;
        if (!m_queue.empty()) {
            response = std::move(m_queue.front());
            m_queue.pop_front();
        }
        respond(connection, response);
        emit requestReceived(static_cast<int>(m_requests.size() - 1));
    }
}

void ScriptedServer::respond(Connection& connection, const Response& response) {
    QTcpSocket* socket = connection.socket;
    switch (response.kind) {
    case Response::Kind::answer: {
        QByteArray out = head(response.status, response.headers);
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
        out += response.body;
        socket->write(out);
        return;
    }
    case Response::Kind::hang:
        connection.done = true;
        return;
    case Response::Kind::cut:
        connection.done = true;
        socket->abort();
        return;
    case Response::Kind::truncated: {
        QByteArray out = head(response.status, response.headers);
        out += "Content-Length: " + QByteArray::number(response.body.size() + 64) + "\r\n\r\n";
        out += response.body;
        connection.done = true;
        socket->write(out);
        socket->disconnectFromHost();
        return;
    }
    case Response::Kind::oversized: {
        QList<Header> headers = response.headers;
        if (response.declareLength)
            headers.append(Header("Content-Length", QByteArray::number(response.size)));
        else
            headers.append(Header("Connection", "close"));
        socket->write(head(response.status, headers) + "\r\n");
        connection.done = true;
        connection.streamLeft = response.size;
        connection.closeAfterStream = !response.declareLength;
        pump(connection);
        return;
    }
    case Response::Kind::trickle: {
        QByteArray out = head(response.status, response.headers);
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
        socket->write(out);
        connection.done = true;
        // The timer belongs to the socket, so it stops when the client goes away.
        auto* timer = new QTimer(socket);
        auto left = std::make_shared<QByteArray>(response.body);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, left] {
            if (left->isEmpty()) {
                timer->stop();
                return;
            }
            socket->write(left->left(1));
            left->remove(0, 1);
        });
        timer->start(response.interval);
        return;
    }
    }
}

void ScriptedServer::pump(Connection& connection) {
    QTcpSocket* socket = connection.socket;
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    while (connection.streamLeft > 0 && socket->bytesToWrite() < 4 * streamChunk) {
        const qint64 n = std::min(connection.streamLeft, streamChunk);
        socket->write(QByteArray(n, ' '));
        connection.streamLeft -= n;
        if (connection.streamLeft == 0 && connection.closeAfterStream)
            socket->disconnectFromHost();
    }
}

} // namespace velotta::test
