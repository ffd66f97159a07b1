#pragma once

#include "endpoint.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace velotta::devbackend {

class Fields;

// Faults injected into the backend calls through /_dev/faults, so clients can be tried against a failing
// service: a share of requests (or the next few) answered 5xx, added latency, uploads refused 401, the
// request rate limit, the e-mail quota, requests left hanging and connections cut.
class Faults {
public:
    enum class Action { None, Fail, RateLimit, Hang, Cut };
    struct Decision {
        Action action = Action::None;
        int status = 0; // for Fail
        int latencyMs = 0;
    };

    // What to do with one request to `endpoint`; one-shot counters are used up here.
    Decision decide(Endpoint endpoint);
    // True (and one used up) when the next upload is to be refused as unauthorised.
    bool takeUnauthorizedUpload();
    bool emailQuotaUsedUp() const;

    // Applies the fields given (others stay); on bad input nothing changes and the reason is returned.
    std::optional<QString> update(const Fields& fields);
    // Removes every fault and lets hanging requests go on.
    void clear();

    // Holds the calling request until the faults are cleared (true) or the server stops (false).
    bool hang();
    // Waits, cut short when the server stops.
    void delay(int milliseconds);
    void shutdown();

    QJsonObject toJson() const;
    bool any() const;

private:
    bool appliesLocked(Endpoint endpoint) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    double m_failShare = 0;
    int m_failStatus = 503;
    int m_failNext = 0;
    int m_latencyMs = 0;
    int m_unauthorizedUploads = 0;
    int m_hangNext = 0;
    int m_cutNext = 0;
    int m_rateLimitNext = 0;
    bool m_emailQuota = false;
    QStringList m_endpoints; // empty: all
    int m_hanging = 0;
    quint64 m_clears = 0;
    bool m_stopping = false;
};

} // namespace velotta::devbackend
