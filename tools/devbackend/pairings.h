#pragma once

#include "clock.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>
#include <vector>

namespace velotta::devbackend {

// What the page and /_dev show of a pairing (never its secret).
struct PairingInfo {
    QString code;
    Millis createdAt = 0;
    Millis expiresAt = 0;
    QString status; // "waiting", "approved", "signed in", "expired"
    QString rider;  // who approved it
};

// Phone pairings: the Mac starts one, the phone (here: the web page) approves it for a rider, and the
// Mac's next poll with the right secret receives that rider's new session, once.
class Pairings {
public:
    struct Started {
        QString code;
        QString secret;
        Millis expiresAt = 0;
    };
    enum class Poll { Waiting, Approved, Expired };
    struct PollResult {
        Poll state = Poll::Expired;
        QString rider; // set when approved
    };
    enum class Approval { Approved, NotFound, Expired, AlreadyApproved };

    Pairings(const Clock& clock, int lifetimeSeconds);

    Started start();
    // A wrong secret answers as if the code did not exist: expired.
    PollResult poll(const QString& code, const QString& secret);
    Approval approve(const QString& code, const QString& riderEmail);
    std::optional<PairingInfo> find(const QString& code) const;
    // Newest first; finished pairings stay listed for a while.
    QList<PairingInfo> all() const;

private:
    struct Entry {
        QString code;
        QByteArray secretDigest;
        Millis createdAt = 0;
        Millis expiresAt = 0;
        QString rider;
        bool collected = false;
    };

    PairingInfo infoLocked(const Entry& entry, Millis now) const;
    void pruneLocked(Millis now);

    const Clock& m_clock;
    const Millis m_lifetime;
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

} // namespace velotta::devbackend
