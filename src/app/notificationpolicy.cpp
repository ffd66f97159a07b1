/*
 * Tells news from old problems by comparing the rides that need attention after a pass with the
 * set kept from before it. noteHistory() sets that baseline and afterPass() reads and then
 * replaces it, so without the first call, old problems would count as fresh after the first pass.
 * The text functions keep no state.
 */
#include "app/notificationpolicy.h"

#include <algorithm>

namespace velotta {

QSet<QString> NotificationPolicy::attentionKeys(const RideHistory& history) {
    QSet<QString> keys;
    for (const auto& ride : history.rides()) {
        if (ride.needsAttention()) {
            keys.insert(ride.key);
        }
    }
    return keys;
}

void NotificationPolicy::noteHistory(const RideHistory& history) {
    m_seen = attentionKeys(history);
}

std::optional<NotificationPolicy::Notice> NotificationPolicy::afterPass(const PassResult& result,
                                                                        const RideHistory& history) {
    const QSet<QString> now = attentionKeys(history);
    int fresh = 0;
    for (const QString& key : now) {
        // With a and b seen before and b and c now, only c counts, so fresh is 1.
        fresh += m_seen.contains(key) ? 0 : 1;
    }
    // A ride that stops needing attention and needs it again later is news again.
    m_seen = now;

    // Stays below the update of m_seen: returning earlier would announce these rides after a later
    // pass.
    if (!m_enabled || m_windowOpen) {
        return std::nullopt;
    }
    // Tested first, because the next condition also holds here and would drop the attention count.
    if (result.sent > 0 && fresh > 0) {
        //: %1 says how many rides need attention, %2 where to look.
        return Notice{sentText(result.sent), tr("%1. %2").arg(attentionText(fresh), attentionBody())};
    }
    if (result.sent > 0) {
        return Notice{sentText(result.sent), sentBody(history, result.sent)};
    }
    if (fresh > 0) {
        return Notice{attentionText(fresh), attentionBody()};
    }
    return std::nullopt;
}

QString NotificationPolicy::sentText(int sent) {
    return tr("%n Zwift ride(s) sent to Velotta", nullptr, sent);
}

QString NotificationPolicy::sentBody(const RideHistory& history, int sent) {
    // The rides this pass sent are the ones sent last; up to three are described.
    QList<const RideHistory::Ride*> rides;
    for (const auto& ride : history.rides()) {
        // The sort below dereferences sentAt, so rides without a time must stay out.
        if (ride.state == RideHistory::State::sent && ride.sentAt) {
            rides.append(&ride);
        }
    }
    std::sort(rides.begin(), rides.end(),
              [](const auto* a, const auto* b) { return *a->sentAt > *b->sentAt; });
    QStringList lines;
    // first() must not be asked for more than the list holds: 5 sent but 2 listed gives 2.
    for (const auto* ride : rides.first(std::min<qsizetype>({rides.size(), qsizetype(sent), 3}))) {
        const QString what = RideText::summary(*ride);
        // A ride without a summary is skipped, not replaced by the next one.
        if (!what.isEmpty()) {
            //: %1 describes a ride sent, e.g. "42.1 km · 1:12 · 212 W".
            lines << tr("Sent: %1").arg(what);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString NotificationPolicy::attentionText(int count) {
    return tr("%n Zwift ride(s) need(s) your attention", nullptr, count);
}

QString NotificationPolicy::attentionBody() {
    return tr("The Rides window shows why, and lets you try again.");
}

} // namespace velotta
