/*
 * Fills in HTTP responses in the shapes the endpoints share. The error helpers differ in their
 * field names but all go through json(), which sets the status and a compact body; pages and
 * redirects set theirs directly. session() and user() only build JSON objects, which a caller then
 * passes on to be sent.
 */
#include "reply.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <httplib.h>

namespace velotta::devbackend {

void Reply::json(httplib::Response& response, int status, const QJsonObject& body) {
    response.status = status;
    response.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json");
}

// The status appears both on the HTTP reply and as `code` in the body, and the error code both in
// the body and in a header, so a client may read either. The text goes under "msg" here, while
// gatewayError() and jwtError() use "message".
void Reply::authError(httplib::Response& response, int status, const QString& errorCode, const QString& msg) {
    json(response, status,
         QJsonObject{{QStringLiteral("code"), status},
                     {QStringLiteral("error_code"), errorCode},
                     {QStringLiteral("msg"), msg}});
    response.set_header("x-sb-error-code", errorCode.toStdString());
}

void Reply::gatewayError(httplib::Response& response, int status, const QString& message) {
    json(response, status, QJsonObject{{QStringLiteral("message"), message}});
}

// Always 401, and unlike gatewayError() it repeats the status in the body as a number.
void Reply::jwtError(httplib::Response& response, const QString& message) {
    json(response, 401, QJsonObject{{QStringLiteral("code"), 401}, {QStringLiteral("message"), message}});
}

void Reply::functionError(httplib::Response& response, int status, const QString& error) {
    json(response, status, QJsonObject{{QStringLiteral("error"), error}});
}

void Reply::html(httplib::Response& response, int status, const QString& page) {
    response.status = status;
    response.set_content(page.toStdString(), "text/html; charset=utf-8");
    // Keeps browsers from storing the page, so going back to it or reloading it shows current
    // state.
    response.set_header("Cache-Control", "no-store");
}

void Reply::seeOther(httplib::Response& response, const QString& path) {
    // 303 makes the browser fetch `path` with GET whatever the first method was, so reloading the
    // result does not send a form again.
    response.status = 303;
    response.set_header("Location", path.toStdString());
    response.set_content("See other\n", "text/plain");
}

QJsonObject Reply::user(const QString& id, const QString& email, Millis createdAt, Millis now) {
    const QString at = Clock::iso(now);
    // A creation time of 0 or less means it is not known; `now` then stands in for it in all three
    // fields that use `created`.
    const QString created = createdAt > 0 ? Clock::iso(createdAt) : at;
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("aud"), QStringLiteral("authenticated")},
                       {QStringLiteral("role"), QStringLiteral("authenticated")},
                       {QStringLiteral("email"), email},
                       {QStringLiteral("email_confirmed_at"), created},
                       {QStringLiteral("phone"), QString()},
                       {QStringLiteral("confirmed_at"), created},
                       {QStringLiteral("last_sign_in_at"), at},
                       {QStringLiteral("app_metadata"),
                        QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")},
                                    {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}}},
                       {QStringLiteral("user_metadata"), QJsonObject{}},
                       {QStringLiteral("identities"), QJsonArray{}},
                       {QStringLiteral("created_at"), created},
                       {QStringLiteral("updated_at"), at},
                       {QStringLiteral("is_anonymous"), false}};
}

QJsonObject Reply::session(const IssuedSession& session, Millis now) {
    // The session carries no creation time to pass on, so 0 is given and the user's creation and
    // confirmation times equal `now`.
    const QJsonObject user = Reply::user(session.userId, session.email, 0, now);
    // `expires_at` is in whole seconds while the session holds milliseconds; the division rounds
    // down, so 1,700,000,000,999 becomes 1,700,000,000.
    return QJsonObject{{QStringLiteral("access_token"), session.accessToken},
                       {QStringLiteral("token_type"), QStringLiteral("bearer")},
                       {QStringLiteral("expires_in"), session.expiresIn},
                       {QStringLiteral("expires_at"), session.expiresAt / 1000},
                       {QStringLiteral("refresh_token"), session.refreshToken},
                       {QStringLiteral("user"), user}};
}

} // namespace velotta::devbackend
