#pragma once

#include "core/sessionstore.h"

#include <QMutex>
#include <memory>
#include <optional>

namespace velotta {

// A layer in front of the secret store that never loses a session the store could not take. A
// renewal spends the old refresh token, so a renewed session that a locked, restarting or silent
// store did not save is the only one that still works: it is held here, every read answers with
// it, and each later read or write offers it to the store again until the store takes it. A
// removal (signing out) is held the same way, so the session still in the store never comes back.
//
// Safe from any thread; calls reach the store one at a time.
class SessionCache final : public SessionStore {
public:
    explicit SessionCache(std::shared_ptr<SessionStore> store);

    std::optional<RiderSession> load() override;
    void save(const std::optional<RiderSession>& session) override;
    // Holds the session (or its removal) until the store took it; whether it did now.
    bool write(const std::optional<RiderSession>& session) override;
    // While something is held, it is the answer, marked as held; the store is offered it first.
    Lookup lookup() override;

    // Whether a session or a removal is held that the store has not taken yet.
    bool holding() const;

private:
    bool offer(const std::optional<RiderSession>& session);

    const std::shared_ptr<SessionStore> m_store;
    mutable QMutex m_mutex;
    std::optional<std::optional<RiderSession>> m_held;
};

} // namespace velotta
