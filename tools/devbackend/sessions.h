#pragma once

#include "clock.h"
#include "riders.h"

#include <QByteArray>
#include <QString>

#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace velotta::devbackend {

// What a sign-in, a renewal or an approved pairing hands to the client.
// The session an access token belongs to, as the auth service's own endpoints see it.
struct SessionOwner {
    QString sessionId;
    QString userId;
    QString email;
    Millis createdAt = 0;
};

struct IssuedSession {
    QString accessToken;
    QString refreshToken;
    Millis expiresAt = 0;
    int expiresIn = 0;
    QString userId;
    QString email;
};

// Riders' sessions with opaque tokens. A refresh token can be exchanged once; repeating the previous one
// within the reuse grace answers with the current session, later it counts as reuse and ends the session.
// Only digests of tokens are kept; the state file never holds a token.
class Sessions {
public:
    enum class RefreshFailure { NotFound, AlreadyUsed };
    // What a valid access token finds: its session, or why it cannot be used.
    enum class AccessFailure { Invalid, Expired, SessionEnded };
    // Which sessions a logout ends: the token's own, every session of its rider, or all but its own.
    enum class LogoutScope { Local, Global, Others };

    static constexpr Millis reuseGrace = 10 * 1000;

    Sessions(const Clock& clock, int tokenLifetimeSeconds);

    // Reads the sessions kept in `file` (missing file: none) and keeps it up to date from then on.
    bool open(const QString& file, QString* error);

    IssuedSession start(const Rider& rider);
    std::variant<IssuedSession, RefreshFailure> refresh(const QString& refreshToken);
    // The rider's address for a known, unexpired access token of a live session.
    std::optional<QString> riderOf(const QString& accessToken) const;
    // The session of an access token for the auth service's endpoints, which refuse a token whose
    // session has ended, though the token itself has not expired.
    std::variant<SessionOwner, AccessFailure> ownerOf(const QString& accessToken) const;
    // Ends the sessions the scope names, seen from the session of `owner`: their refresh tokens stop
    // working at once. Their access tokens keep passing the gateway until they expire, as a signed
    // token would. Returns how many ended.
    int logout(const SessionOwner& owner, LogoutScope scope);
    // Ends every session of the rider; their tokens become unknown. Returns how many ended.
    int revoke(const QString& email);
    int activeCount(const QString& email) const;

private:
    struct RefreshEntry {
        QByteArray digest;
        Millis issuedAt = 0;
        Millis usedAt = 0; // 0 while it is the session's current token
        QString token;     // memory only: lets the reuse grace answer with the current token
    };
    struct AccessEntry {
        QByteArray digest;
        Millis expiresAt = 0;
    };
    struct Session {
        QString id;
        QString userId;
        QString email;
        Millis createdAt = 0;
        bool reused = false; // a spent refresh token was replayed: the whole session is dead
        bool loggedOut = false;
        std::vector<RefreshEntry> refresh;
        std::vector<AccessEntry> access;
    };

    IssuedSession issueLocked(Session& session, const QString& refreshToken);
    void saveLocked();

    const Clock& m_clock;
    const int m_tokenLifetime;
    mutable std::mutex m_mutex;
    std::vector<Session> m_sessions;
    QString m_file;
};

} // namespace velotta::devbackend
