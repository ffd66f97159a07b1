#pragma once

#include "sessions.h"

#include <QJsonObject>
#include <QString>

namespace httplib {
struct Response;
}

namespace velotta::devbackend {

// The reply shapes of the hosted service and of the developer surfaces.
struct Reply {
    static void json(httplib::Response& response, int status, const QJsonObject& body);
    // The auth service's legacy error: {"code": status, "error_code": ..., "msg": ...} plus the
    // x-sb-error-code header.
    static void authError(httplib::Response& response, int status, const QString& errorCode,
                          const QString& msg);
    // The gateway's own refusals: {"message": ...}.
    static void gatewayError(httplib::Response& response, int status, const QString& message);
    // The gateway's bearer check before a function runs: {"code": 401, "message": ...}.
    static void jwtError(httplib::Response& response, const QString& message);
    // A server function's error: {"error": ...}.
    static void functionError(httplib::Response& response, int status, const QString& error);
    static void html(httplib::Response& response, int status, const QString& page);
    // 303 to a path of this server.
    static void seeOther(httplib::Response& response, const QString& path);

    // The auth service's user object (what GET user answers, and the "user" of a token reply).
    static QJsonObject user(const QString& id, const QString& email, Millis createdAt, Millis now);
    // The token reply of a session.
    static QJsonObject session(const IssuedSession& session, Millis now);
};

} // namespace velotta::devbackend
