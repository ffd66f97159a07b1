#pragma once

#include "app/notificationpolicy.h"
#include "app/ridehistory.h"
#include "core/passresult.h"

#include <QObject>

namespace velotta {

class DesktopNotifier;

// Tells the desktop what passes did, through the policy: one notice per pass at most, none while a
// window of ours is open or when switched off. A click on a notice asks for the Rides window.
class RideNotices : public QObject {
    Q_OBJECT
public:
    explicit RideNotices(DesktopNotifier* notifier, QObject* parent = nullptr);

    bool enabled() const { return m_policy.enabled(); }
    void setEnabled(bool on) { m_policy.setEnabled(on); }
    void setWindowOpen(bool open) { m_policy.setWindowOpen(open); }

    // The history at start-up: what needs attention already is not announced.
    void noteHistory(const RideHistory& history) { m_policy.noteHistory(history); }
    // A pass ended; history is computed after it.
    void passFinished(const PassResult& result, const RideHistory& history);

signals:
    void openRidesRequested();

private:
    DesktopNotifier* m_notifier;
    NotificationPolicy m_policy;
};

} // namespace velotta
