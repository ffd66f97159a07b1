/*
 * Issues sign-in codes and keeps them in one mutex-guarded list, oldest first. Sending retires the
 * address's earlier unused codes and appends a new one; consuming marks the matching mail as used.
 * Expiry is not stored as a state but worked out from the clock whenever a code is tried or shown.
 */
#include "mailbox.h"

#include "riders.h"
#include "tokens.h"

namespace velotta::devbackend {

namespace {
constexpr size_t keptMails = 200;
}

QString Mail::stateText(Millis now) const {
    switch (state) {
    case State::Used:
        return QStringLiteral("used");
    case State::Replaced:
        return QStringLiteral("replaced");
    case State::Unused:
        break;
    }
    return now >= expiresAt ? QStringLiteral("expired") : QStringLiteral("unused");
}

Mailbox::Mailbox(const Clock& clock)
    : m_clock(clock) {}

std::variant<Mail, int> Mailbox::send(const QString& email) {
    const QString address = Riders::normalise(email);
    const Millis now = m_clock.now();
    std::lock_guard lock(m_mutex);
    // Newest first, so the address's latest mail alone decides the wait, even if its code was
    // already used.
    for (auto it = m_mails.rbegin(); it != m_mails.rend(); ++it) {
        if (it->to == address) {
            const Millis waited = now - it->sentAt;
            if (waited < resendInterval) {
                // Rounds up: after 58,500 ms, 1,500 remain and (1500 + 999) / 1000 gives 2, so a
                // refusal never reports 0.
                return static_cast<int>((resendInterval - waited + 999) / 1000);
            }
            break;
        }
    }
    for (Mail& mail : m_mails) {
        if (mail.to == address && mail.state == Mail::State::Unused) {
            mail.state = Mail::State::Replaced;
        }
    }
    Mail mail{m_nextSeq++, address, Tokens::otpCode(), now, now + codeLifetime, Mail::State::Unused};
    m_mails.push_back(mail);
    // Mails dropped here take their codes with them, even unexpired ones.
    if (m_mails.size() > keptMails) {
        m_mails.erase(m_mails.begin(), m_mails.begin() + static_cast<long>(m_mails.size() - keptMails));
    }
    return mail;
}

bool Mailbox::consume(const QString& email, const QString& code) {
    const QString address = Riders::normalise(email);
    const Millis now = m_clock.now();
    std::lock_guard lock(m_mutex);
    for (Mail& mail : m_mails) {
        if (mail.to == address && mail.state == Mail::State::Unused && mail.code == code &&
            now < mail.expiresAt) {
            mail.state = Mail::State::Used;
            return true;
        }
    }
    return false;
}

QList<Mail> Mailbox::mails() const {
    std::lock_guard lock(m_mutex);
    return QList<Mail>(m_mails.begin(), m_mails.end());
}

} // namespace velotta::devbackend
