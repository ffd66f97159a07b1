/*
 * Issues, renews, checks and ends sign-in sessions, and mirrors them to a JSON file after changes.
 * Each session carries a chain of refresh entries, the last being the current one, and a list of
 * access entries. start() and refresh() both go through issueLocked(), which extends these lists,
 * and then saveLocked(). Lookups hash the presented token and compare digests, the form that
 * survives a restart. A session can end by reuse, by logout or by revocation, and each leaves a
 * different trace for later lookups.
 */
#include "sessions.h"

#include "tokens.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>

namespace velotta::devbackend {

namespace {
// Bounds a session's chain. A spent token that has fallen off it is no longer recognised:
// refresh() answers NotFound and does not treat it as reuse.
constexpr size_t keptRefreshTokens = 50;
}

Sessions::Sessions(const Clock& clock, int tokenLifetimeSeconds)
    : m_clock(clock)
    , m_tokenLifetime(tokenLifetimeSeconds) {}

bool Sessions::open(const QString& file, QString* error) {
    std::lock_guard lock(m_mutex);
    // Remembered before the file is known to exist, so that the first save creates it.
    m_file = file;
    QFile in(file);
    if (!in.exists()) {
        return true;
    }
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(file);
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(in.readAll());
    if (!doc.isObject()) {
        *error = QStringLiteral("%1 is not a sessions file").arg(file);
        return false;
    }
    for (const QJsonValue& value : doc.object().value(QStringLiteral("sessions")).toArray()) {
        const QJsonObject o = value.toObject();
        Session session;
        session.id = o.value(QStringLiteral("id")).toString();
        session.userId = o.value(QStringLiteral("user_id")).toString();
        session.email = o.value(QStringLiteral("email")).toString();
        session.createdAt = o.value(QStringLiteral("created_at")).toInteger();
        session.reused = o.value(QStringLiteral("reused")).toBool();
        session.loggedOut = o.value(QStringLiteral("logged_out")).toBool();
        for (const QJsonValue& r : o.value(QStringLiteral("refresh")).toArray()) {
            const QJsonObject ro = r.toObject();
            // The last field, the token itself, stays empty because the file holds just its
            // digest. refresh() has to cope with that when it repeats an answer after a restart.
            session.refresh.push_back({ro.value(QStringLiteral("digest")).toString().toLatin1(),
                                       ro.value(QStringLiteral("issued_at")).toInteger(),
                                       ro.value(QStringLiteral("used_at")).toInteger(),
                                       {}});
        }
        for (const QJsonValue& a : o.value(QStringLiteral("access")).toArray()) {
            const QJsonObject ao = a.toObject();
            session.access.push_back({ao.value(QStringLiteral("digest")).toString().toLatin1(),
                                      ao.value(QStringLiteral("expires_at")).toInteger()});
        }
        // An entry without an id or an address could not be matched to a rider or ended by logout,
        // so it is skipped.
        if (!session.id.isEmpty() && !session.email.isEmpty()) {
            m_sessions.push_back(std::move(session));
        }
    }
    return true;
}

IssuedSession Sessions::start(const Rider& rider) {
    std::lock_guard lock(m_mutex);
    Session session;
    session.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    session.userId = rider.id;
    session.email = rider.email;
    session.createdAt = m_clock.now();
    // The session enters the vector first, as issueLocked() must fill the stored object and not
    // the moved-from local.
    m_sessions.push_back(std::move(session));
    IssuedSession issued = issueLocked(m_sessions.back(), Tokens::refreshToken());
    saveLocked();
    return issued;
}

std::variant<IssuedSession, Sessions::RefreshFailure> Sessions::refresh(const QString& refreshToken) {
    const QByteArray digest = Tokens::digest(refreshToken);
    const Millis now = m_clock.now();
    std::lock_guard lock(m_mutex);
    for (Session& session : m_sessions) {
        for (size_t i = 0; i < session.refresh.size(); ++i) {
            RefreshEntry& entry = session.refresh[i];
            if (entry.digest != digest) {
                continue;
            }
            // Tested before reuse, so a session that is both logged out and reused answers
            // NotFound.
            if (session.loggedOut) {
                return RefreshFailure::NotFound; // revoked, as the auth service says of it
            }
            if (session.reused) {
                return RefreshFailure::AlreadyUsed;
            }
            if (entry.usedAt == 0) {
                // Must be set before issuing: issueLocked() appends a refresh entry just when the
                // last one is spent. Without this the new token would be handed out but not
                // recorded, and its later exchange would fail.
                entry.usedAt = now;
                IssuedSession issued = issueLocked(session, Tokens::refreshToken());
                saveLocked();
                return issued;
            }
            // A spent token. The one exchanged just before the current token may be repeated for a
            // short while (two requests racing, a reply lost on the way): answer with the current session.
            const bool isParentOfCurrent =
                i + 2 == session.refresh.size() && session.refresh.back().usedAt == 0;
            // With 5 entries the parent of the current token is index 3, as 3 + 2 == 5, and index
            // 4 must be unspent. The limit is inclusive: a token spent at 50,000 ms may be
            // repeated at 60,000 ms, but at 60,001 ms it counts as reuse.
            if (isParentOfCurrent && now - entry.usedAt <= reuseGrace) {
                RefreshEntry& current = session.refresh.back();
                QString token = current.token;
                // While the plain token is still in memory, the repeat gets the same refresh token
                // as the first answer, plus a new access token. No refresh entry is added, so both
                // clients continue on one chain.
                if (token.isEmpty()) {
                    // Restarted since it was issued: the current token is only known by its digest.
                    current.usedAt = now;
                    token = Tokens::refreshToken();
                }
                // issueLocked() may grow the refresh vector, so `entry` and `current` must not be
                // used after this call.
                IssuedSession issued = issueLocked(session, token);
                saveLocked();
                return issued;
            }
            // Replay outside the grace ends the whole session, as there is no telling which holder
            // of the token is the rightful one. Dropping the access entries makes those tokens
            // unknown at once, whereas logout leaves them to expire.
            session.reused = true;
            session.access.clear();
            saveLocked();
            return RefreshFailure::AlreadyUsed;
        }
    }
    return RefreshFailure::NotFound;
}

std::optional<QString> Sessions::riderOf(const QString& accessToken) const {
    if (accessToken.isEmpty()) {
        return std::nullopt;
    }
    const QByteArray digest = Tokens::digest(accessToken);
    const Millis now = m_clock.now();
    std::lock_guard lock(m_mutex);
    for (const Session& session : m_sessions) {
        if (session.reused) {
            continue;
        }
        for (const AccessEntry& entry : session.access) {
            if (entry.digest == digest) {
                // The token is already refused at the exact millisecond of expiresAt; ownerOf()
                // draws the same line. A logged-out session is not skipped here, in keeping with
                // the rule stated for logout().
                return now < entry.expiresAt ? std::optional<QString>(session.email) : std::nullopt;
            }
        }
    }
    return std::nullopt;
}

std::variant<SessionOwner, Sessions::AccessFailure> Sessions::ownerOf(const QString& accessToken) const {
    if (accessToken.isEmpty()) {
        return AccessFailure::Invalid;
    }
    const QByteArray digest = Tokens::digest(accessToken);
    const Millis now = m_clock.now();
    std::lock_guard lock(m_mutex);
    for (const Session& session : m_sessions) {
        for (const AccessEntry& entry : session.access) {
            if (entry.digest != digest) {
                continue;
            }
            // Expiry is tested first, so an expired token of an ended session reports Expired, not
            // SessionEnded.
            if (now >= entry.expiresAt) {
                return AccessFailure::Expired;
            }
            if (session.loggedOut || session.reused) {
                return AccessFailure::SessionEnded;
            }
            return SessionOwner{session.id, session.userId, session.email, session.createdAt};
        }
    }
    return AccessFailure::Invalid;
}

int Sessions::logout(const SessionOwner& owner, LogoutScope scope) {
    std::lock_guard lock(m_mutex);
    int ended = 0;
    for (Session& session : m_sessions) {
        // Sessions already logged out are passed over, so they are not counted twice. The owner's
        // own session need not exist any more: the scope is worked out from the ids alone.
        if (session.loggedOut || session.userId != owner.userId) {
            continue;
        }
        const bool own = session.id == owner.sessionId;
        const bool ends = scope == LogoutScope::Global || (scope == LogoutScope::Local && own) ||
                          (scope == LogoutScope::Others && !own);
        if (ends) {
            session.loggedOut = true;
            // The plain tokens serve the reuse grace, which a logged-out session can no longer
            // reach, so they are wiped from memory. The digests stay.
            for (RefreshEntry& entry : session.refresh) {
                entry.token.clear();
            }
            ++ended;
        }
    }
    if (ended > 0) {
        saveLocked();
    }
    return ended;
}

int Sessions::revoke(const QString& email) {
    const QString address = Riders::normalise(email);
    std::lock_guard lock(m_mutex);
    const auto before = m_sessions.size();
    // Compares against the normalised address, so it relies on sessions being started with riders
    // from Riders, which stores addresses in that form. The sessions are erased, not flagged:
    // afterwards ownerOf() answers Invalid, where after a logout it answers SessionEnded.
    std::erase_if(m_sessions, [&](const Session& session) { return session.email == address; });
    const int ended = static_cast<int>(before - m_sessions.size());
    if (ended > 0) {
        saveLocked();
    }
    return ended;
}

int Sessions::activeCount(const QString& email) const {
    const QString address = Riders::normalise(email);
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (const Session& session : m_sessions) {
        // Access token expiry plays no part: a session whose access tokens have all run out still
        // counts, because its refresh token can renew it.
        if (session.email == address && !session.reused && !session.loggedOut) {
            ++count;
        }
    }
    return count;
}

// The caller must hold m_mutex, which is not recursive, and must save afterwards. If the last
// refresh entry is unspent, the token passed in has to be that entry's own, because it is returned
// without being recorded.
IssuedSession Sessions::issueLocked(Session& session, const QString& refreshToken) {
    const Millis now = m_clock.now();
    if (session.refresh.empty() || session.refresh.back().usedAt != 0) {
        session.refresh.push_back({Tokens::digest(refreshToken), now, 0, refreshToken});
    }
    // Trims from the front, so 51 entries lose the oldest one. The current token and its parent
    // sit at the end and are kept, which the grace check in refresh() needs.
    if (session.refresh.size() > keptRefreshTokens) {
        session.refresh.erase(session.refresh.begin(),
                              session.refresh.begin() +
                                  static_cast<long>(session.refresh.size() - keptRefreshTokens));
    }
    // Pruning at each issue keeps the list short. A side effect is that an expired token is
    // reported as Expired until the session's next issue and as Invalid from then on.
    std::erase_if(session.access, [now](const AccessEntry& entry) { return entry.expiresAt <= now; });

    const QString accessToken = Tokens::accessToken();
    // Whole seconds, as the real service gives them; the token stops working at that second.
    const Millis expiresAt = (now / 1000 + m_tokenLifetime) * 1000;
    // Rounding down makes the token live up to 999 ms less than its nominal lifetime: at 12,345 ms
    // with 3,600 seconds, expiresAt is (12 + 3,600) * 1000 = 3,612,000, which is 345 ms early.
    session.access.push_back({Tokens::digest(accessToken), expiresAt});
    return IssuedSession{accessToken,     refreshToken,   expiresAt,
                         m_tokenLifetime, session.userId, session.email};
}

// The caller must hold m_mutex. The whole file is rewritten on each call, and until open() has set
// a path the sessions live in memory alone.
void Sessions::saveLocked() {
    if (m_file.isEmpty()) {
        return;
    }
    QJsonArray sessions;
    for (const Session& session : m_sessions) {
        QJsonArray refresh;
        for (const RefreshEntry& entry : session.refresh) {
            // The plain token is left out on purpose; writing it would break the rule that the
            // state file holds digests alone.
            refresh.append(QJsonObject{{QStringLiteral("digest"), QString::fromLatin1(entry.digest)},
                                       {QStringLiteral("issued_at"), entry.issuedAt},
                                       {QStringLiteral("used_at"), entry.usedAt}});
        }
        QJsonArray access;
        for (const AccessEntry& entry : session.access) {
            access.append(QJsonObject{{QStringLiteral("digest"), QString::fromLatin1(entry.digest)},
                                      {QStringLiteral("expires_at"), entry.expiresAt}});
        }
        sessions.append(QJsonObject{{QStringLiteral("id"), session.id},
                                    {QStringLiteral("user_id"), session.userId},
                                    {QStringLiteral("email"), session.email},
                                    {QStringLiteral("created_at"), session.createdAt},
                                    {QStringLiteral("reused"), session.reused},
                                    {QStringLiteral("logged_out"), session.loggedOut},
                                    {QStringLiteral("refresh"), refresh},
                                    {QStringLiteral("access"), access}});
    }
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("sessions"), sessions}})
            .toJson();
    // Losing this file only means riders sign in again; a failed write keeps the previous file.
    QSaveFile out(m_file);
    // QSaveFile writes to a temporary file, and commit() puts it in place of the old one. After a
    // short write, cancelWriting() discards the temporary file, so a truncated list does not
    // replace a complete one.
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()) {
        out.commit();
    } else {
        out.cancelWriting();
    }
}

} // namespace velotta::devbackend
