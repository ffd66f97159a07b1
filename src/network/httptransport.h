#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace velotta {

// Everything the program asks of the network: the backend client's requests and uploads, the
// updater's feed and downloads. The work is done by the network library
// (libvelotta-sync-network.so, beside the program's private libraries), loaded at the first
// request: QtNetwork, TLS, Kerberos and the proxy library it brings are about 2 MiB resident that a
// tray app with nothing to send does not need.
//
// Every call may be made from any thread with an event loop; the connections belong to the calling
// thread. No call ever logs a header or a body, so never a token, a code or a pairing secret.
class HttpTransport {
public:
    using Header = std::pair<QByteArray, QByteArray>;

    struct Reply {
        int status = 0;
        QByteArray body;
    };

    // A POST of the backend client. Redirects come back as statuses (following one could carry a
    // bearer token to another host) and cookies are neither sent nor kept.
    struct Post {
        QUrl url;
        QList<Header> headers;
        QByteArray body;
        // Silence on the connection for this long ends the request...
        std::chrono::milliseconds silence{60000};
        // ...and so does the whole exchange taking longer than this, so a trickling reply cannot
        // hold a pass.
        std::chrono::milliseconds deadline{90000};
        // A larger reply body is no reply.
        qint64 maxReplyBytes = 1024 * 1024;
    };

    // A GET of the updater: only a 200 counts, a redirect is followed only where redirectAllowed
    // says so, and a body over maxBytes ends the transfer.
    struct Get {
        QUrl url;
        QByteArray userAgent;
        std::chrono::milliseconds silence{30000};
        qint64 maxBytes = 1024 * 1024;
        std::function<bool(const QUrl&)> redirectAllowed;
        // PEM certificates trusted instead of the system's; absent = the system's. Only tests set it.
        std::optional<QList<QByteArray>> trustedCertificates;
    };

    // What a GET came to: a body (or a file) only when ok; otherwise why, for the log.
    struct Fetched {
        bool ok = false;
        QByteArray body;
        QString failure;
    };

    virtual ~HttpTransport() = default;

    // The reply whatever its status, or nothing when no whole reply within the cap arrived in time
    // (or the request was cancelled). Sign-in, renewal and pairing go this way.
    virtual QCoro::Task<std::optional<Reply>> post(Post post) = 0;
    // The same over the upload connection kept alive from ride to ride.
    virtual QCoro::Task<std::optional<Reply>> upload(Post post) = 0;
    // Aborts the requests the calling thread has in flight.
    virtual void cancelInFlight() = 0;

    // The body of a GET, read whole into memory.
    virtual QCoro::Task<Fetched> fetch(Get get) = 0;
    // A GET written into a new file at path (which must not exist yet); body stays empty.
    virtual QCoro::Task<Fetched> download(Get get, QString path) = 0;

    // The program's transport, loading the library at the first call. When it cannot be loaded
    // (a damaged install), one whose every request ends as no reply, and a warning says why.
    static HttpTransport& get();
    // The same once loaded; nothing before the first request (a stop then has nothing to cancel,
    // and need not load the library to find that out).
    static HttpTransport* ifLoaded();

    // The library's entry point, and its type.
    static constexpr char entryPoint[] = "velotta_http_transport";
    using EntryPoint = HttpTransport* (*)();
};

} // namespace velotta
