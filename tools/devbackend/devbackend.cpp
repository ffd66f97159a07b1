/*
 * Ties the stores, the API handlers and the HTTP server into one process-local backend. The caller
 * uses open(), then printIntro() and run(), while stop() may come from another thread. open()
 * prepares the state folder, loads rides and sessions, adds the riders, installs the routes and
 * binds the port, in that order. Backend calls go through the Gateway, whereas the page and the
 * /_dev endpoints go through allowLocal(); both kinds of handler work on the same State.
 */
#include "devbackend.h"

#include "console.h"
#include "reply.h"
#include "tokens.h"

#include <QDir>

#include <velotta/config.h>

namespace velotta::devbackend {

namespace {
// DevApi::approvePairing falls back to the same address through its own constant; change both
// together.
const QString demoRider = QStringLiteral("rider@velotta.test");
}

// Members are built in the order the class declares them. The parameter is moved into m_options
// first, so later members must read m_options and not the emptied parameter. m_state ties together
// the stores built before it, and the handlers after it keep a reference to it. Its stateDir and
// origin stay empty until open() sets them.
DevBackend::DevBackend(Options options, Console& console)
    : m_options(std::move(options))
    , m_console(console)
    , m_mailbox(m_clock)
    , m_sessions(m_clock, m_options.tokenLifetime)
    , m_pairings(m_clock, m_options.pairingLifetime)
    , m_rides(m_clock)
    , m_log(m_clock, m_options.anonKey)
    , m_state{m_options,  m_console, m_clock,  m_riders, m_mailbox, m_sessions,
              m_pairings, m_rides,   m_faults, m_log,    {},        {}}
    , m_gateway(m_state)
    , m_auth(m_state)
    , m_functions(m_state)
    , m_dev(m_state)
    , m_page(m_state) {}

// Each failure returns false with the reason written through `error`, which must not be null.
bool DevBackend::open(QString* error) {
    if (m_options.stateDir.isEmpty()) {
        // QTemporaryDir replaces the XXXXXX with random characters and deletes the folder when it
        // is destroyed. It is therefore held as a member, as a local object would take the folder
        // away when open() returns.
        m_temporaryState =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velotta-devbackend-XXXXXX"));
        if (!m_temporaryState->isValid()) {
            *error = QStringLiteral("cannot create a temporary state folder");
            return false;
        }
        m_state.stateDir = m_temporaryState->path();
    } else {
        // Made absolute so a later change of working directory does not move the state. mkpath()
        // below also creates missing parents and succeeds when the folder already exists.
        m_state.stateDir = QDir(m_options.stateDir).absolutePath();
        if (!QDir().mkpath(m_state.stateDir)) {
            *error = QStringLiteral("cannot create the state folder %1").arg(m_state.stateDir);
            return false;
        }
    }
    // Sessions are opened only if the rides were, so `error` holds the reason of the first store
    // that failed.
    if (!m_rides.open(m_state.stateDir, error) ||
        !m_sessions.open(QDir(m_state.stateDir).filePath(QStringLiteral("sessions.json")), error)) {
        return false;
    }

    // A configured password is used as it is. Otherwise one is generated and kept, with a separate
    // flag, until printIntro() has shown it.
    QString password = m_options.reviewPassword;
    if (password.isEmpty()) {
        password = m_generatedPassword = Tokens::password();
        m_passwordGenerated = true;
    }
    // Added without a password, so this rider signs in with an e-mail code.
    m_riders.add(demoRider, QStringLiteral("demo"), true, std::nullopt);
    m_riders.add(QString::fromUtf8(velotta::config::reviewEmail), QStringLiteral("review"), true, password);
    for (const QString& email : m_options.riders) {
        // Keeps the first entry for an address: naming the demo rider in the options leaves its
        // kind as "demo", and an address given twice is added once.
        if (!m_riders.find(email)) {
            m_riders.add(email, QStringLiteral("added"), true, std::nullopt);
        }
    }

    // Done before binding, so the port is never open without its handlers.
    installRoutes();
    if (m_server.bindLoopback(m_options.port) < 0) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(m_options.port);
        return false;
    }
    // Set only after the bind has succeeded, and from the port the server reports. Pairing links
    // are built on it.
    m_state.origin = QStringLiteral("http://127.0.0.1:%1").arg(m_server.port());
    return true;
}

