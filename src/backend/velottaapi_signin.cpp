/*
 * Signs a rider in by e-mailed code or by password, and ends a session at the auth service. The
 * public calls copy the client into static coroutines, so a running task does not depend on the
 * object it was called on. A sign-in turns a 2xx reply into a session and leaves most failures to
 * signInError. Logout may take three steps in order: end the session, renew it if its access token
 * was refused, then end the renewed one.
 */
#include "backend/velottaapi.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace velotta {

namespace {

bool isSuccess(int status) {
    return status >= 200 && status <= 299;
}

} // namespace

QCoro::Task<SignInResult<Done>> VelottaAPI::sendCode(QString email) const {
    return sendCodeCall(*this, std::move(email));
}

QCoro::Task<SignInResult<RiderSession>> VelottaAPI::verify(QString email, QString code) const {
    return verifyCall(*this, std::move(email), std::move(code));
}

QCoro::Task<SignInResult<RiderSession>> VelottaAPI::signIn(QString email, QString password) const {
    return signInCall(*this, std::move(email), std::move(password));
}

QCoro::Task<SignInResult<Done>> VelottaAPI::sendCodeCall(VelottaAPI api, QString email) {
    // "create_user" false: asking for a code never creates an account.
    const QJsonObject request{{QStringLiteral("email"), email}, {QStringLiteral("create_user"), false}};
    const auto reply = co_await api.post(QStringLiteral("auth/v1/otp"), request, std::nullopt);
    if (!reply)
        co_return reply.error();
    if (isSuccess(reply.value().status))
        co_return Done{};
    // The last argument, true only here, tells signInError that a code was being requested rather
    // than checked.
    co_return signInError(reply.value().status, reply.value().body, true);
}

QCoro::Task<SignInResult<RiderSession>> VelottaAPI::verifyCall(VelottaAPI api, QString email, QString code) {
    const QJsonObject request{{QStringLiteral("type"), QStringLiteral("email")},
                              {QStringLiteral("email"), email},
                              {QStringLiteral("token"), code}};
    const auto reply = co_await api.post(QStringLiteral("auth/v1/verify"), request, std::nullopt);
    if (!reply)
        co_return reply.error();
    const auto& [status, body] = reply.value();
    // A 2xx reply without a readable session is still a failure and drops to signInError, so
    // success always comes with a session.
    if (isSuccess(status)) {
        if (auto found = session(body, api.m_now()))
            co_return std::move(*found);
    }
    co_return signInError(status, body, false);
}

QCoro::Task<SignInResult<RiderSession>> VelottaAPI::signInCall(VelottaAPI api, QString email,
                                                               QString password) {
    QJsonObject request{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    const auto reply =
        co_await api.post(QStringLiteral("auth/v1/token?grant_type=password"), request, std::nullopt);
    if (!reply)
        co_return reply.error();
    const auto& [status, body] = reply.value();
    if (isSuccess(status)) {
        if (auto found = session(body, api.m_now()))
            co_return std::move(*found);
        co_return signInError(status, body, false);
    }
    // The review account's only failure worth telling apart: whatever the body says.
    if (status == 400)
        co_return SignInError::wrongPassword();
    co_return signInError(status, body, false);
}

QCoro::Task<bool> VelottaAPI::logout(RiderSession session) const {
    // Taking the smaller value only ever tightens the limits: the defaults of 60000 and 90000 ms
    // both become 10000, while a client set to 3000 keeps 3000. They apply to each request
    // logoutCall makes, not to their sum.
    const VelottaAPI bounded =
        withTimeout(std::min(m_timeout, logoutTimeout)).withDeadline(std::min(m_deadline, logoutTimeout));
    return logoutCall(bounded, std::move(session));
}

QCoro::Task<bool> VelottaAPI::logoutCall(VelottaAPI api, RiderSession session) {
    const QString path = QStringLiteral("auth/v1/logout?scope=local");
    auto reply = co_await api.post(path, QJsonObject{}, session.accessToken);
    if (!reply)
        co_return false;
    const int status = reply.value().status;
    if (isSuccess(status))
        co_return true;
    // Only these three statuses can mean that the token or session was refused. Anything else,
    // such as 429 or 500, leaves the session's state unknown, hence false.
    if (status != 401 && status != 403 && status != 404)
        co_return false;
    const QString code =
        QJsonDocument::fromJson(reply.value().body).object().value(QLatin1String("error_code")).toString();
    if (code != QLatin1String("bad_jwt"))
        co_return true; // the session is already gone (session_not_found) or the token never was one
    // The access token ran out while the refresh token may still be alive: renew, then end that.
    const auto renewed = co_await refreshCall(api, session);
    // Two layers are tested in turn: an error means the renewal got no usable answer, so the
    // session may live on, while an empty value means the refresh token was refused.
    if (!renewed.ok())
        co_return false;
    if (!renewed.value())
        co_return true; // refused: nothing is left to end
    // The renewed session is used just for its access token and is not handed back to the caller.
    // This second attempt is final: only a 2xx counts, and another refusal does not start a
    // further renewal.
    reply = co_await api.post(path, QJsonObject{}, renewed.value()->accessToken);
    co_return reply&& isSuccess(reply.value().status);
}

} // namespace velotta
