#pragma once

#include "core/instant.h"
#include "core/ridersession.h"
#include "core/signinerror.h"
#include "core/syncbackend.h"
#include "core/uploadoutcome.h"
#include "network/httptransport.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velotta {

// The one client of the Velotta backend: session renewal, ride upload, e-mail sign-in and phone
// pairing. A small immutable value (origin, publishable key, time-out, clock); copies are cheap and
// every call may be made from any thread with an event loop: the HTTP client belongs to the calling
// thread. Tokens and passwords never leave a call except inside the request that needs them.
class VelottaAPI : public SyncBackend {
public:
    // Silence on the connection for this long ends a request.
    static constexpr std::chrono::milliseconds defaultTimeout{60000};
    // Every request also ends at a deadline for the whole transfer, so a server that trickles its
    // reply cannot hold a pass: the JSON calls get this much, an upload this much plus the time its
    // body takes at the slowest upload speed still worth waiting for.
    static constexpr std::chrono::milliseconds defaultDeadline{90000};
    static constexpr qint64 slowestUploadBytesPerSecond = 64 * 1024;
    // Every reply body is capped; a larger one counts as no reply.
    static constexpr qint64 maxReplyBytes = 1024 * 1024;

    // An open phone pairing, shown as a QR code until the phone approves it.
    struct Pairing {
        QString code;
        QString secret;
        QString link;
        Instant expiresAt;

        friend bool operator==(const Pairing&, const Pairing&) = default;
    };

    // The answer to one poll of a pairing.
    class PairPoll {
    public:
        enum class Kind { signedIn, waiting, expired };

        static PairPoll signedIn(RiderSession session) {
            return PairPoll(Kind::signedIn, std::move(session));
        }
        static PairPoll waiting() { return PairPoll(Kind::waiting); }
        static PairPoll expired() { return PairPoll(Kind::expired); }

        Kind kind() const { return m_kind; }
        const std::optional<RiderSession>& session() const { return m_session; } // signedIn only

        friend bool operator==(const PairPoll&, const PairPoll&) = default;

    private:
        explicit PairPoll(Kind kind, std::optional<RiderSession> session = {})
            : m_kind(kind)
            , m_session(std::move(session)) {}
        Kind m_kind;
        std::optional<RiderSession> m_session;
    };

    VelottaAPI(QUrl baseURL, QString anonKey);

    // Copies with a shorter (or longer) per-request transfer time-out, or another clock for the
    // expiries computed from "now".
    VelottaAPI withTimeout(std::chrono::milliseconds timeout) const;
    // A copy with another whole-transfer deadline for the JSON calls (and floor for uploads).
    VelottaAPI withDeadline(std::chrono::milliseconds deadline) const;
    VelottaAPI withClock(Clock now) const;

    const QUrl& baseURL() const { return m_baseURL; }
    const QString& anonKey() const { return m_anonKey; }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    std::chrono::milliseconds deadline() const { return m_deadline; }
    // The whole-transfer deadline of an upload whose request body has this many bytes.
    std::chrono::milliseconds uploadDeadline(qint64 bodyBytes) const;

    // The configured client: the build settings, overridden by VELOTTA_BASE_URL and VELOTTA_ANON_KEY
    // when those are set. Made on first use. The program checks liveConfigurationProblem() before it
    // starts; with settings that have a problem this is a client with no address, whose every call
    // ends as no connection.
    static const VelottaAPI& live();
    // configurationProblem() of the settings live() uses.
    static QString liveConfigurationProblem();
    // Why these settings cannot make a client, or an empty text when they can: the base URL must be
    // an https origin (scheme, host, optional port), or plain http on a loopback host, and the key
    // must be a non-empty header value.
    static QString configurationProblem(const QString& baseURL, const QString& anonKey);
    // The review account's address (the build setting, or VELOTTA_REVIEW_EMAIL when set).
    static QString reviewEmail();