// Call it after open(), which sets the origin, the state folder and the riders printed here.
void DevBackend::printIntro() {
    m_console.line(QStringLiteral("  page:      %1/").arg(m_state.origin));
    m_console.line(QStringLiteral("  anon key:  %1").arg(m_options.anonKey));
    m_console.line(QStringLiteral("  state:     %1%2")
                       .arg(m_state.stateDir,
                            m_temporaryState ? QStringLiteral(" (temporary, removed at exit)") : QString()));
    for (const Rider& rider : m_riders.all()) {
        m_console.line(
            QStringLiteral("  rider:     %1 (%2, signs in with %3)")
                .arg(rider.email, rider.kind,
                     rider.hasPassword ? QStringLiteral("a password") : QStringLiteral("an e-mail code")));
    }
    if (m_passwordGenerated) {
        // Asked for: the review account needs a password and none was given. It lives for this run only.
        m_console.line(
            QStringLiteral("  review password (generated for this run): %1").arg(m_generatedPassword));
        // The text is gone after this, so the password can be shown only once.
        m_generatedPassword.clear();
    }
}

// A stop() that came before run() counts as a normal end: the server is not started and the result
// is true.
bool DevBackend::run() {
    if (m_stopping) {
        return true;
    }
    return m_server.serve();
}

void DevBackend::stop() {
    // Set before the rest, so a run() that begins from here on returns without serving.
    m_stopping = true;
    m_faults.shutdown();
    m_server.halt();
}

bool DevBackend::allowLocal(const httplib::Request& request, httplib::Response& response) const {
    const QString port = QString::number(m_server.port());
    const QString host = QString::fromStdString(request.get_header_value("Host")).toLower();
    const QStringList names = {QStringLiteral("127.0.0.1:") + port, QStringLiteral("localhost:") + port};
    if (!host.isEmpty() && !names.contains(host)) {
        Reply::json(response, 403,
                    QJsonObject{{QStringLiteral("error"), QStringLiteral("Unknown host name")}});
        return false;
    }
    if (request.method != "GET" && request.method != "HEAD" && request.has_header("Origin")) {
        const QString origin = QString::fromStdString(request.get_header_value("Origin")).toLower();
        if (origin != QStringLiteral("http://") + names[0] &&
            origin != QStringLiteral("http://") + names[1]) {
            Reply::json(response, 403,
                        QJsonObject{{QStringLiteral("error"),
                                     QStringLiteral("Requests from other sites are refused")}});
            return false;
        }
    }
    return true;
}

