#pragma once

#include "core/instant.h"

#include <QString>
#include <optional>

namespace velotta {

// The rider's signed-in state. Never log or show the tokens.
struct RiderSession {
    QString accessToken;
    QString refreshToken;
    Instant expiresAt;
    std::optional<QString> email;

    friend bool operator==(const RiderSession&, const RiderSession&) = default;
};

} // namespace velotta
