/*
 * Turns the backend's results into short texts through a set of describe overloads, one for each
 * result type. The template at the end unwraps a SignInResult and hands its value or its error to
 * the matching overload.
 */
#pragma once

#include "backend/velottaapi.h"
#include "support/awaiting.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velotta::test {

// Results as short texts, so that tables compare one column and failures read plainly. The tokens
// in these tests are made up.
inline QString describe(const RiderSession& s) {
    // The several-argument form of arg replaces all places in one go, so a percent sign inside a
    // token is not taken for a place. Times keep three decimals: 12.5 becomes "12.500".
    return QStringLiteral("session %1 %2 %3 %4")
        .arg(s.accessToken, s.refreshToken, QString::number(s.expiresAt.unixSeconds(), 'f', 3),
             s.email.value_or(QStringLiteral("-")));
}

inline QString describe(const SignInError& e) {
    switch (e.kind()) {
    case SignInError::Kind::other:
        return QStringLiteral("other: ") + e.message();
    case SignInError::Kind::noAccount:
        return QStringLiteral("noAccount");
    case SignInError::Kind::wrongCode:
        return QStringLiteral("wrongCode");
    case SignInError::Kind::tooManyTries:
        return QStringLiteral("tooManyTries");
    case SignInError::Kind::wrongPassword:
        return QStringLiteral("wrongPassword");
    case SignInError::Kind::network:
        return QStringLiteral("network");
    }
    // Reached only by a kind outside the cases above. Without a default label, compilers can warn
    // when a new kind is not handled.
    return {};
}

// A present session reads the same as a plain one, since *s picks the RiderSession overload.
inline QString describe(const std::optional<RiderSession>& s) {
    return s ? describe(*s) : QStringLiteral("absent");
}

inline QString describe(const Done&) {
    return QStringLiteral("done");
}

inline QString describe(const VelottaAPI::Pairing& p) {
    return QStringLiteral("pairing %1 %2 %3 %4")
        .arg(p.code, p.secret, p.link, QString::number(p.expiresAt.unixSeconds(), 'f', 3));
}

inline QString describe(const VelottaAPI::PairPoll& p) {
    switch (p.kind()) {
    case VelottaAPI::PairPoll::Kind::signedIn:
        // The session is dereferenced for this kind alone.
        return QStringLiteral("signedIn ") + describe(*p.session());
    case VelottaAPI::PairPoll::Kind::waiting:
        return QStringLiteral("waiting");
    case VelottaAPI::PairPoll::Kind::expired:
        return QStringLiteral("expired");
    }
    return {};
}

inline QString describe(const UploadOutcome& o) {
    switch (o.kind()) {
    case UploadOutcome::Kind::saved:
        return QStringLiteral("saved ") + o.rideId().value_or(QStringLiteral("-"));
    case UploadOutcome::Kind::rejected:
        return QStringLiteral("rejected: ") + o.reason();
    case UploadOutcome::Kind::retryLater:
        return QStringLiteral("retryLater: ") + o.reason();
    case UploadOutcome::Kind::unauthorized:
        return QStringLiteral("unauthorized");
    case UploadOutcome::Kind::unreachable:
        return QStringLiteral("unreachable: ") + o.reason();
    }
    return {};
}

// Keep this below the other overloads: for types from the outer namespace, only those declared
// above it are found. A successful result holding an empty optional reads "absent", not as an
// error.
template <typename T> QString describe(const SignInResult<T>& r) {
    return r ? describe(r.value()) : describe(r.error());
}

} // namespace velotta::test
