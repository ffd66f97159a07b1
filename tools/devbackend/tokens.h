#pragma once

#include <QByteArray>
#include <QString>

namespace velotta::devbackend {

// Random secrets handed out by the stand-in, and the digest under which they are remembered.
struct Tokens {
    // Opaque access token: 32 random bytes, Base64url without padding.
    static QString accessToken();
    // Refresh token: 12 characters of [a-z2-7], the real service's form.
    static QString refreshToken();
    // E-mail code: 6 random decimal digits, zero-padded.
    static QString otpCode();
    // Pairing code: 8 characters of an alphabet without look-alikes (no 0/O, 1/I).
    static QString pairingCode();
    // Pairing secret: 24 random bytes, Base64url without padding.
    static QString pairingSecret();
    // Generated password of the review account.
    static QString password();
    // SHA-256 (hex) of a secret: what is kept in memory tables and state files instead of the secret.
    static QByteArray digest(const QString& secret);
};

} // namespace velotta::devbackend
