/*
 * Holds one set of injected faults behind a single mutex and tells each request which of them to
 * suffer. A request thread asks decide first, then carries out the answer through delay and hang,
 * which sleep on the shared condition variable. Settings change through update, all or nothing,
 * while clear and shutdown wake the sleepers.
 */
#include "faults.h"

#include "fields.h"

#include <QJsonArray>
#include <QRandomGenerator>

#include <chrono>

namespace velotta::devbackend {

// Picks at most one action, in a fixed order: hang, cut, rate limit, counted failure, random
// failure. Only the chosen counter goes down, so with hang_next 1 and fail_next 2 the next three
// requests hang, fail and fail.
Faults::Decision Faults::decide(Endpoint endpoint) {
    std::lock_guard lock(m_mutex);
    Decision decision;
    // An endpoint outside the filter gets no latency and uses up no counter.
    if (!appliesLocked(endpoint)) {
        return decision;
    }
    decision.latencyMs = m_latencyMs;
    if (m_hangNext > 0) {
        --m_hangNext;
        decision.action = Action::Hang;
    } else if (m_cutNext > 0) {
        --m_cutNext;
        decision.action = Action::Cut;
    } else if (m_rateLimitNext > 0) {
        --m_rateLimitNext;
        decision.action = Action::RateLimit;
    } else if (m_failNext > 0) {
        --m_failNext;
        // The random number lies in [0, 1), so a share of 1 fails every request that gets this
        // far, and 0.25 about one in four.
        decision.action = Action::Fail;
    } else if (m_failShare > 0 && QRandomGenerator::global()->generateDouble() < m_failShare) {
        decision.action = Action::Fail;
    }
    if (decision.action == Action::Fail) {
        decision.status = m_failStatus;
    }
    return decision;
}

// Does not look at the endpoint filter; Gateway::handle calls it only for an upload that has
// passed the key and token checks.
bool Faults::takeUnauthorizedUpload() {
    std::lock_guard lock(m_mutex);
    if (m_unauthorizedUploads <= 0) {
        return false;
    }
    --m_unauthorizedUploads;
    return true;
}

bool Faults::emailQuotaUsedUp() const {
    std::lock_guard lock(m_mutex);
    return m_emailQuota;
}

std::optional<QString> Faults::update(const Fields& fields) {
    static const QStringList known = {
        QStringLiteral("fail_share"), QStringLiteral("fail_status"),          QStringLiteral("fail_next"),
        QStringLiteral("latency_ms"), QStringLiteral("unauthorized_uploads"), QStringLiteral("hang_next"),
        QStringLiteral("cut_next"),   QStringLiteral("rate_limit_next"),      QStringLiteral("email_quota"),
        QStringLiteral("endpoint")};
    // Names are checked before anything else, so a misspelt fault is reported instead of being
    // silently ignored.
    for (const QString& name : fields.names()) {
        if (!known.contains(name)) {
            return QStringLiteral("Unknown fault: %1 (known: %2)")
                .arg(name, known.join(QStringLiteral(", ")));
        }
    }

    QString error;
    // A field not given yields the current value, so an empty result can only mean bad input. When
    // several fields are bad, a later message overwrites an earlier one in `error`.
    auto count = [&](const QString& name, int current) -> std::optional<int> {
        if (!fields.has(name)) {
            return current;
        }
        const auto value = fields.integer(name, 0, 1000000, &error);
        return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
    };
    // Held from reading the current values until they are written back. Otherwise a request could
    // use up a counter in between, and the write would restore the old count.
    std::unique_lock lock(m_mutex);
    double failShare = m_failShare;
    if (fields.has(QStringLiteral("fail_share"))) {
        const auto share = fields.real(QStringLiteral("fail_share"), 0.0, 1.0, &error);
        if (!share) {
            return error;
        }
        failShare = *share;
    }
    const auto failStatus = fields.has(QStringLiteral("fail_status"))
                                ? fields.integer(QStringLiteral("fail_status"), 500, 599, &error)
                                : std::optional<qint64>(m_failStatus);
    const auto failNext = count(QStringLiteral("fail_next"), m_failNext);
    const auto latency = fields.has(QStringLiteral("latency_ms"))
                             ? fields.integer(QStringLiteral("latency_ms"), 0, 600000, &error)
                             : std::optional<qint64>(m_latencyMs);
    const auto unauthorized = count(QStringLiteral("unauthorized_uploads"), m_unauthorizedUploads);
    const auto hang = count(QStringLiteral("hang_next"), m_hangNext);
    const auto cut = count(QStringLiteral("cut_next"), m_cutNext);
    const auto rateLimit = count(QStringLiteral("rate_limit_next"), m_rateLimitNext);
    const auto quota = fields.has(QStringLiteral("email_quota"))
                           ? fields.boolean(QStringLiteral("email_quota"), &error)
                           : std::optional<bool>(m_emailQuota);
    if (!failStatus || !failNext || !latency || !unauthorized || !hang || !cut || !rateLimit || !quota) {
        return error;
    }
    // Without the field the old filter stays; with an empty text the list ends up empty, which
    // means all endpoints. "otp, token" gives two names, as blanks around each are trimmed.
    QStringList endpoints = m_endpoints;
    if (fields.has(QStringLiteral("endpoint"))) {
        endpoints.clear();
        for (const QString& part :
             fields.text(QStringLiteral("endpoint")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString name = part.trimmed();
            if (!endpointNamed(name)) {
                return QStringLiteral("endpoint must list some of otp, verify, token, mac-pair, fit-upload");
            }
            endpoints.append(name);
        }
    }

    // Every input has passed by now. No member is written before this point, which is what keeps a
    // refused update without effect.
    m_failShare = failShare;
    m_failStatus = static_cast<int>(*failStatus);
    m_failNext = *failNext;
    m_latencyMs = static_cast<int>(*latency);
    m_unauthorizedUploads = *unauthorized;
    m_hangNext = *hang;
    m_cutNext = *cut;
    m_rateLimitNext = *rateLimit;
    m_emailQuota = *quota;
    m_endpoints = endpoints;
    return std::nullopt;
}

// Puts the settings back to their initial values from the class. m_hanging is left alone because
// each waiting request lowers it itself on waking.
void Faults::clear() {
    {
        std::lock_guard lock(m_mutex);
        m_failShare = 0;
        m_failStatus = 503;
        m_failNext = 0;
        m_latencyMs = 0;
        m_unauthorizedUploads = 0;
        m_hangNext = 0;
        m_cutNext = 0;
        m_rateLimitNext = 0;
        m_emailQuota = false;
        m_endpoints.clear();
        // Marks this clear for the requests now in hang(), which compare the number with the one
        // they saw on entry.
        ++m_clears;
    }
    m_changed.notify_all();
}

// Waits for a clear that comes after entry: a request that arrives when m_clears is 3 goes on once
// it is no longer 3. Earlier clears do not release it. If the server is stopping the result is
// false, even when a clear came too.
bool Faults::hang() {
    std::unique_lock lock(m_mutex);
    const quint64 clears = m_clears;
    ++m_hanging;
    // The condition is tested again after each wake-up, so a spurious one does not release the
    // request. The wait gives up the mutex, leaving other calls free to run.
    m_changed.wait(lock, [&] { return m_stopping || m_clears != clears; });
    --m_hanging;
    return !m_stopping;
}

// Zero or less returns at once. A clear also wakes this wait, but the condition looks only at
// m_stopping, so latency already under way runs its full time.
void Faults::delay(int milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return m_stopping; });
}

