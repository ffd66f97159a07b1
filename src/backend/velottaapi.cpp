#include "backend/velottaapi.h"

#include "backend/http/httpconnection.h"

#include <velotta/config.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QStringList>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>
#include <algorithm>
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

// A text the run-time environment may override; an empty variable counts as unset.
QString setting(const char* variable, const char* built) {
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QString::fromUtf8(built) : value;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// A header value must stay one header: no line breaks or other control characters.
bool isHeaderSafe(const QByteArray& value) {
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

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

} // namespace

VelottaAPI::VelottaAPI(QUrl baseURL, QString anonKey)
    : m_baseURL(std::move(baseURL))
    , m_anonKey(std::move(anonKey)) {}

VelottaAPI VelottaAPI::withTimeout(std::chrono::milliseconds timeout) const {
    VelottaAPI copy = *this;
    copy.m_timeout = timeout;
    return copy;
}

VelottaAPI VelottaAPI::withDeadline(std::chrono::milliseconds deadline) const {
    VelottaAPI copy = *this;
    copy.m_deadline = deadline;
    return copy;
}

std::chrono::milliseconds VelottaAPI::uploadDeadline(qint64 bodyBytes) const {
    return m_deadline +
           std::chrono::milliseconds(std::max<qint64>(bodyBytes, 0) * 1000 / slowestUploadBytesPerSecond);
}

void VelottaAPI::cancelInFlight() const {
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

VelottaAPI VelottaAPI::withClock(Clock now) const {
    VelottaAPI copy = *this;
    copy.m_now = std::move(now);
    return copy;
}

QString VelottaAPI::configurationProblem(const QString& baseURL, const QString& anonKey) {
    const QUrl url(baseURL, QUrl::StrictMode);
    const QString shown = url.isValid() ? url.toDisplayString(QUrl::RemoveUserInfo) : baseURL;
    const auto problem = [&](const char* what) {
        return QStringLiteral("The backend address \"%1\" %2.").arg(shown, QLatin1String(what));
    };
    if (baseURL.trimmed().isEmpty() || !url.isValid() || url.isRelative() || url.host().isEmpty())
        return problem("is not a URL with a host");
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        return problem("must use https");
    if (!url.userInfo().isEmpty() || !(url.path().isEmpty() || url.path() == QLatin1String("/")) ||
        url.hasQuery() || url.hasFragment())
        return problem("must be an origin only: scheme, host and optional port");
    if (url.scheme() == QLatin1String("http") && !isLoopbackHost(url.host()))
        return problem("must use https; plain http is allowed only for loopback hosts "
                       "(127.0.0.0/8, ::1, localhost)");
    if (anonKey.isEmpty())
        return QStringLiteral("The backend's publishable key is empty.");
    if (!isHeaderSafe(anonKey.toUtf8()))
        return QStringLiteral("The backend's publishable key contains control characters.");
    return {};
}

namespace {

QString liveBaseURL() {
    return setting("VELOTTA_BASE_URL", config::baseUrl);
}

QString liveAnonKey() {
    return setting("VELOTTA_ANON_KEY", config::anonKey);
}

} // namespace

QString VelottaAPI::liveConfigurationProblem() {
    return configurationProblem(liveBaseURL(), liveAnonKey());
}

const VelottaAPI& VelottaAPI::live() {
    static const VelottaAPI api = [] {
        const QString baseURL = liveBaseURL();
        const QString anonKey = liveAnonKey();
        if (!configurationProblem(baseURL, anonKey).isEmpty()) {
            // The program refuses such settings before it starts; should anyone still get here, a
            // client with no address sends nothing anywhere and every call reports no connection.
            qCWarning(lcNetwork) << "backend settings refused; no request will be sent";
            return VelottaAPI(QUrl(), QString());
        }
        QUrl url(baseURL, QUrl::StrictMode);
        url.setPath(QString());
        return VelottaAPI(url, anonKey);
    }();
    return api;
}

QString VelottaAPI::reviewEmail() {
    return setting("VELOTTA_REVIEW_EMAIL", config::reviewEmail);
}

QNetworkAccessManager& VelottaAPI::network() {
    // One client per thread: a QNetworkAccessManager may only be used from the thread it lives in,
    // and the engine and the app call the backend from different threads. Deleted when its thread
    // ends; the main thread's one while the application object still exists, because tearing down
    // its TLS connections needs it.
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

QCoro::Task<SignInResult<VelottaAPI::Reply>> VelottaAPI::post(QString path, QJsonObject json,
                                                              std::optional<QString> bearer) const {
    return send(*this, std::move(path), QJsonDocument(json).toJson(QJsonDocument::Compact), std::move(bearer),
                m_deadline);
}

QCoro::Task<SignInResult<VelottaAPI::Reply>> VelottaAPI::postRaw(QString path, QByteArray body,
                                                                 std::optional<QString> bearer) const {
    const std::chrono::milliseconds deadline = uploadDeadline(body.size());
    return send(*this, std::move(path), std::move(body), std::move(bearer), deadline);
}

QCoro::Task<SignInResult<VelottaAPI::Reply>> VelottaAPI::send(VelottaAPI api, QString path, QByteArray body,
                                                              std::optional<QString> bearer,
                                                              std::chrono::milliseconds deadline) {
    if (api.m_baseURL.isEmpty())
        co_return SignInError::network(); // the client of refused settings: no address to send to
    const QUrl url = api.m_baseURL.resolved(QUrl(path, QUrl::StrictMode));
    if (!url.isValid())
        qFatal("VelottaAPI: the request path does not form a URL");

    const QByteArray key = api.m_anonKey.toUtf8();
    const QByteArray authorization = "Bearer " + (bearer ? bearer->toUtf8() : key);
    // A token with a line break would smuggle extra header fields; it never reaches the wire.
    if (!isHeaderSafe(key) || !isHeaderSafe(authorization))
        co_return SignInError::network();

    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("apikey", key);
    request.setRawHeader("Authorization", authorization);
    // A redirect is just a status: following one could carry the bearer token to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Neither send nor keep cookies: each call stands alone.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(static_cast<int>(api.m_timeout.count()));

    QElapsedTimer clock;
    clock.start();
    const qsizetype sent = body.size();
    std::unique_ptr<QNetworkReply, ReplyDisposer> reply(network().post(request, body));
    body.clear(); // the request keeps its own reference while it is sent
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
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, oversized, refuse] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (!*oversized && length.isValid() && length.toLongLong() > maxReplyBytes)
            refuse();
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, received, oversized, refuse] {
        if (*oversized)
            return;
        received->append(raw->read(maxReplyBytes + 1 - received->size()));
        if (received->size() > maxReplyBytes)
            refuse();
    });

    // The transfer time-out above only notices silence; this ends a reply that trickles.
    auto late = std::make_shared<bool>(false);
    QTimer::singleShot(deadline, raw, [raw, late] {
        *late = true;
        raw->abort();
    });

    co_await raw;

    const auto noReply = [&](const char* why) {
        qCDebug(lcNetwork).noquote() << "POST" << url.path() << "sent" << sent << "bytes:" << why << "after"
                                     << clock.elapsed() << "ms";
        return SignInError::network();
    };
    if (!*oversized && raw->bytesAvailable() > 0)
        received->append(raw->read(maxReplyBytes + 1 - received->size()));
    if (*oversized || received->size() > maxReplyBytes)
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
    qCDebug(lcNetwork).noquote() << "POST" << url.path() << "sent" << sent << "bytes: status"
                                 << (status.isValid() ? status.toInt() : 0) << "with" << received->size()
                                 << "bytes after" << clock.elapsed() << "ms";
    co_return Reply{status.isValid() ? status.toInt() : 0, std::move(*received)};
}

