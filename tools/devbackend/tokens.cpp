/*
 * Draws secrets from the system's random generator in two forms, raw bytes written as Base64url
 * text and characters picked from a fixed alphabet, and hashes a secret to hex for later
 * comparison.
 */
#include "tokens.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace velotta::devbackend {

namespace {

// The buffer starts uninitialized, so the loop must fill every byte; bounded(256) yields 0 to 255.
QByteArray randomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        bytes[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    }
    return bytes;
}

QString randomText(QLatin1StringView alphabet, int length) {
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i) {
        text.append(alphabet.at(QRandomGenerator::system()->bounded(static_cast<int>(alphabet.size()))));
    }
    return text;
}

QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

QString Tokens::accessToken() {
    return base64Url(randomBytes(32));
}

QString Tokens::refreshToken() {
    return randomText(QLatin1StringView("abcdefghijklmnopqrstuvwxyz234567"), 12);
}

// Leading zeros are kept by the field width of 6, so a draw of 42 gives "000042".
QString Tokens::otpCode() {
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
}

QString Tokens::pairingCode() {
    return randomText(QLatin1StringView("ABCDEFGHJKLMNPQRSTUVWXYZ23456789"), 8);
}

QString Tokens::pairingSecret() {
    return base64Url(randomBytes(24));
}

QString Tokens::password() {
    return randomText(QLatin1StringView("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789"), 20);
}

// The same secret gives the same 64 hex characters, so a presented secret can be matched by its
// digest.
QByteArray Tokens::digest(const QString& secret) {
    return QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex();
}

} // namespace velotta::devbackend
