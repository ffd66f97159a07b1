#pragma once

#include "core/instant.h"

#include <QString>
#include <chrono>
#include <optional>

namespace velotta {

// The rider's signed-in state. Never log or show the tokens.
struct RiderSession {
    QString accessToken;
    QString refreshToken;
    // The server's expiry of the access token, by the server's clock.
    Instant expiresAt;
    std::optional<QString> email;

    // The same expiry by this computer's clocks, so a local clock that is off by hours neither
    // renews the token before every ride nor keeps using a dead one. Both are counted from the
    // moment the token was asked for, so they never come later than the server's.
    //
    // The access token's lifetime in seconds (the reply's expires_in), when the reply gave one.
    std::optional<double> lifetime{};
    // By the local wall clock; kept in the store, so that after a restart a constant clock error
    // still cancels out.
    std::optional<Instant> localExpiresAt{};
    // By the monotonic clock of this process (milliseconds); never stored.
    std::optional<std::chrono::milliseconds> steadyExpiresAt{};

    // The same session as far as the store is concerned: the monotonic expiry and the lifetime
    // are not kept there.
    friend bool operator==(const RiderSession& a, const RiderSession& b) {
        return a.accessToken == b.accessToken && a.refreshToken == b.refreshToken &&
               a.expiresAt == b.expiresAt && a.email == b.email && a.localExpiresAt == b.localExpiresAt;
    }
    // Holds the same tokens (one may carry expiries by this process's clocks that the other lacks).
    bool sameTokens(const RiderSession& other) const {
        return accessToken == other.accessToken && refreshToken == other.refreshToken;
    }
};

} // namespace velotta
