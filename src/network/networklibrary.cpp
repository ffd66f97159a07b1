// The network library (libvelotta-sync-network.so, beside the program's private libraries): the
// program's one user of QtNetwork, loaded at the first request (HttpTransport::get).
#include "network/httptransport.h"

#include "backend/http/httpconnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>
#include <memory>
#include <qcoro/qcoronetworkreply.h>
#include <unordered_set>

namespace velotta {

namespace {

// Requests as they happen: path, status, sizes and times. Never a header or a body, so never a
// token, a code or a pairing secret; and, as for the rider, never the cause of a failure.
Q_LOGGING_CATEGORY(lcNetwork, "velotta.network", QtWarningMsg)

// The requests each thread has in flight, so that a stop can abort them.
thread_local std::unordered_set<QNetworkReply*> inFlight;

// Statuses that Qt reports as an error although a whole HTTP reply arrived.
bool isStatusError(QNetworkReply::NetworkError error) {
    const int code = error;
    return (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError) ||
           (code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError) ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           error == QNetworkReply::ProxyAuthenticationRequiredError;
}

struct ReplyDisposer {
    void operator()(QNetworkReply* reply) const {
        reply->disconnect();
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
};
using OwnedReply = std::unique_ptr<QNetworkReply, ReplyDisposer>;

QNetworkAccessManager& network() {
    // One client per thread: a QNetworkAccessManager may only be used from the thread it lives in,
    // and the engine and the app send from different threads. Deleted when its thread ends; the
    // main thread's one while the application object still exists, because tearing down its TLS
    // connections needs it.
    static QThreadStorage<QNetworkAccessManager*> perThread;
    if (!perThread.hasLocalData() || !perThread.localData()) {
        auto* manager = new QNetworkAccessManager;
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        perThread.setLocalData(manager);
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && app->thread() == QThread::currentThread())
            qAddPostRoutine([] { perThread.setLocalData(nullptr); });
    }
    return *perThread.localData();
}

// The updater's request: redirects only where allowed, the given trust store.
QNetworkRequest getRequest(const HttpTransport::Get& get) {
    QNetworkRequest request(get.url);
    if (get.trustedCertificates) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> certificates;
        for (const QByteArray& pem : *get.trustedCertificates)
            certificates += QSslCertificate::fromData(pem, QSsl::Pem);
        tls.setCaCertificates(certificates);
        request.setSslConfiguration(tls);
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(get.silence.count()));
    request.setHeader(QNetworkRequest::UserAgentHeader, get.userAgent);
    return request;
}

void followAllowedRedirects(QNetworkReply* reply, std::function<bool(const QUrl&)> allowed) {
    QObject::connect(reply, &QNetworkReply::redirected, reply,
                     [reply, allowed = std::move(allowed)](const QUrl& to) {
                         if (allowed && allowed(to)) {
                             emit reply->redirectAllowed();
                         } else {
                             reply->abort();
                         }
                     });
}

QString failureOf(QNetworkReply* reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError)
        return reply->errorString() + QStringLiteral(" (status %1)").arg(status);
    return status == 200 ? QString() : QStringLiteral("status %1").arg(status);
}

class QtTransport final : public HttpTransport {
public:
    QCoro::Task<std::optional<Reply>> post(Post post) override;
    QCoro::Task<std::optional<Reply>> upload(Post post) override;
    void cancelInFlight() override;
    QCoro::Task<Fetched> fetch(Get get) override;
    QCoro::Task<Fetched> download(Get get, QString path) override;
};

QCoro::Task<std::optional<HttpTransport::Reply>> QtTransport::post(Post post) {
    QNetworkRequest request(post.url);
    for (const Header& header : std::as_const(post.headers))
        request.setRawHeader(header.first, header.second);
    // A redirect is just a status: following one could carry the bearer token to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Neither send nor keep cookies: each call stands alone.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(static_cast<int>(post.silence.count()));

    QElapsedTimer clock;
    clock.start();
    const qsizetype sent = post.body.size();
    const qint64 cap = post.maxReplyBytes;
    OwnedReply reply(network().post(request, post.body));
    post.body.clear(); // the request keeps its own reference while it is sent
    inFlight.insert(reply.get());
    const auto forget = qScopeGuard([raw = reply.get()] { inFlight.erase(raw); });

    // The body is collected as it arrives so that an oversized reply is cut off early instead of
    // being buffered whole.
    auto received = std::make_shared<QByteArray>();
    auto oversized = std::make_shared<bool>(false);
    QNetworkReply* const raw = reply.get();
    const auto refuse = [raw, oversized] {
        *oversized = true;
        QTimer::singleShot(0, raw, [raw] { raw->abort(); });
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, oversized, refuse, cap] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (!*oversized && length.isValid() && length.toLongLong() > cap)
            refuse();
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, received, oversized, refuse, cap] {
        if (*oversized)
            return;
        received->append(raw->read(cap + 1 - received->size()));
        if (received->size() > cap)
            refuse();
    });

    // The transfer time-out above only notices silence; this ends a reply that trickles.
    auto late = std::make_shared<bool>(false);
    QTimer::singleShot(post.deadline, raw, [raw, late] {
        *late = true;
        raw->abort();
    });

    co_await raw;

    const QString path = post.url.path();
    const auto noReply = [&](const char* why) {
        qCDebug(lcNetwork).noquote() << "POST" << path << "sent" << sent << "bytes:" << why << "after"
                                     << clock.elapsed() << "ms";
        return std::nullopt;
    };
    if (!*oversized && raw->bytesAvailable() > 0)
        received->append(raw->read(cap + 1 - received->size()));
    if (*oversized || received->size() > cap)
        co_return noReply("reply over the size cap");
    if (*late)
        co_return noReply("deadline passed");

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = raw->error();
    if (error != QNetworkReply::NoError && !(status.isValid() && isStatusError(error)))
        co_return noReply(error == QNetworkReply::OperationCanceledError ? "cancelled" : "no reply");
    // A connection closed early can still be reported as the status alone: a body shorter than
    // announced is no reply (a cut-off 400 must not read as a refused refresh token).
    const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = raw->rawHeader("Content-Encoding");
    const bool identity = encoding.isEmpty() || encoding.compare("identity", Qt::CaseInsensitive) == 0;
    if (identity && length.isValid() && length.toLongLong() != received->size())
        co_return noReply("reply cut short");
    qCDebug(lcNetwork).noquote() << "POST" << path << "sent" << sent << "bytes: status"
                                 << (status.isValid() ? status.toInt() : 0) << "with" << received->size()
                                 << "bytes after" << clock.elapsed() << "ms";
    co_return Reply{status.isValid() ? status.toInt() : 0, std::move(*received)};
}

