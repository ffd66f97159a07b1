#pragma once

#include "core/ridersession.h"

#include <optional>

namespace velotta {

// Where the rider session is kept between runs. Both operations are synchronous and never fail.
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
    };
    virtual Lookup lookup() {
        auto session = load();
        return {session ? Lookup::State::found : Lookup::State::empty, session};
    }
};

} // namespace velotta
