/*
 * Gives the backend calls one shared enumeration, with text names that convert both ways and a
 * split between auth service calls and function calls. The fault filter stores the names, and the
 * gateway uses the split to choose its checks and error format.
 */
#pragma once

#include <QString>

#include <optional>

namespace velotta::devbackend {

// The backend calls the client makes (the token endpoint serves both grants), and the auth service's
// own user and logout endpoints.
enum class Endpoint { Otp, Verify, Token, MacPair, FitUpload, Logout, User };

inline QString endpointName(Endpoint endpoint) {
    switch (endpoint) {
    case Endpoint::Otp:
        return QStringLiteral("otp");
    case Endpoint::Verify:
        return QStringLiteral("verify");
    case Endpoint::Token:
        return QStringLiteral("token");
    case Endpoint::MacPair:
        return QStringLiteral("mac-pair");
    case Endpoint::FitUpload:
        return QStringLiteral("fit-upload");
    case Endpoint::Logout:
        return QStringLiteral("logout");
    case Endpoint::User:
        return QStringLiteral("user");
    }
    // Reached only for a value outside the enumeration; the name is then empty.
    return {};
}

// Compares against endpointName, so both directions share one spelling. The match is exact and
// case-sensitive: "otp" is found, "OTP" is not. A new endpoint must join this list as well as the
// switch above.
inline std::optional<Endpoint> endpointNamed(const QString& name) {
    for (Endpoint e : {Endpoint::Otp, Endpoint::Verify, Endpoint::Token, Endpoint::MacPair,
                       Endpoint::FitUpload, Endpoint::Logout, Endpoint::User}) {
        if (endpointName(e) == name) {
            return e;
        }
    }
    return std::nullopt;
}

inline bool isAuthEndpoint(Endpoint endpoint) {
    return endpoint == Endpoint::Otp || endpoint == Endpoint::Verify || endpoint == Endpoint::Token ||
           endpoint == Endpoint::Logout || endpoint == Endpoint::User;
}

} // namespace velotta::devbackend
