#pragma once

#include "sessionstore.h"

#include <QMutex>
#include <QMutexLocker>

namespace velotta::test {

// A session store held in memory, counting its calls; safe across threads.
class MemoryStore : public SessionStore {
public:
    explicit MemoryStore(std::optional<RiderSession> session = std::nullopt)
        : m_session(std::move(session)) {}

    std::optional<RiderSession> load() override {
        QMutexLocker lock(&m_mutex);
        ++m_loads;
        return m_session;
    }
    void save(const std::optional<RiderSession>& session) override {
        QMutexLocker lock(&m_mutex);
        ++m_saves;
        m_session = session;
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
};

} // namespace velotta::test