SignInError VelottaAPI::signInError(int status, const QByteArray& body, bool sending) {
    QStringList kept;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        const QJsonObject object = document.object();
        for (const char* key : {"msg", "error_description", "error", "error_code", "message"}) {
            const QJsonValue value = object.value(QLatin1String(key));
            if (value.isString())
                kept.append(value.toString());
        }
    }
    const QString text = kept.join(QLatin1Char(' ')).toLower();
    const auto says = [&text](const char* letters) { return text.contains(QLatin1String(letters)); };

    if (status == 429 || says("rate"))
        return SignInError::tooManyTries();
    if (sending) {
        if (says("signup") || says("not allowed") || says("not found"))
            return SignInError::noAccount();
        if (status == 0)
            return SignInError::network();
        return SignInError::other(
            QCoreApplication::translate("VelottaAPI", "Couldn't send a code. Try again."));
    }
    if (says("expired") || says("invalid") || says("otp"))
        return SignInError::wrongCode();
    if (status == 0)
        return SignInError::network();
    if (status == 403)
        return SignInError::wrongCode();
    return SignInError::other(QCoreApplication::translate("VelottaAPI", "Couldn't sign in. Try again."));
}

std::optional<RiderSession> VelottaAPI::session(const QByteArray& from, Instant now) {
    const QJsonDocument document = QJsonDocument::fromJson(from);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue access = object.value(QLatin1String("access_token"));
    const QJsonValue refresh = object.value(QLatin1String("refresh_token"));
    if (!access.isString() || !refresh.isString())
        return std::nullopt;

    RiderSession result{access.toString(), refresh.toString(), now + 3600.0, std::nullopt};
    const QJsonValue expiresAt = object.value(QLatin1String("expires_at"));
    const QJsonValue expiresIn = object.value(QLatin1String("expires_in"));
    if (expiresAt.isDouble())
        result.expiresAt = Instant::fromUnixSeconds(expiresAt.toDouble());
    else if (expiresIn.isDouble())
        result.expiresAt = now + expiresIn.toDouble();
    // The lifetime is what this computer's clocks can judge the token by: expires_at is the
    // server's clock, and the local one may be hours off.
    constexpr double longestLifetime = 366.0 * 24 * 3600; // anything longer is not a lifetime
    if (expiresIn.isDouble() && expiresIn.toDouble() > 0 && expiresIn.toDouble() <= longestLifetime) {
        result.lifetime = expiresIn.toDouble();
        result.localExpiresAt = now + *result.lifetime;
    }

    const QJsonValue userEmail = object.value(QLatin1String("user")).toObject().value(QLatin1String("email"));
    const QJsonValue topEmail = object.value(QLatin1String("email"));
    if (userEmail.isString())
        result.email = userEmail.toString();
    else if (topEmail.isString())
        result.email = topEmail.toString();
    return result;
}

