/*
 * Answers the sign-in requests of a development auth service: it sends one-time codes, trades a
 * code, password or refresh token for a session, ends sessions and describes the signed-in rider.
 * Riders, mail, sessions, limits, clock and console are reached through one shared state, and the
 * handlers write their answers straight into the response. In the e-mail flow, otp() has the
 * mailbox issue a code, verify() consumes it and starts a session, token() renews that session,
 * and user() and logout() find its owner from the bearer token. Two helpers, body() and
 * authenticate(), write the error themselves when they return empty, so a handler then just
 * returns.
 */
#include "authapi.h"

#include "clock.h"
#include "console.h"
#include "faults.h"
#include "gateway.h"
#include "jsonbody.h"
#include "mailbox.h"
#include "options.h"
#include "reply.h"
#include "riders.h"
#include "sessions.h"

#include <httplib.h>

namespace velotta::devbackend {

AuthApi::AuthApi(State& state)
    : m_state(state) {}

// An empty result means the error answer is already in the response, so the caller must return
// without writing another.
std::optional<QJsonObject> AuthApi::body(const httplib::Request& request, httplib::Response& response) {
    // The size is tested before parsing, so an oversized body never reaches the JSON parser. A
    // body of exactly the limit is still accepted.
    if (static_cast<qint64>(request.body.size()) > Gateway::authBodyLimit) {
        Reply::authError(response, 413, QStringLiteral("request_entity_too_large"),
                         QStringLiteral("Request body too large (max %1 bytes)").arg(Gateway::authBodyLimit));
        return std::nullopt;
    }
    QString error;
    auto object = JsonBody::parse(request.body, &error);
    if (!object) {
        Reply::authError(response, 400, QStringLiteral("bad_json"),
                         QStringLiteral("Could not parse request body as JSON: %1").arg(error));
    }
    // After a parse failure this is the empty optional, with the 400 already written above.
    return object;
}

// A new rider is added before the two mail limits are tested, so a request answered with 429 can
// still leave the address signed up. The next attempt then finds the rider and skips the sign-up
// branch.
void AuthApi::otp(const httplib::Request& request, httplib::Response& response) {
    const auto object = body(request, response);
    if (!object) {
        return;
    }
    const QString email =
        Riders::normalise(JsonBody::text(*object, QStringLiteral("email")).value_or(QString()));
    if (email.isEmpty()) {
        Reply::authError(response, 422, QStringLiteral("validation_failed"),
                         QStringLiteral("You must provide either an email or phone number."));
        return;
    }
    // Like the real service: an unknown address is signed up unless the caller says not to.
    const QJsonValue createUser = object->value(QStringLiteral("create_user"));
    // Only a JSON false forbids the sign-up. A missing field, null, 0 or the string "false" is not
    // a bool false and so still allows it.
    const bool mayCreate = !(createUser.isBool() && !createUser.toBool());
    if (!m_state.riders.find(email)) {
        if (!mayCreate) {
            Reply::authError(response, 422, QStringLiteral("otp_disabled"),
                             QStringLiteral("Signups not allowed for otp"));
            return;
        }
        // The format is tested only for an address that is about to be added; one that is already
        // a rider goes straight on to the mail limits.
        if (!Riders::isValidEmail(email)) {
            Reply::authError(response, 400, QStringLiteral("validation_failed"),
                             QStringLiteral("Unable to validate email address: invalid format"));
            return;
        }
        m_state.riders.add(email, QStringLiteral("signed up"), false, std::nullopt);
        m_state.console.line(QStringLiteral("rider signed up by e-mail code: %1").arg(email));
    }
    // Tested before send(), so a request refused here puts no code in the mailbox.
    if (m_state.faults.emailQuotaUsedUp()) {
        Reply::authError(response, 429, QStringLiteral("over_email_send_rate_limit"),
                         QStringLiteral("email rate limit exceeded"));
        return;
    }
    const auto sent = m_state.mailbox.send(email);
    // send() gives either the mail or the number of seconds still to wait: an int of 42 becomes
    // "after 42 seconds". The error code equals that of the quota above, so only the message tells
    // the two apart.
    if (const int* wait = std::get_if<int>(&sent)) {
        Reply::authError(
            response, 429, QStringLiteral("over_email_send_rate_limit"),
            QStringLiteral("For security purposes, you can only request this after %1 seconds.").arg(*wait));
        return;
    }
    const Mail& mail = std::get<Mail>(sent);
    // The console is the mail catcher: the code is meant to be read here.
    m_state.console.line(QStringLiteral("inbox: code %1 for %2").arg(mail.code, mail.to));
    // The answer is an empty object; the code itself goes only to the console line above.
    Reply::json(response, 200, QJsonObject{});
}

// The type, the code and the address are checked in that order, and the first one that fails
// decides the error.
void AuthApi::verify(const httplib::Request& request, httplib::Response& response) {
    const auto object = body(request, response);
    if (!object) {
        return;
    }
    const QString type = JsonBody::text(*object, QStringLiteral("type")).value_or(QString());
    if (type.isEmpty()) {
        Reply::authError(response, 400, QStringLiteral("validation_failed"),
                         QStringLiteral("Verify requires a verification type"));
        return;
    }
    // The three accepted types share one path from here on; the type has no further effect.
    if (type != QLatin1String("email") && type != QLatin1String("magiclink") &&
        type != QLatin1String("signup")) {
        Reply::authError(response, 400, QStringLiteral("validation_failed"),
                         QStringLiteral("Unsupported verification type"));
        return;
    }
    // Trimming lets a code pasted with spaces around it match, and makes one of spaces alone count
    // as missing.
    const QString code = JsonBody::text(*object, QStringLiteral("token")).value_or(QString()).trimmed();
    if (code.isEmpty()) {
        Reply::authError(response, 400, QStringLiteral("validation_failed"),
                         QStringLiteral("Verify requires either a token or a token hash"));
        return;
    }
    const QString email =
        Riders::normalise(JsonBody::text(*object, QStringLiteral("email")).value_or(QString()));
    if (!Riders::isValidEmail(email)) {
        Reply::authError(response, 422, QStringLiteral("validation_failed"),
                         QStringLiteral("Invalid email format"));
        return;
    }
    const auto rider = m_state.riders.find(email);
    // The order matters: consume() runs only for a known rider. An unknown address and a refused
    // code get the same answer, so the caller cannot tell which it was.
    if (!rider || !m_state.mailbox.consume(email, code)) {
        Reply::authError(response, 403, QStringLiteral("otp_expired"),
                         QStringLiteral("Token has expired or is invalid"));
        return;
    }
    // Presenting the mailed code proves the address, so the rider is confirmed only after
    // consume() has accepted it.
    m_state.riders.confirm(email);
    const IssuedSession session = m_state.sessions.start(*rider);
    m_state.console.line(QStringLiteral("signed in with an e-mail code: %1").arg(email));
    Reply::json(response, 200, Reply::session(session, m_state.clock.now()));
}

// The grant comes from the request parameters, not the JSON body, and is checked first: an unknown
// or missing grant gets 400 even when the body is too large.
void AuthApi::token(const httplib::Request& request, httplib::Response& response) {
    const std::string grant = request.get_param_value("grant_type");
    if (grant != "password" && grant != "refresh_token") {
        Reply::authError(response, 400, QStringLiteral("validation_failed"),
                         QStringLiteral("unsupported_grant_type"));
        return;
    }
    const auto object = body(request, response);
    if (!object) {
        return;
    }
    if (grant == "password") {
        const QString email = JsonBody::text(*object, QStringLiteral("email")).value_or(QString());
        const QString password = JsonBody::text(*object, QStringLiteral("password")).value_or(QString());
        // Only Ok leaves the switch; the other two results have answered and returned.
        switch (m_state.riders.checkPassword(email, password)) {
        case Riders::PasswordCheck::Wrong:
            Reply::authError(response, 400, QStringLiteral("invalid_credentials"),
                             QStringLiteral("Invalid login credentials"));
            return;
        case Riders::PasswordCheck::NotConfirmed:
            Reply::authError(response, 400, QStringLiteral("email_not_confirmed"),
                             QStringLiteral("Email not confirmed"));
            return;
        case Riders::PasswordCheck::Ok:
            break;
        }
        // The lookup result is used without a test, so this relies on checkPassword() returning Ok
        // only for an e-mail that find() also finds.
        const IssuedSession session = m_state.sessions.start(*m_state.riders.find(email));
        m_state.console.line(QStringLiteral("signed in with a password: %1").arg(session.email));
        Reply::json(response, 200, Reply::session(session, m_state.clock.now()));
        return;
    }

    const QString refreshToken = JsonBody::text(*object, QStringLiteral("refresh_token")).value_or(QString());
    // An empty or missing token counts as not found without asking the sessions. The variant type
    // is spelled out because both branches of the conditional need a common type.
    const auto renewed =
        refreshToken.isEmpty()
            ? std::variant<IssuedSession, Sessions::RefreshFailure>(Sessions::RefreshFailure::NotFound)
            : m_state.sessions.refresh(refreshToken);
    if (const auto* failure = std::get_if<Sessions::RefreshFailure>(&renewed)) {
        if (*failure == Sessions::RefreshFailure::AlreadyUsed) {
            Reply::authError(response, 400, QStringLiteral("refresh_token_already_used"),
                             QStringLiteral("Invalid Refresh Token: Already Used"));
        } else {
            Reply::authError(response, 400, QStringLiteral("refresh_token_not_found"),
                             QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
        }
        return;
    }
    Reply::json(response, 200, Reply::session(std::get<IssuedSession>(renewed), m_state.clock.now()));
}

// Returns the owner of the bearer token, or empty once the error is written. A missing or
// malformed header gets 401, while a token that is present but refused gets 403.
std::optional<SessionOwner> AuthApi::authenticate(const httplib::Request& request,
                                                  httplib::Response& response) {
    const QString authorization = QString::fromStdString(request.get_header_value("Authorization")).trimmed();
    // The prefix "bearer " is 7 characters long, so more than 7 means that some token follows. A
    // header of "Bearer " alone is trimmed to 6 characters and refused; "BEARER abc" passes.
    const bool bearer = authorization.size() > 7 &&
                        authorization.left(7).compare(QLatin1String("bearer "), Qt::CaseInsensitive) == 0;
    if (!bearer) {
        Reply::authError(response, 401, QStringLiteral("no_authorization"),
                         QStringLiteral("This endpoint requires a valid Bearer token"));
        return std::nullopt;
    }
    const QString token = authorization.mid(7).trimmed();
    if (token == m_state.options.anonKey) {
        // The publishable key is a valid token of no user.
        Reply::authError(response, 403, QStringLiteral("bad_jwt"),
                         QStringLiteral("invalid claim: missing sub claim"));
        return std::nullopt;
    }
    const auto owner = m_state.sessions.ownerOf(token);
    if (const auto* failure = std::get_if<Sessions::AccessFailure>(&owner)) {
        // Each case only writes its answer, and the return below serves all three. Expired and
        // malformed tokens share the code bad_jwt and differ only in the message.
        switch (*failure) {
        case Sessions::AccessFailure::SessionEnded:
            Reply::authError(response, 403, QStringLiteral("session_not_found"),
                             QStringLiteral("Session from session_id claim in JWT does not exist"));
            break;
        case Sessions::AccessFailure::Expired:
            Reply::authError(
                response, 403, QStringLiteral("bad_jwt"),
                QStringLiteral("invalid JWT: unable to parse or verify signature, token has invalid "
                               "claims: token is expired"));
            break;
        case Sessions::AccessFailure::Invalid:
            Reply::authError(
                response, 403, QStringLiteral("bad_jwt"),
                QStringLiteral("invalid JWT: unable to parse or verify signature, token is malformed"));
            break;
        }
        return std::nullopt;
    }
    return std::get<SessionOwner>(owner);
}

void AuthApi::logout(const httplib::Request& request, httplib::Response& response) {
    // The scope is checked before the token, as the auth service does.
    const std::string scopeText = request.has_param("scope") ? request.get_param_value("scope") : "global";
    // Global is preset, so the last branch below only has to refuse unknown names. A missing scope
    // means global, but an empty one, as in "?scope=", is refused.
    Sessions::LogoutScope scope = Sessions::LogoutScope::Global;
    if (scopeText == "local") {
        scope = Sessions::LogoutScope::Local;
    } else if (scopeText == "others") {
        scope = Sessions::LogoutScope::Others;
    } else if (scopeText != "global") {
        Reply::authError(
            response, 400, QStringLiteral("validation_failed"),
            QStringLiteral("Unsupported logout scope \"%1\"").arg(QString::fromStdString(scopeText)));
        return;
    }
    const auto owner = authenticate(request, response);
    if (!owner) {
        return;
    }
    const int ended = m_state.sessions.logout(*owner, scope);
    m_state.console.line(QStringLiteral("signed out (%1): %2, %3 session(s) ended")
                             .arg(QString::fromStdString(scopeText), owner->email)
                             .arg(ended));
    // Success has no body; the number of ended sessions goes only to the console.
    response.status = 204;
}

void AuthApi::user(const httplib::Request& request, httplib::Response& response) {
    const auto owner = authenticate(request, response);
    if (!owner) {
        return;
    }
    // The rider is looked up again for the confirmed flag. When none is found, the reply stays as
    // built from the session's owner.
    const auto rider = m_state.riders.find(owner->email);
    QJsonObject user = Reply::user(owner->userId, owner->email, owner->createdAt, m_state.clock.now());
    if (rider && !rider->confirmed) {
        // For an unconfirmed rider the field is left out altogether, not sent as null or empty.
        user.remove(QStringLiteral("email_confirmed_at"));
    }
    Reply::json(response, 200, user);
}

} // namespace velotta::devbackend
