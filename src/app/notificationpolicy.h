#pragma once

#include "app/ridehistory.h"
#include "core/passresult.h"

#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <optional>

namespace velotta {

// Decides when the desktop hears from us: at most one notice per pass, summing up the rides it sent
// and the rides that newly need the rider's attention; nothing while one of our windows is open
// (the rider is looking already) or when the rider switched notices off.
class NotificationPolicy {
    Q_DECLARE_TR_FUNCTIONS(NotificationPolicy)

public:
    // The setting that switches notices off; on unless the rider said otherwise.
    static constexpr char settingKey[] = "notificationsEnabled";

    struct Notice {
        QString summary;
        QString body;
        friend bool operator==(const Notice&, const Notice&) = default;
    };

    bool enabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    bool windowOpen() const { return m_windowOpen; }
    void setWindowOpen(bool open) { m_windowOpen = open; }

    // The rides that need attention when the app starts: they are not news.
    void noteHistory(const RideHistory& history);
    // After a pass: the notice to show, if any. Rides that needed attention while nothing could be
    // shown count as seen, so they are not announced later.
    std::optional<Notice> afterPass(const PassResult& result, const RideHistory& history);

    static QString sentText(int sent);
    // What the last rides sent were, a line each: "Sent: 42.1 km · 1:12 · 212 W"; empty where no
    // summary is known.
    static QString sentBody(const RideHistory& history, int sent);
    static QString attentionText(int count);
    static QString attentionBody();

private:
    static QSet<QString> attentionKeys(const RideHistory& history);

    bool m_enabled = true;
    bool m_windowOpen = false;
    QSet<QString> m_seen; // rides known to need attention
};

} // namespace velotta