QCoro::Task<SignInResult<std::optional<RiderSession>>> VelottaAPI::refresh(RiderSession session) const {
    return refreshCall(*this, std::move(session));
}

QCoro::Task<SignInResult<std::optional<RiderSession>>> VelottaAPI::refreshCall(VelottaAPI api,
                                                                               RiderSession current) {
    const QJsonObject request{{QStringLiteral("refresh_token"), current.refreshToken}};
    const auto reply =
        co_await api.post(QStringLiteral("auth/v1/token?grant_type=refresh_token"), request, std::nullopt);
    if (!reply)
        co_return reply.error();
    co_return renewalReply(reply.value().status, reply.value().body, current, api.m_now());
}

bool VelottaAPI::refusesRefresh(int status, const QByteArray& body) {
    if (status != 400 && status != 401 && status != 403)
        return false;
    // The auth server names its refusal; a gateway, a proxy or a captive portal does not. Without
    // such a name the session is kept: signing the rider out is not something to guess.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QString code = object.value(QLatin1String("error_code")).toString();
    static const QStringList refusals{
        QStringLiteral("refresh_token_not_found"),
        QStringLiteral("refresh_token_already_used"),
        QStringLiteral("session_not_found"),
        QStringLiteral("session_expired"),
        QStringLiteral("bad_jwt"),
    };
    if (refusals.contains(code))
        return true;
    // Older auth servers answer {"error":"invalid_grant","error_description":"Invalid Refresh Token: ..."}.
    return object.value(QLatin1String("error")).toString() == QLatin1String("invalid_grant");
}

SignInResult<std::optional<RiderSession>> VelottaAPI::renewalReply(int status, const QByteArray& body,
                                                                   const RiderSession& current, Instant now) {
    if (status >= 200 && status <= 299) {
        auto renewed = session(body, now);
        if (!renewed)
            return SignInError::network();
        if (!renewed->email)
            renewed->email = current.email;
        return std::optional<RiderSession>(std::move(*renewed));
    }
    if (refusesRefresh(status, body))
        return std::optional<RiderSession>();
    return SignInError::network();
}

} // namespace velotta
