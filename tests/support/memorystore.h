#pragma once

#include "core/sessionstore.h"

#include <QAtomicInt>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>

namespace velotta::test {

// A session store held in memory, counting its calls; safe across threads.
class MemoryStore : public SessionStore {
public:
    explicit MemoryStore(std::optional<RiderSession> session = std::nullopt)
        : m_session(std::move(session)) {}

    std::optional<RiderSession> load() override {
        QMutexLocker lock(&m_mutex);
        ++m_loads;
        return m_unavailable ? std::nullopt : m_session;
    }
    Lookup lookup() override {
        QMutexLocker lock(&m_mutex);
        ++m_loads;
        if (m_unavailable) {
            return {Lookup::State::unavailable, std::nullopt};
        }
        return {m_session ? Lookup::State::found : Lookup::State::empty, m_session};
    }
    // An unreachable store: reads find nothing, writes are lost.
    void setUnavailable(bool unavailable) {
        QMutexLocker lock(&m_mutex);
        m_unavailable = unavailable;
    }
    // A keyring that answers reads but loses every write (locked for writing, restarting, too slow).
    void setRefusesWrites(bool refuses) {
        QMutexLocker lock(&m_mutex);
        m_refusesWrites = refuses;
    }
    void save(const std::optional<RiderSession>& session) override {
        QMutexLocker lock(&m_mutex);
        ++m_saves;
        if (!m_unavailable && !m_refusesWrites) {
            m_session = session;
            if (m_session) { // what the keyring keeps
                m_session->lifetime.reset();
                m_session->steadyExpiresAt.reset();
            }
        }
    }

    std::optional<RiderSession> stored() const {
        QMutexLocker lock(&m_mutex);
        return m_session;
    }
    int loads() const {
        QMutexLocker lock(&m_mutex);
        return m_loads;
    }
    int saves() const {
        QMutexLocker lock(&m_mutex);
        return m_saves;
    }

private:
    mutable QMutex m_mutex;
    std::optional<RiderSession> m_session;
    int m_loads = 0;
    int m_saves = 0;
    bool m_unavailable = false;
    bool m_refusesWrites = false;
};

// A store whose every call waits until the test opens the latch, as a keyring that asks for a
// password or takes seconds to start.
class LatchedStore : public MemoryStore {
public:
    using MemoryStore::MemoryStore;
    Lookup lookup() override {
        wait();
        return MemoryStore::lookup();
    }
    void save(const std::optional<RiderSession>& session) override {
        wait();
        MemoryStore::save(session);
    }
    void open() { m_latch.release(1000); }
    // Calls held in the store now.
    int waiting() const { return m_waiting.loadAcquire(); }

private:
    void wait() {
        m_waiting.ref();
        m_latch.acquire();
        m_latch.release();
        m_waiting.deref();
    }
    QSemaphore m_latch;
    QAtomicInt m_waiting;
};

} // namespace velotta::test
