/*
 * Sends JSON POST requests to the backend and turns its answers into sessions, refusals or sign-in
 * errors. The settings are checked once, when the shared client is first asked for; after that
 * JSON and raw bodies go through one sending coroutine, which adds the headers and waits on the
 * transport. Renewal uses the same path and then judges the reply by status and body. The client
 * is a plain value: each variant is a changed copy, and a request works on its own copy. The
 * functions that read replies do no I/O and depend only on their arguments.
 */
#include "backend/velottaapi.h"

#include "network/httptransport.h"

#include <velotta/config.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QStringList>
#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>

namespace velotta {

namespace {

// Requests as they happen: path, status, sizes and times. Never a header or a body, so never a
// token, a code or a pairing secret; and, as for the rider, never the cause of a failure.
Q_LOGGING_CATEGORY(lcNetwork, "velotta.network", QtWarningMsg)

// A text the run-time environment may override; an empty variable counts as unset.
QString setting(const char* variable, const char* built) {
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QString::fromUtf8(built) : value;
}

// 127.0.0.0/8, ::1 (also written as an IPv4-mapped 127.x address) or the name localhost; a URL's
// host holds an IPv6 address without its brackets.
bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    if (::inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.constData(), &v6) != 1)
        return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6))
        return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

} // namespace

// Takes the settings unchecked; live() runs configurationProblem() on them first. An empty address
// is allowed and makes send() answer with a network error.
VelottaAPI::VelottaAPI(QUrl baseURL, QString anonKey)
    : m_baseURL(std::move(baseURL))
    , m_anonKey(std::move(anonKey)) {}

VelottaAPI VelottaAPI::withTimeout(std::chrono::milliseconds timeout) const {
    VelottaAPI copy = *this;
    copy.m_timeout = timeout;
    return copy;
}

// Changes the base allowance only; uploadDeadline() still adds the time for the body on top.
VelottaAPI VelottaAPI::withDeadline(std::chrono::milliseconds deadline) const {
    VelottaAPI copy = *this;
    copy.m_deadline = deadline;
    return copy;
}

// The base deadline plus the time the body needs at the slowest accepted rate. A body of ten times
// slowestUploadBytesPerSecond adds 10,000 ms. Multiplying before dividing keeps the milliseconds,
// and a negative size adds nothing.
std::chrono::milliseconds VelottaAPI::uploadDeadline(qint64 bodyBytes) const {
    return m_deadline +
           std::chrono::milliseconds(std::max<qint64>(bodyBytes, 0) * 1000 / slowestUploadBytesPerSecond);
}