QCoro::Task<std::optional<HttpTransport::Reply>> QtTransport::upload(Post post) {
    const qsizetype sent = post.body.size();
    const QString path = post.url.path();
    QElapsedTimer clock;
    clock.start();
    auto reply = co_await HttpConnection::forThisThread().post(
        post.url, std::move(post.headers), post.body, post.silence, post.deadline, post.maxReplyBytes);
    if (!reply) {
        qCDebug(lcNetwork).noquote() << "POST" << path << "sent" << sent << "bytes: no reply after"
                                     << clock.elapsed() << "ms";
        co_return std::nullopt;
    }
    qCDebug(lcNetwork).noquote() << "POST" << path << "sent" << sent << "bytes: status" << reply->status
                                 << "with" << reply->body.size() << "bytes after" << clock.elapsed() << "ms";
    co_return Reply{reply->status, std::move(reply->body)};
}

void QtTransport::cancelInFlight() {
    // Aborting finishes a call at once, and its caller may start or end other requests meanwhile:
    // walk a copy, and skip any reply that is gone by then.
    QList<QPointer<QNetworkReply>> running;
    for (QNetworkReply* reply : inFlight)
        running.append(reply);
    const bool upload = HttpConnection::cancelForThisThread();
    if (!running.isEmpty() || upload)
        qCDebug(lcNetwork) << "cancelling" << running.size() + int(upload) << "request(s) in flight";
    for (const QPointer<QNetworkReply>& reply : running) {
        if (reply && inFlight.count(reply.data()))
            reply->abort();
    }
}

QCoro::Task<HttpTransport::Fetched> QtTransport::fetch(Get get) {
    QNetworkRequest request = getRequest(get);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    OwnedReply reply(network().get(request));
    QNetworkReply* const raw = reply.get();
    const qint64 cap = get.maxBytes;
    followAllowedRedirects(raw, std::move(get.redirectAllowed));
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, cap](qint64 received, qint64 total) {
        if (received > cap || total > cap) {
            raw->abort();
        }
    });
    co_await qCoro(raw).waitForFinished();
    if (QString failure = failureOf(raw); !failure.isEmpty())
        co_return Fetched{false, {}, failure};
    QByteArray body = raw->read(cap + 1);
    if (body.size() > cap)
        co_return Fetched{false, {}, QStringLiteral("over %1 bytes").arg(cap)};
    co_return Fetched{true, std::move(body), {}};
}

QCoro::Task<HttpTransport::Fetched> QtTransport::download(Get get, QString path) {
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        co_return Fetched{false, {}, file->errorString()};
    }
    OwnedReply reply(network().get(getRequest(get)));
    QNetworkReply* const raw = reply.get();
    const qint64 cap = get.maxBytes;
    auto failed = std::make_shared<bool>(false);
    followAllowedRedirects(raw, std::move(get.redirectAllowed));
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, file, failed, cap] {
        if (*failed) {
            return;
        }
        const QByteArray chunk = raw->readAll();
        if (file->size() + chunk.size() > cap || file->write(chunk) != chunk.size()) {
            *failed = true;
            raw->abort();
        }
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, failed, cap](qint64, qint64 total) {
        if (total > cap) {
            *failed = true;
            raw->abort();
        }
    });
    co_await qCoro(raw).waitForFinished();
    if (*failed)
        co_return Fetched{false, {}, QStringLiteral("over %1 bytes, or not written").arg(cap)};
    if (QString failure = failureOf(raw); !failure.isEmpty())
        co_return Fetched{false, {}, failure};
    const QByteArray rest = raw->readAll();
    if (file->size() + rest.size() > cap || file->write(rest) != rest.size() || !file->flush())
        co_return Fetched{false, {}, QStringLiteral("over %1 bytes, or not written").arg(cap)};
    file->close();
    if (file->error() != QFileDevice::NoError)
        co_return Fetched{false, {}, file->errorString()};
    co_return Fetched{true, {}, {}};
}

} // namespace

} // namespace velotta

extern "C" Q_DECL_EXPORT velotta::HttpTransport* velotta_http_transport() {
    static velotta::QtTransport transport;
    return &transport;
}
