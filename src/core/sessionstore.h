#pragma once

#include "core/ridersession.h"

#include <optional>

namespace velotta {

// Where the rider session is kept between runs. Every operation is synchronous and never throws.
class SessionStore {
public:
    virtual ~SessionStore() = default;

    // The stored session, or nothing when none is stored or it cannot be read.
    virtual std::optional<RiderSession> load() = 0;
    // Replaces the stored session; nothing removes it. Failures are swallowed.
    virtual void save(const std::optional<RiderSession>& session) = 0;

    // A read that tells "nothing stored" apart from "the store could not be asked", so that an
    // unreachable store is never mistaken for a signed-out rider.
    struct Lookup {
        enum class State { found, empty, unavailable };
        State state = State::empty;
        std::optional<RiderSession> session;
        // Answered from memory: the store could not take this answer yet (see SessionCache).
        bool held = false;
    };
    virtual Lookup lookup() {
        auto session = load();
        return {session ? Lookup::State::found : Lookup::State::empty, session};
    }

    // Like save(), and tells whether the store now holds what was asked. By default the store is
    // read back; a store that knows the outcome of its write answers directly.
    virtual bool write(const std::optional<RiderSession>& session) {
        save(session);
        const Lookup back = lookup();
        if (session) {
            return back.state == Lookup::State::found && back.session == session;
        }
        return back.state == Lookup::State::empty;
    }
};

} // namespace velotta
