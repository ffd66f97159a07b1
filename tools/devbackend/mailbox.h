#pragma once

#include "clock.h"

#include <QList>
#include <QString>

#include <mutex>
#include <variant>
#include <vector>

namespace velotta::devbackend {

// One "sent" e-mail: a sign-in code. The inbox is the stand-in's mail catcher, so the codes are shown.
struct Mail {
    enum class State { Unused, Used, Replaced };

    qint64 seq = 0;
    QString to;
    QString code;
    Millis sentAt = 0;
    Millis expiresAt = 0;
    State state = State::Unused;

    // "unused", "used", "replaced" or "expired" at the given time.
    QString stateText(Millis now) const;
};

// E-mail sign-in codes: six digits, valid for an hour, usable once; a new code replaces the previous one,
// and an address may ask again only after a minute.
class Mailbox {
public:
    static constexpr Millis codeLifetime = 3600 * 1000;
    static constexpr Millis resendInterval = 60 * 1000;

    explicit Mailbox(const Clock& clock);

    // The mail sent, or the whole seconds the address still has to wait.
    std::variant<Mail, int> send(const QString& email);
    // True when the code is the address's current code, unused and unexpired; it is then used up.
    bool consume(const QString& email, const QString& code);
    QList<Mail> mails() const;

private:
    const Clock& m_clock;
    mutable std::mutex m_mutex;
    std::vector<Mail> m_mails;
    qint64 m_nextSeq = 1;
};

} // namespace velotta::devbackend
