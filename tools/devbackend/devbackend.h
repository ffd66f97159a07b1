#pragma once

#include "authapi.h"
#include "clock.h"
#include "devapi.h"
#include "faults.h"
#include "functionsapi.h"
#include "gateway.h"
#include "httpserver.h"
#include "mailbox.h"
#include "options.h"
#include "pairings.h"
#include "requestlog.h"
#include "riders.h"
#include "ridestore.h"
#include "sessions.h"
#include "state.h"
#include "webpage.h"

#include <QTemporaryDir>

#include <atomic>
#include <memory>

namespace velotta::devbackend {

class Console;

// The whole stand-in: its stores, the routes of the backend calls, the developer endpoints and the page.
class DevBackend {
public:
    DevBackend(Options options, Console& console);

    // Prepares the state folder and binds the port; false with the reason in `error`.
    bool open(QString* error);
    int port() const { return m_server.port(); }
    QString origin() const { return m_state.origin; }
    // What a developer needs to know after the first line: page, key, riders, a generated password.
    void printIntro();
    // Serves until stop(); false when serving failed.
    bool run();
    // Safe from any thread, also before run().
    void stop();

private:
    void installRoutes();
    // The page and /_dev answer only to this server's own names (no DNS rebinding) and refuse
    // form posts from other sites.
    bool allowLocal(const httplib::Request& request, httplib::Response& response) const;

    Options m_options;
    Console& m_console;
    Clock m_clock;
    Riders m_riders;
    Mailbox m_mailbox;
    Sessions m_sessions;
    Pairings m_pairings;
    RideStore m_rides;
    Faults m_faults;
    RequestLog m_log;
    State m_state;
    Gateway m_gateway;
    AuthApi m_auth;
    FunctionsApi m_functions;
    DevApi m_dev;
    WebPage m_page;
    HttpServer m_server;
    std::unique_ptr<QTemporaryDir> m_temporaryState;
    bool m_passwordGenerated = false;
    QString m_generatedPassword;
    std::atomic<bool> m_stopping{false};
};

} // namespace velotta::devbackend
