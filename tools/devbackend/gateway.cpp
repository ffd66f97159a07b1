/*
 * Puts the common path around the backend calls: log the request, apply injected faults, check the
 * API key and token, then run the endpoint's handler and log the result. Requests that match no
 * endpoint, or that the HTTP library answers itself, are given replies in the style of the service
 * they were aimed at. Two thread-local flags link the steps of one request, so beginRequest must
 * come first and libraryReply last, on the same thread.
 */
#include "gateway.h"

#include "faults.h"
#include "httpserver.h"
#include "options.h"
#include "reply.h"
#include "requestlog.h"
#include "sessions.h"

#include <httplib.h>

#include <algorithm>
#include <string>

namespace velotta::devbackend {

namespace {

// Set once a handler has logged the request being served on this thread, so the library's own
// replies (which reach no handler) can be told apart.
thread_local bool t_logged = false;
// Set when the reply being sent must be the connection's last.
thread_local bool t_closeAfterReply = false;

// Bodies up to this much over the limit are read and discarded, so the client gets its 413 after sending
// as usual; beyond it the connection is closed after the reply.
constexpr qint64 drainAllowance = 64LL * 1024 * 1024;

// httplib stores these connection details among the request headers; leaving them out keeps the
// log to what the client sent.
bool isAddedByLibrary(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// The scheme with its blank takes seven characters, so "Bearer abc" gives "abc" in any letter
// case. Another scheme or a missing token gives empty text, which handle() answers as an invalid
// JWT.
QString bearerOf(const std::string& authorization) {
    const QString value = QString::fromStdString(authorization).trimmed();
    if (value.size() > 7 && value.left(7).compare(QLatin1String("bearer "), Qt::CaseInsensitive) == 0) {
        return value.mid(7).trimmed();
    }
    return {};
}

QString statusText(int status) {
    switch (status) {
    case 400:
        return QStringLiteral("Bad Request");
    case 404:
        return QStringLiteral("Not Found");
    case 405:
        return QStringLiteral("Method Not Allowed");
    case 413:
        return QStringLiteral("Payload Too Large");
    case 414:
        return QStringLiteral("URI Too Long");
    case 416:
        return QStringLiteral("Range Not Satisfiable");
    case 500:
        return QStringLiteral("Internal Server Error");
    case 502:
        return QStringLiteral("Bad Gateway");
    case 503:
        return QStringLiteral("Service Unavailable");
    case 504:
        return QStringLiteral("Gateway Timeout");
    // Injected failures may use any status from 500 to 599, so 507, for example, becomes "HTTP
    // 507".
    default:
        return QStringLiteral("HTTP %1").arg(status);
    }
}

} // namespace

Gateway::Gateway(State& state)
    : m_state(state) {}

// Server threads can serve many requests, and thread-local flags outlive each one, so leftovers
// must be reset before anything sets them.
void Gateway::beginRequest() {
    t_logged = false;
    t_closeAfterReply = false;
}

// Judges by the declared length alone, before the body is needed. True means the 413 reply is
// complete and the connection is to close; false leaves the request to the normal path.
bool Gateway::refuseOversized(const httplib::Request& request, httplib::Response& response, qint64 limit) {
    const std::string declared = request.get_header_value("Content-Length");
    if (declared.empty() ||
        !std::all_of(declared.begin(), declared.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false; // absent, or not a number: the library deals with it
    }
    // The digit count is tested first because std::stoll throws on a number too large for it,
    // while 15 digits always fit. With a limit of 1000000, a declared length up to 68108864 is
    // still drained.
    const bool huge = declared.size() > 15 || std::stoll(declared) > limit + drainAllowance;
    if (!huge) {
        return false;
    }
    // Must be set before the next call, which builds the body from the status.
    response.status = 413;
    fillEmptyError(request, response);
    response.set_header("Connection", "close");
    // Picked up by libraryReply, which then cuts the connection.
    t_closeAfterReply = true;
    return true;
}

// Anything outside the listed pages and tools counts as a backend call, including paths that no
// route knows.
bool Gateway::isBackendPath(const std::string& path) {
    return path != "/" && path.rfind("/_dev", 0) != 0 && path.rfind("/pair/", 0) != 0 &&
           path.rfind("/riders/", 0) != 0 && path != "/favicon.ico";
}

// Opens a log entry and marks this thread's request as logged, so libraryReply does not add a
// second one. The returned number must be passed to finish() to close the entry.
qint64 Gateway::logBegin(const httplib::Request& request) {
    t_logged = true;
    QList<QPair<QString, QString>> headers;
    for (const auto& [name, value] : request.headers) {
        if (!isAddedByLibrary(name)) {
            headers.append({QString::fromStdString(name), QString::fromStdString(value)});
        }
    }
    return m_state.log.begin(QString::fromStdString(request.method), QString::fromStdString(request.target),
                             headers, static_cast<qint64>(request.body.size()));
}

// Each path through here closes the log entry it opened. A status of -1 is httplib's value for
// "not set", and the checks below use it to tell whether a reply has already been given.
void Gateway::handle(Endpoint endpoint, const httplib::Request& request, httplib::Response& response,
                     const Handler& handler) {
    const qint64 seq = logBegin(request);
    const bool auth = isAuthEndpoint(endpoint);

    // Faults come before the key checks, so a request with a wrong key also uses up a counter.
    const Faults::Decision fault = m_state.faults.decide(endpoint);
    // Comes before the action, so failures, cuts and hangs are delayed as well.
    m_state.faults.delay(fault.latencyMs);
    switch (fault.action) {
    case Faults::Action::None:
        break;
    case Faults::Action::Hang:
        m_state.log.setOutcome(seq, QStringLiteral("hanging"));
        // True means the faults were cleared: the request leaves the switch and is handled as if
        // nothing had happened.
        if (m_state.faults.hang()) {
            m_state.log.setOutcome(seq, QStringLiteral("pending"));
            break;
        }
        [[fallthrough]]; // the server is stopping: drop the connection
    case Faults::Action::Cut:
        // Logged first: once cut, the client may look at the log at once.
        m_state.log.finish(seq, 0, QStringLiteral("cut"));
        HttpServer::cut(request);
        response.status = 500;
        response.set_content("cut", "text/plain");
        return;
    case Faults::Action::RateLimit:
        if (auth) {
            Reply::authError(response, 429, QStringLiteral("over_request_rate_limit"),
                             QStringLiteral("Request rate limit reached"));
        } else {
            Reply::functionError(response, 429, QStringLiteral("Request rate limit reached"));
        }
        m_state.log.finish(seq, response.status, QStringLiteral("answered"));
        return;
    case Faults::Action::Fail:
        if (auth) {
            Reply::authError(response, fault.status, QStringLiteral("unexpected_failure"),
                             QStringLiteral("Unexpected failure (injected fault)"));
        } else {
            Reply::functionError(
                response, fault.status,
                QStringLiteral("Temporary failure (injected fault): %1").arg(statusText(fault.status)));
        }
        m_state.log.finish(seq, response.status, QStringLiteral("answered"));
        return;
    }

    // The header wins; the parameter is read only when there is no such header.
    const std::string apikey =
        request.has_header("apikey") ? request.get_header_value("apikey") : request.get_param_value("apikey");
    Caller caller;
    if (apikey.empty()) {
        Reply::gatewayError(response, 401, QStringLiteral("No API key found in request"));
    } else if (QString::fromStdString(apikey) != m_state.options.anonKey) {
        // Auth endpoints need nothing beyond the API key here, while function endpoints must also
        // send an Authorization header.
        Reply::gatewayError(response, 401, QStringLiteral("Invalid API key"));
    } else if (!auth && !request.has_header("Authorization")) {
        Reply::jwtError(response, QStringLiteral("Missing authorization header"));
    } else if (!auth) {
        const QString bearer = bearerOf(request.get_header_value("Authorization"));
        if (bearer.isEmpty()) {
            Reply::jwtError(response, QStringLiteral("Invalid JWT"));
        } else if (bearer != m_state.options.anonKey) {
            caller.rider = m_state.sessions.riderOf(bearer);
            if (!caller.rider) {
                Reply::jwtError(response, QStringLiteral("Invalid JWT"));
            }
        }
        // Only an upload that would otherwise reach its handler uses up an injected refusal, so
        // one already refused for a bad token does not count.
        if (response.status == -1 && endpoint == Endpoint::FitUpload &&
            m_state.faults.takeUnauthorizedUpload()) {
            Reply::jwtError(response, QStringLiteral("Invalid JWT"));
        }
    }
    // The handler runs only if no check has answered.
    if (response.status == -1) {
        handler(request, response, caller);
    }
    m_state.log.finish(seq, response.status, QStringLiteral("answered"));
}

void Gateway::unknown(const httplib::Request& request, httplib::Response& response) {
    const qint64 seq = logBegin(request);
    // The order matters: the wrong-method test must precede the general auth one. GET /auth/v1/otp
    // gets 405, while an unknown path under /auth/v1/ gets 404.
    if (request.path.rfind("/functions/v1/", 0) == 0) {
        Reply::json(
            response, 404,
            QJsonObject{{QStringLiteral("code"), QStringLiteral("NOT_FOUND")},
                        {QStringLiteral("message"), QStringLiteral("Requested function was not found")}});
    } else if (request.path.rfind("/auth/v1/", 0) == 0 && request.method != "POST" &&
               (request.path == "/auth/v1/otp" || request.path == "/auth/v1/verify" ||
                request.path == "/auth/v1/token")) {
        Reply::authError(
            response, 405, QStringLiteral("method_not_allowed"),
            QStringLiteral("%1 is not allowed here").arg(QString::fromStdString(request.method)));
    } else if (request.path.rfind("/auth/v1/", 0) == 0) {
        Reply::authError(response, 404, QStringLiteral("not_found"),
                         QStringLiteral("Path %1 not found").arg(QString::fromStdString(request.path)));
    } else {
        Reply::gatewayError(response, 404, QStringLiteral("no Route matched with those values"));
    }
    m_state.log.finish(seq, response.status, QStringLiteral("answered"));
}

void Gateway::libraryReply(const httplib::Request& request, const httplib::Response& response) {
    // Adds an entry only for backend calls that no handler logged. An empty method means there was
    // no usable request line to record.
    if (!t_logged && !request.method.empty() && isBackendPath(request.path)) {
        const qint64 seq = logBegin(request);
        m_state.log.finish(seq, response.status, QStringLiteral("answered"));
    }
    t_logged = false;
    // The flag is reset before cutting, so it cannot close the connection of the next request on
    // this thread.
    if (t_closeAfterReply) {
        t_closeAfterReply = false;
        HttpServer::cut(request);
    }
}

// Writes a body for an error that has only a status, in the format clients expect from the service
// the path belongs to. The status must already be set.
void Gateway::fillEmptyError(const httplib::Request& request, httplib::Response& response) {
    const int status = response.status;
    if (request.path.rfind("/auth/v1/", 0) == 0) {
        // For auth paths, the size error names the limit that applies to them.
        if (status == 413) {
            Reply::authError(response, 413, QStringLiteral("request_entity_too_large"),
                             QStringLiteral("Request body too large (max %1 bytes)").arg(authBodyLimit));
        } else {
            Reply::authError(response, status, QStringLiteral("validation_failed"), statusText(status));
        }
    } else if (request.path.rfind("/functions/v1/", 0) == 0) {
        Reply::functionError(response, status,
                             status == 413 ? QStringLiteral("Request body too large") : statusText(status));
    } else {
        Reply::gatewayError(response, status, statusText(status));
    }
}

} // namespace velotta::devbackend
