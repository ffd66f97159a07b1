#include "riders.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

namespace velotta::devbackend {

namespace {

QByteArray passwordDigest(const QByteArray& salt, const QString& password) {
    return QCryptographicHash::hash(salt + password.toUtf8(), QCryptographicHash::Sha256);
}

} // namespace

QString Riders::normalise(const QString& email) {
    return email.trimmed().toLower();
}

bool Riders::isValidEmail(const QString& email) {
    static const QRegularExpression pattern(QStringLiteral(R"(^[^\s@]+@[^\s@.]+(\.[^\s@.]+)+$)"));
    return email.size() <= 254 && pattern.match(email).hasMatch();
}

QString Riders::idFor(const QString& email) {
    static const QUuid ns(QStringLiteral("{7d1b0d6e-3c1f-4f7e-9a0b-5e3a1c2d4f60}"));
    // A version 5 UUID is computed from the namespace and the name, so an address gets the same id
    // in each run. Changing the namespace would change the ids and detach them from those already
    // saved with sessions.
    return QUuid::createUuidV5(ns, normalise(email)).toString(QUuid::WithoutBraces);
}

Rider Riders::add(const QString& email, const QString& kind, bool confirmed,
                  const std::optional<QString>& password) {
    const QString address = normalise(email);
    std::lock_guard lock(m_mutex);
    Account* account = nullptr;
    for (Account& existing : m_accounts) {
        if (existing.rider.email == address) {
            account = &existing;
        }
    }
    if (!account) {
        m_accounts.push_back(Account{Rider{idFor(address), address, kind, confirmed, false}, {}, {}});
        account = &m_accounts.back();
    } else {
        // For a known address the confirmed flag is overwritten, even from true to false, while
        // the id and kind stay as they were. Without a new password the old one remains valid.
        account->rider.confirmed = confirmed;
    }
    if (password) {
        // Each password set gets a fresh random salt, so equal passwords yield different digests.
        QByteArray salt(16, Qt::Uninitialized);
        for (char& c : salt) {
            c = static_cast<char>(QRandomGenerator::system()->bounded(256));
        }
        account->salt = salt;
        account->passwordDigest = passwordDigest(salt, *password);
        account->rider.hasPassword = true;
    }
    return account->rider;
}

std::optional<Rider> Riders::find(const QString& email) const {
    const QString address = normalise(email);
    std::lock_guard lock(m_mutex);
    for (const Account& account : m_accounts) {
        if (account.rider.email == address) {
            return account.rider;
        }
    }
    return std::nullopt;
}

Riders::PasswordCheck Riders::checkPassword(const QString& email, const QString& password) const {
    const QString address = normalise(email);
    std::lock_guard lock(m_mutex);
    for (const Account& account : m_accounts) {
        if (account.rider.email != address) {
            continue;
        }
        // An account without a password answers like a wrong password, and so does an unknown
        // address below. NotConfirmed is reported just to a caller who gave the right password.
        if (!account.rider.hasPassword || passwordDigest(account.salt, password) != account.passwordDigest) {
            return PasswordCheck::Wrong;
        }
        return account.rider.confirmed ? PasswordCheck::Ok : PasswordCheck::NotConfirmed;
    }
    return PasswordCheck::Wrong;
}

void Riders::confirm(const QString& email) {
    const QString address = normalise(email);
    std::lock_guard lock(m_mutex);
    for (Account& account : m_accounts) {
        if (account.rider.email == address) {
            account.rider.confirmed = true;
        }
    }
}

QList<Rider> Riders::all() const {
    std::lock_guard lock(m_mutex);
    QList<Rider> riders;
    for (const Account& account : m_accounts) {
        riders.append(account.rider);
    }
    return riders;
}

} // namespace velotta::devbackend