// Nothing here resets m_stopping, so later calls to hang and delay return without waiting.
void Faults::shutdown() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
}

// Taken under one lock, so the values belong together. "hanging" is output only: update refuses it
// as an unknown fault.
QJsonObject Faults::toJson() const {
    std::lock_guard lock(m_mutex);
    return QJsonObject{{QStringLiteral("fail_share"), m_failShare},
                       {QStringLiteral("fail_status"), m_failStatus},
                       {QStringLiteral("fail_next"), m_failNext},
                       {QStringLiteral("latency_ms"), m_latencyMs},
                       {QStringLiteral("unauthorized_uploads"), m_unauthorizedUploads},
                       {QStringLiteral("hang_next"), m_hangNext},
                       {QStringLiteral("cut_next"), m_cutNext},
                       {QStringLiteral("rate_limit_next"), m_rateLimitNext},
                       {QStringLiteral("email_quota"), m_emailQuota},
                       {QStringLiteral("endpoint"), QJsonArray::fromStringList(m_endpoints)},
                       {QStringLiteral("hanging"), m_hanging}};
}

// A changed fail_status or endpoint filter does not count, since neither causes a fault by itself.
// Requests still hanging do count.
bool Faults::any() const {
    std::lock_guard lock(m_mutex);
    return m_failShare > 0 || m_failNext > 0 || m_latencyMs > 0 || m_unauthorizedUploads > 0 ||
           m_hangNext > 0 || m_cutNext > 0 || m_rateLimitNext > 0 || m_emailQuota || m_hanging > 0;
}

// The caller must already hold m_mutex. It is not recursive, so locking it again here would be an
// error.
bool Faults::appliesLocked(Endpoint endpoint) const {
    return m_endpoints.isEmpty() || m_endpoints.contains(endpointName(endpoint));
}

} // namespace velotta::devbackend
