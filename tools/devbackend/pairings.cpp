/*
 * Keeps phone pairings in a mutex-guarded list and moves each from waiting to approved to
 * collected. start() creates the entry, approve() fills in its rider, and the next poll() with the
 * right secret hands that rider out once. No state is stored for expiry; it follows from comparing
 * the clock with the entry's end time.
 */
#include "pairings.h"

#include "riders.h"
#include "tokens.h"

namespace velotta::devbackend {

namespace {
// Finished and expired pairings stay visible this long, then are forgotten.
constexpr Millis keptAfterEnd = 3600 * 1000;
} // namespace

Pairings::Pairings(const Clock& clock, int lifetimeSeconds)
    : m_clock(clock)
    , m_lifetime(Millis(lifetimeSeconds) * 1000) {}

Pairings::Started Pairings::start() {
    const Millis now = m_clock.now();
    std::lock_guard lock(m_mutex);
    // Old entries are removed only here, so the list shrinks when a new pairing starts, not as
    // time passes.
    pruneLocked(now);
    QString code;
    do {
        // Drawn again until no kept entry has it, because approve() and find() look a pairing up
        // by code alone.
        code = Tokens::pairingCode();
    } while (std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.code == code; }));
    const QString secret = Tokens::pairingSecret();
    // Only the digest is kept; the secret itself leaves through the returned Started and cannot be
    // read back later.
    m_entries.push_back(Entry{code, Tokens::digest(secret), now, now + m_lifetime, {}, false});
    return Started{code, secret, now + m_lifetime};
}

Pairings::PollResult Pairings::poll(const QString& code, const QString& secret) {
    const Millis now = m_clock.now();
    const QByteArray digest = Tokens::digest(secret);
    std::lock_guard lock(m_mutex);
    for (Entry& entry : m_entries) {
        if (entry.code != code || entry.secretDigest != digest) {
            continue;
        }
        // Checked before the rider, so an approval that is not collected in time is lost.
        if (entry.collected || now >= entry.expiresAt) {
            return {Poll::Expired, {}};
        }
        if (entry.rider.isEmpty()) {
            return {Poll::Waiting, {}};
        }
        // Set under the same lock as the checks above, so of two simultaneous polls only one
        // receives the rider.
        entry.collected = true;
        return {Poll::Approved, entry.rider};
    }
    return {Poll::Expired, {}};
}

Pairings::Approval Pairings::approve(const QString& code, const QString& riderEmail) {
    const Millis now = m_clock.now();
    std::lock_guard lock(m_mutex);
    for (Entry& entry : m_entries) {
        if (entry.code != code) {
            continue;
        }
        // Comes before the expiry check, so an approved pairing answers AlreadyApproved even after
        // its time has run out.
        if (!entry.rider.isEmpty()) {
            return Approval::AlreadyApproved;
        }
        if (now >= entry.expiresAt) {
            return Approval::Expired;
        }
        // An empty rider is what marks a pairing as unapproved, so the address must not normalise
        // to an empty string.
        entry.rider = Riders::normalise(riderEmail);
        return Approval::Approved;
    }
    return Approval::NotFound;
}

std::optional<PairingInfo> Pairings::find(const QString& code) const {
    const Millis now = m_clock.now();
    std::lock_guard lock(m_mutex);
    for (const Entry& entry : m_entries) {
        if (entry.code == code) {
            return infoLocked(entry, now);
        }
    }
    return std::nullopt;
}

QList<PairingInfo> Pairings::all() const {
    const Millis now = m_clock.now();
    std::lock_guard lock(m_mutex);
    QList<PairingInfo> list;
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        list.append(infoLocked(*it, now));
    }
    return list;
}

PairingInfo Pairings::infoLocked(const Entry& entry, Millis now) const {
    QString status;
    if (entry.collected) {
        status = QStringLiteral("signed in");
    } else if (!entry.rider.isEmpty() && now < entry.expiresAt) {
        status = QStringLiteral("approved");
    } else if (now >= entry.expiresAt) {
        status = QStringLiteral("expired");
    } else {
        status = QStringLiteral("waiting");
    }
    return PairingInfo{entry.code, entry.createdAt, entry.expiresAt, status, entry.rider};
}

void Pairings::pruneLocked(Millis now) {
    // Counted from the expiry, even for a collected pairing: with a 600 s lifetime an entry
    // becomes removable once more than 4,200 s have passed since its start.
    std::erase_if(m_entries, [now](const Entry& entry) { return now - entry.expiresAt > keptAfterEnd; });
}

} // namespace velotta::devbackend