// Refuses control bytes, including CR, LF and tab; an empty value passes. The cast matters where
// char is signed: a UTF-8 byte such as 0xc3 would be negative there, compare below 0x20 and be
// refused.
bool VelottaAPI::isHeaderValue(const QByteArray& value) {
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

// Joins the values in as they are, so the caller must have put both through isHeaderValue() first,
// as send() does.
QList<HttpTransport::Header> VelottaAPI::headers(const QByteArray& key, const QByteArray& authorization) {
    return {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")},
            {QByteArrayLiteral("apikey"), key},
            {QByteArrayLiteral("Authorization"), authorization}};
}

// Goes through the transport rather than anything this client holds, so it is not limited to
// requests made by this copy. Without a loaded transport it does nothing.
void VelottaAPI::cancelInFlight() const {
    if (HttpTransport* transport = HttpTransport::ifLoaded())
        transport->cancelInFlight();
}

// The clock is what renewals count token lifetimes from; replacing it gives a renewal a chosen
// "now".
VelottaAPI VelottaAPI::withClock(Clock now) const {
    VelottaAPI copy = *this;
    copy.m_now = std::move(now);
    return copy;
}

// Returns the first problem found as a sentence to show, or an empty string when the settings can
// be used.
QString VelottaAPI::configurationProblem(const QString& baseURL, const QString& anonKey) {
    const QUrl url(baseURL, QUrl::StrictMode);
    // A valid address is shown without its user name and password, so the message does not repeat
    // them.
    const QString shown = url.isValid() ? url.toDisplayString(QUrl::RemoveUserInfo) : baseURL;
    const auto problem = [&](const char* what) {
        return QStringLiteral("The backend address \"%1\" %2.").arg(shown, QLatin1String(what));
    };
    // "localhost:8000" fails here: it parses as the scheme "localhost" with no host.
    if (baseURL.trimmed().isEmpty() || !url.isValid() || url.isRelative() || url.host().isEmpty())
        return problem("is not a URL with a host");
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        return problem("must use https");
    // Request paths are resolved against a bare origin, and live() clears the path, so a prefix
    // such as "/api" would be lost silently if it were accepted. A lone "/" means the same as no
    // path.
    if (!url.userInfo().isEmpty() || !(url.path().isEmpty() || url.path() == QLatin1String("/")) ||
        url.hasQuery() || url.hasFragment())
        return problem("must be an origin only: scheme, host and optional port");
    // The key and the rider's token travel in header fields, which plain http would expose on a
    // network.
    if (url.scheme() == QLatin1String("http") && !isLoopbackHost(url.host()))
        return problem("must use https; plain http is allowed only for loopback hosts "
                       "(127.0.0.0/8, ::1, localhost)");
    if (anonKey.isEmpty())
        return QStringLiteral("The backend's publishable key is empty.");
    if (!isHeaderValue(anonKey.toUtf8()))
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

// The settings are read on the first call and kept until the program ends, so later changes to the
// environment have no effect.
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

QCoro::Task<SignInResult<VelottaAPI::Reply>> VelottaAPI::post(QString path, QJsonObject json,
                                                              std::optional<QString> bearer) const {
    return send(*this, std::move(path), QJsonDocument(json).toJson(QJsonDocument::Compact), std::move(bearer),
                m_deadline);
}

QCoro::Task<SignInResult<VelottaAPI::Reply>> VelottaAPI::postRaw(QString path, QByteArray body,
                                                                 std::optional<QString> bearer) const {
    // Worked out before the call, because arguments have no fixed order of evaluation and the body
    // might already have been moved from when its size was read.
    const std::chrono::milliseconds deadline = uploadDeadline(body.size());
    return send(*this, std::move(path), std::move(body), std::move(bearer), deadline);
}

// Takes everything by value so that the coroutine owns it while suspended; the caller's client and
// strings may be gone before the reply arrives. A reply with any HTTP status counts as a result,
// and the callers judge it.
QCoro::Task<SignInResult<VelottaAPI::Reply>> VelottaAPI::send(VelottaAPI api, QString path, QByteArray body,
                                                              std::optional<QString> bearer,
                                                              std::chrono::milliseconds deadline) {
    if (api.m_baseURL.isEmpty())
        co_return SignInError::network(); // the client of refused settings: no address to send to
    const QUrl url = api.m_baseURL.resolved(QUrl(path, QUrl::StrictMode));
    if (!url.isValid())
        qFatal("VelottaAPI: the request path does not form a URL");

    const QByteArray key = api.m_anonKey.toUtf8();
    // The key stands in only when no bearer was given at all; a bearer that is present but empty
    // is used as it is.
    const QByteArray authorization = "Bearer " + (bearer ? bearer->toUtf8() : key);
    // A token with a line break would smuggle extra header fields; it never reaches the wire.
    if (!isHeaderValue(key) || !isHeaderValue(authorization))
        co_return SignInError::network();

    HttpTransport::Post post{
        url, headers(key, authorization), std::move(body), api.m_timeout, deadline, maxReplyBytes};
    auto reply = co_await HttpTransport::get().post(std::move(post));
    if (!reply)
        co_return SignInError::network();
    co_return Reply{reply->status, std::move(reply->body)};
}

// Gathers the texts of the known error fields and looks for words in them, in lower case. The
// order decides: a rate limit wins over everything else, and words win over the status. For a
// sign-in, 403 with "Token has expired" is a wrong code by its text, and 403 with no text is one
// by its status.
SignInError VelottaAPI::signInError(int status, const QByteArray& body, bool sending) {
    QStringList kept;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        const QJsonObject object = document.object();
        // Fields that are not strings are skipped, and a body that is not a JSON object leaves the
        // text empty, so the status alone decides.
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

// Gives nothing unless both tokens are present as strings; the expiry and the e-mail are optional.
std::optional<RiderSession> VelottaAPI::session(const QByteArray& from, Instant now) {
    const QJsonDocument document = QJsonDocument::fromJson(from);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue access = object.value(QLatin1String("access_token"));
    const QJsonValue refresh = object.value(QLatin1String("refresh_token"));
    if (!access.isString() || !refresh.isString())
        return std::nullopt;

    // One hour is assumed until the reply says otherwise; expires_at then takes precedence over
    // expires_in.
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
    // With expires_in 3600 the token is also judged until one hour after now by the local clock,
    // whatever expires_at says. Zero, negative or overlong values leave both fields as they were.
    if (expiresIn.isDouble() && expiresIn.toDouble() > 0 && expiresIn.toDouble() <= longestLifetime) {
        result.lifetime = expiresIn.toDouble();
        result.localExpiresAt = now + *result.lifetime;
    }

    // A missing "user" reads as an empty object, so the lookup falls through to the top-level
    // address.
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
    // No bearer is passed, so the request is authorised with the key and does not depend on the
    // old access token.
    const auto reply =
        co_await api.post(QStringLiteral("auth/v1/token?grant_type=refresh_token"), request, std::nullopt);
    if (!reply)
        co_return reply.error();
    // The clock is read after the reply has arrived, so time spent waiting does not shorten the
    // lifetime.
    co_return renewalReply(reply.value().status, reply.value().body, current, api.m_now());
}

// True only when both the status and the named reason say so: a 401 with an HTML page is no
// refusal, nor is a 500 that names session_expired.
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

// Has three outcomes: a session when renewed, an empty optional when the server refused the token,
// and a network error for anything unclear, which leaves the question open.
SignInResult<std::optional<RiderSession>> VelottaAPI::renewalReply(int status, const QByteArray& body,
                                                                   const RiderSession& current, Instant now) {
    if (status >= 200 && status <= 299) {
        // A 2xx reply without both tokens, such as a portal's login page, counts as a network
        // error and not as a refusal.
        auto renewed = session(body, now);
        if (!renewed)
            return SignInError::network();
        // A renewal reply may leave out the address; the one already known is carried over.
        if (!renewed->email)
            renewed->email = current.email;
        return std::optional<RiderSession>(std::move(*renewed));
    }
    if (refusesRefresh(status, body))
        return std::optional<RiderSession>();
    return SignInError::network();
}

} // namespace velotta
