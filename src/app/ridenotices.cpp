/*
 * Hands each finished pass and its history to the policy, shows the notice it returns, if any, and
 * turns the notifier's activated() into openRidesRequested().
 */
#include "app/ridenotices.h"

#include "platform/desktopnotifier.h"

namespace velotta {

RideNotices::RideNotices(DesktopNotifier* notifier, QObject* parent)
    : QObject(parent)
    , m_notifier(notifier) {
    connect(m_notifier, &DesktopNotifier::activated, this, &RideNotices::openRidesRequested);
}

void RideNotices::passFinished(const PassResult& result, const RideHistory& history) {
    if (const auto notice = m_policy.afterPass(result, history)) {
        m_notifier->notify(notice->summary, notice->body);
    }
}

} // namespace velotta
