#include "backend/velottaapi.h"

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

} // namespace velotta
