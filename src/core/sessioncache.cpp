/*
 * Keeps one pending write in memory in front of a session store. A write fills m_held before the
 * store is tried and empties it only on success; a lookup with something held retries the store,
 * then answers from memory either way. The mutex stays locked during store calls, so a slow store
 * also blocks holding().
 */
#include "core/sessioncache.h"

#include <QLoggingCategory>
#include <QMutexLocker>
#include <exception>

namespace velotta {

namespace {
Q_LOGGING_CATEGORY(lcSessionCache, "velotta.session", QtWarningMsg)
} // namespace

SessionCache::SessionCache(std::shared_ptr<SessionStore> store)
    : m_store(std::move(store)) {}

// Call with m_mutex locked. An exception counts as a refusal, so the caller keeps m_held.
bool SessionCache::offer(const std::optional<RiderSession>& session) {
    try {
        return m_store->write(session);
    } catch (const std::exception& e) {
        qCDebug(lcSessionCache) << "session store failed:" << e.what();
        return false;
    }
}

bool SessionCache::write(const std::optional<RiderSession>& session) {
    QMutexLocker lock(&m_mutex);
    // Two optionals: write(nullopt) leaves m_held engaged around an empty value, which is a
    // pending removal, not "nothing held".
    m_held = session;
    if (!offer(session)) {
        qCDebug(lcSessionCache) << "the store did not take the session; it is held until it does";
        return false;
    }
    m_held.reset();
    return true;
}

void SessionCache::save(const std::optional<RiderSession>& session) {
    write(session);
}

SessionStore::Lookup SessionCache::lookup() {
    QMutexLocker lock(&m_mutex);
    if (m_held) {
        // Never the store's older session: what is held is newer than anything it has.
        const std::optional<RiderSession> held = *m_held;
        const bool taken = offer(held);
        if (taken) {
            qCDebug(lcSessionCache) << "the store took the held session";
            m_held.reset();
        }
        // A held removal the store refuses again gives state empty with held true.
        Lookup answer{held ? Lookup::State::found : Lookup::State::empty, held};
        answer.held = !taken;
        return answer;
    }
    try {
        return m_store->lookup();
    } catch (const std::exception& e) {
        qCDebug(lcSessionCache) << "session store failed:" << e.what();
        return {Lookup::State::unavailable, std::nullopt};
    }
}

std::optional<RiderSession> SessionCache::load() {
    return lookup().session;
}

bool SessionCache::holding() const {
    QMutexLocker lock(&m_mutex);
    return m_held.has_value();
}

} // namespace velotta