// httplib tries the patterns of a method in the order they were added and takes the first that
// matches the whole path. Specific routes therefore come first and the catch-all ones last.
void DevBackend::installRoutes() {
    using httplib::Request;
    using httplib::Response;
    HttpServer& s = m_server;

    // One limit, derived from the largest allowed upload, feeds both the refusal before routing
    // and the library's own payload check below.
    const qint64 bodyLimit = FunctionsApi::uploadBodyLimit(m_options.maxUploadBytes);
    // Runs before any route is chosen. Handled ends the request with the reply refuseOversized has
    // made; Unhandled lets routing go on.
    s.set_pre_routing_handler([bodyLimit](const Request& request, Response& response) {
        Gateway::beginRequest();
        return Gateway::refuseOversized(request, response, bodyLimit)
                   ? httplib::Server::HandlerResponse::Handled
                   : httplib::Server::HandlerResponse::Unhandled;
    });
    s.set_payload_max_length(static_cast<size_t>(bodyLimit));
    // Only SO_REUSEADDR: the library's default also sets SO_REUSEPORT, which would let a second
    // stand-in start on a port already in use and share its connections.
    s.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Called for every reply of 400 or more; only the library's own (bodiless) ones are filled in.
    s.set_error_handler(httplib::Server::HandlerWithResponse([](const Request& request, Response& response) {
        if (!response.body.empty()) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        Gateway::fillEmptyError(request, response);
        return httplib::Server::HandlerResponse::Handled;
    }));
    s.set_logger([this](const Request& request, const Response& response) {
        m_gateway.libraryReply(request, response);
    });
    // An exception that escapes a handler becomes a 500 with the same kind of body as other empty
    // errors; its text is not passed on.
    s.set_exception_handler([](const Request& request, Response& response, std::exception_ptr) {
        response.status = 500;
        Gateway::fillEmptyError(request, response);
    });

    // The backend calls, exactly as the client sends them.
    auto api = [this](Endpoint endpoint, Gateway::Handler handler) {
        // Captures the endpoint and handler by value because the route outlives this function. The
        // Gateway receives the handler as an argument, so it controls the call.
        return [this, endpoint, handler](const Request& request, Response& response) {
            m_gateway.handle(endpoint, request, response, handler);
        };
    };
    // The auth routes drop the Caller the Gateway supplies, as AuthApi's methods do not take one;
    // the two function routes further down pass it on.
    s.Post("/auth/v1/otp",
           api(Endpoint::Otp, [this](const Request& q, Response& r, const Caller&) { m_auth.otp(q, r); }));
    s.Post("/auth/v1/verify", api(Endpoint::Verify, [this](const Request& q, Response& r, const Caller&) {
               m_auth.verify(q, r);
           }));
    s.Post("/auth/v1/token", api(Endpoint::Token, [this](const Request& q, Response& r, const Caller&) {
               m_auth.token(q, r);
           }));
    s.Post("/auth/v1/logout", api(Endpoint::Logout, [this](const Request& q, Response& r, const Caller&) {
               m_auth.logout(q, r);
           }));
    s.Get("/auth/v1/user",
          api(Endpoint::User, [this](const Request& q, Response& r, const Caller&) { m_auth.user(q, r); }));
    s.Post("/functions/v1/mac-pair",
           api(Endpoint::MacPair,
               [this](const Request& q, Response& r, const Caller& c) { m_functions.macPair(q, r, c); }));
    s.Post("/functions/v1/fit-upload",
           api(Endpoint::FitUpload,
               [this](const Request& q, Response& r, const Caller& c) { m_functions.fitUpload(q, r, c); }));

    // The page and the developer endpoints.
    auto local = [this](void (WebPage::*page)(const Request&, Response&),
                        void (DevApi::*dev)(const Request&, Response&)) {
        return [this, page, dev](const Request& request, Response& response) {
            if (!allowLocal(request, response)) {
                return;
            }
            // Exactly one of the two member pointers is set, since pageRoute and devRoute below
            // each pass nullptr for the other.
            if (page) {
                (m_page.*page)(request, response);
            } else {
                (m_dev.*dev)(request, response);
            }
        };
    };
    auto pageRoute = [&](auto member) { return local(member, nullptr); };
    auto devRoute = [&](auto member) { return local(nullptr, member); };

    s.Get("/", pageRoute(&WebPage::overview));
    // The group in parentheses is what the handler reads as the code. A code with other characters
    // or more than 32 of them does not match and ends in the catch-all routes.
    s.Get("/pair/([A-Za-z0-9]{1,32})", pageRoute(&WebPage::pairing));
    s.Post("/pair/([A-Za-z0-9]{1,32})/approve", pageRoute(&WebPage::approve));
    s.Post("/riders/([^/]{1,254})/revoke", pageRoute(&WebPage::revoke));
    // Browsers ask for this on their own; without the route each visit to the page would also
    // reach the handler for unknown paths.
    s.Get("/favicon.ico", [](const Request&, Response& response) { response.status = 204; });

    s.Get("/_dev", devRoute(&DevApi::index));
    s.Get("/_dev/inbox", devRoute(&DevApi::inbox));
    s.Get("/_dev/rides", devRoute(&DevApi::rides));
    s.Get("/_dev/requests", devRoute(&DevApi::requests));
    s.Delete("/_dev/requests", devRoute(&DevApi::clearRequests));
    // Does the same as the DELETE above, for callers such as HTML forms that can send only GET and
    // POST.
    s.Post("/_dev/requests/clear", devRoute(&DevApi::clearRequests));
    s.Get("/_dev/riders", devRoute(&DevApi::riders));
    s.Post("/_dev/riders", devRoute(&DevApi::addRider));
    s.Post("/_dev/riders/([^/]{1,254})/revoke", devRoute(&DevApi::revoke));
    s.Get("/_dev/pairings", devRoute(&DevApi::pairings));
    s.Post("/_dev/pairings/([A-Za-z0-9]{1,32})/approve", devRoute(&DevApi::approve));
    s.Get("/_dev/faults", devRoute(&DevApi::faults));
    s.Post("/_dev/faults", devRoute(&DevApi::setFaults));
    s.Delete("/_dev/faults", devRoute(&DevApi::clearFaults));
    s.Post("/_dev/faults/clear", devRoute(&DevApi::clearFaults));
    s.Get("/_dev/clock", devRoute(&DevApi::clock));
    s.Post("/_dev/clock", devRoute(&DevApi::advanceClock));

    // Everything else: an unknown developer endpoint, or a path the hosted service does not have.
    const std::string devRest = "/_dev(/.*)?";
    // The pattern matches /_dev and anything below /_dev/, but not /_device, which goes to the
    // Gateway as an unknown path.
    const auto devMissing = devRoute(&DevApi::notFound);
    const auto unknown = [this](const Request& request, Response& response) {
        m_gateway.unknown(request, response);
    };
    s.Get(devRest, devMissing).Post(devRest, devMissing).Put(devRest, devMissing).Delete(devRest, devMissing);
    // Has to stay last: registered earlier, .* would take every request of its method away from
    // the routes above.
    s.Get(".*", unknown).Post(".*", unknown).Put(".*", unknown).Patch(".*", unknown).Delete(".*", unknown);
    s.Options(".*", unknown);
}

} // namespace velotta::devbackend
