#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>
#include <vector>

namespace velotta::devbackend {

struct Rider {
    QString id; // stable: derived from the address
    QString email;
    QString kind; // "demo", "review", "added", "signed up"
    bool confirmed = true;
    bool hasPassword = false;
};

// The accounts the stand-in knows. Passwords are kept only as salted digests, and only for this run.
class Riders {
public:
    enum class PasswordCheck { Ok, Wrong, NotConfirmed };

    // Trimmed and in lower case: the form addresses are compared in.
    static QString normalise(const QString& email);
    static bool isValidEmail(const QString& email);
    static QString idFor(const QString& email);

    // Adds the rider, or updates the one with that address.
    Rider add(const QString& email, const QString& kind, bool confirmed,
              const std::optional<QString>& password);
    std::optional<Rider> find(const QString& email) const;
    PasswordCheck checkPassword(const QString& email, const QString& password) const;
    void confirm(const QString& email);
    QList<Rider> all() const;

private:
    struct Account {
        Rider rider;
        QByteArray salt;
        QByteArray passwordDigest;
    };

    mutable std::mutex m_mutex;
    std::vector<Account> m_accounts;
};

} // namespace velotta::devbackend