    // The reply rules, pure functions of a reply.
    static SignInError signInError(int status, const QByteArray& body, bool sending);
    static std::optional<RiderSession> session(const QByteArray& from, Instant now = Instant::now());
    static UploadOutcome outcome(int status, const QByteArray& body);
    // True when the auth server itself refused the refresh token (or its session): only then must
    // the rider sign in again. A gateway, proxy or overloaded server answering anything else leaves
    // the session as it is.
    static bool refusesRefresh(int status, const QByteArray& body);
    // The result of a renewal reply: the renewed session (keeping the current e-mail when the reply
    // has none), nothing when refused, or network.
    static SignInResult<std::optional<RiderSession>> renewalReply(int status, const QByteArray& body,
                                                                  const RiderSession& current, Instant now);
    // The pairing start and poll replies.
    static SignInResult<Pairing> pairingReply(int status, const QByteArray& body, Instant now);
    static SignInResult<PairPoll> pollReply(int status, const QByteArray& body, Instant now);
    // An internet date-and-time (RFC 3339) with a zone; nothing for any other text.
    static std::optional<Instant> internetDate(const QString& text);
    // The upload request body {"file":"<Base64>","name":<name>}, built in one buffer.
    static QByteArray uploadBody(const QByteArray& fit, const QString& name);
    // The same into body, reusing its memory when it is large enough and not shared.
    static void writeUploadBody(QByteArray& body, const QByteArray& fit, const QString& name);

    // Session renewal: the renewed session, nothing when the refresh token was refused, or network.
    QCoro::Task<SignInResult<std::optional<RiderSession>>> refresh(RiderSession session) const override;
    // Ride upload; never fails.
    QCoro::Task<UploadOutcome> upload(QByteArray fit, QString accessToken, QString name) const override;
    void releaseScratch() const override;

    // E-mail sign-in.
    QCoro::Task<SignInResult<Done>> sendCode(QString email) const;
    QCoro::Task<SignInResult<RiderSession>> verify(QString email, QString code) const;
    QCoro::Task<SignInResult<RiderSession>> signIn(QString email, QString password) const;

    // Ends this computer's session at the auth service (scope "local": the rider's other devices stay
    // signed in), so its refresh token no longer works. Best effort and bounded by logoutTimeout:
    // true once the service said the session is over (or knew it no more), false when it could not
    // be told. An access token that ran out is renewed once to end the session all the same.
    static constexpr std::chrono::milliseconds logoutTimeout{10000};
    QCoro::Task<bool> logout(RiderSession session) const;

    // Phone pairing.
    QCoro::Task<SignInResult<Pairing>> startPairing() const;
    QCoro::Task<SignInResult<PairPoll>> poll(Pairing pairing) const;

    // Aborts every request this thread has in flight; each aborted call ends as no connection.
    void cancelInFlight() const override;

private:
    struct Reply {
        int status = 0;
        QByteArray body;
    };

    // The request primitive: POST path (with its query) relative to baseURL, the three header
    // fields, the body, the time-out and the reply cap. Any reply is returned whatever its status;
    // no reply at all is SignInError::network.
    QCoro::Task<SignInResult<Reply>> post(QString path, QJsonObject json,
                                          std::optional<QString> bearer) const;
    QCoro::Task<SignInResult<Reply>> postRaw(QString path, QByteArray body,
                                             std::optional<QString> bearer) const;

    // A header value must stay one header: no line breaks or other control characters.
    static bool isHeaderValue(const QByteArray& value);
    // The three header fields of every call.
    static QList<HttpTransport::Header> headers(const QByteArray& key, const QByteArray& authorization);

    static QCoro::Task<SignInResult<Reply>> send(VelottaAPI api, QString path, QByteArray body,
                                                 std::optional<QString> bearer,
                                                 std::chrono::milliseconds deadline);
    static QCoro::Task<SignInResult<std::optional<RiderSession>>> refreshCall(VelottaAPI api,
                                                                              RiderSession session);
    static QCoro::Task<UploadOutcome> uploadCall(VelottaAPI api, QByteArray fit, QString accessToken,
                                                 QString name);
    static QCoro::Task<SignInResult<Done>> sendCodeCall(VelottaAPI api, QString email);
    static QCoro::Task<SignInResult<RiderSession>> verifyCall(VelottaAPI api, QString email, QString code);
    static QCoro::Task<SignInResult<RiderSession>> signInCall(VelottaAPI api, QString email,
                                                              QString password);
    static QCoro::Task<bool> logoutCall(VelottaAPI api, RiderSession session);
    static QCoro::Task<SignInResult<Pairing>> startPairingCall(VelottaAPI api);
    static QCoro::Task<SignInResult<PairPoll>> pollCall(VelottaAPI api, Pairing pairing);

    QUrl m_baseURL;
    QString m_anonKey;
    std::chrono::milliseconds m_timeout = defaultTimeout;
    std::chrono::milliseconds m_deadline = defaultDeadline;
    Clock m_now = &Instant::now;
};

} // namespace velotta
