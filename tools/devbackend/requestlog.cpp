/*
 * Keeps a bounded, in-memory history of requests whose header and query values pass through
 * masking before they are stored. A request gets its entry and sequence number from begin(), and
 * that number is the handle with which setOutcome() and finish() later update the same entry.
 * Readers poll with since(), passing the last number they saw. One mutex guards the entries and
 * the counter, so requests can be logged and read from different threads.
 */
#include "requestlog.h"

#include <QUrlQuery>

namespace velotta::devbackend {

namespace {
// Once a 501st entry is added the oldest one is dropped, which bounds memory over a long run.
constexpr size_t keptEntries = 500;

// The shared anonymous key is named as such, so a reader can tell it from a personal token; of
// other values just the length is shown.
QString describe(const QString& secret, const QString& anonKey) {
    if (secret == anonKey) {
        return QStringLiteral("[publishable key]");
    }
    return QStringLiteral("[hidden, %1 characters]").arg(secret.size());
}
} // namespace

QJsonObject LoggedRequest::toJson() const {
    QJsonObject headerObject;
    for (const auto& [name, value] : headers) {
        // A JSON object holds one value per name, so repeated headers are joined: "a" and "b"
        // under one name become "a, b".
        const QString existing = headerObject.value(name).toString();
        headerObject.insert(name, existing.isEmpty() ? value : existing + QStringLiteral(", ") + value);
    }
    return QJsonObject{{QStringLiteral("seq"), seq},
                       {QStringLiteral("at"), Clock::iso(at)},
                       {QStringLiteral("method"), method},
                       {QStringLiteral("path"), target},
                       {QStringLiteral("headers"), headerObject},
                       {QStringLiteral("body_size"), bodySize},
                       {QStringLiteral("status"), status == 0 ? QJsonValue() : QJsonValue(status)},
                       {QStringLiteral("outcome"), outcome}};
}

RequestLog::RequestLog(const Clock& clock, QString anonKey)
    : m_clock(clock)
    , m_anonKey(std::move(anonKey)) {}

qint64 RequestLog::begin(const QString& method, const QString& target,
                         const QList<QPair<QString, QString>>& headers, qint64 bodySize) {
    LoggedRequest entry;
    entry.at = m_clock.now();
    entry.method = method;
    entry.target = maskTarget(target);
    for (const auto& [name, value] : headers) {
        const QString lower = name.toLower();
        entry.headers.append({lower, mask(lower, value, m_anonKey)});
    }
    entry.bodySize = bodySize;
    entry.outcome = QStringLiteral("pending");
    // Masking is done by now, so the lock covers just the numbering and the append. Both must
    // share one lock, or entries could land in the deque out of sequence order.
    std::lock_guard lock(m_mutex);
    entry.seq = m_nextSeq++;
    m_entries.push_back(entry);
    while (m_entries.size() > keptEntries) {
        m_entries.pop_front();
    }
    return entry.seq;
}

void RequestLog::setOutcome(qint64 seq, const QString& outcome) {
    std::lock_guard lock(m_mutex);
    // Searched from the newest end, where an unfinished request is likely to be. If the entry was
    // dropped or cleared in the meantime, the update is silently ignored.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->seq == seq) {
            it->outcome = outcome;
            return;
        }
    }
}

void RequestLog::finish(qint64 seq, int status, const QString& outcome) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->seq == seq) {
            it->status = status;
            it->outcome = outcome;
            return;
        }
    }
}

QList<LoggedRequest> RequestLog::since(qint64 seq) const {
    std::lock_guard lock(m_mutex);
    QList<LoggedRequest> list;
    for (const LoggedRequest& entry : m_entries) {
        // Numbers start at 1, so passing 0 returns everything still kept.
        if (entry.seq > seq) {
            list.append(entry);
        }
    }
    return list;
}

void RequestLog::clear() {
    std::lock_guard lock(m_mutex);
    // The counter is not reset, so a reader's last seen number stays valid and later requests
    // still count as newer.
    m_entries.clear();
}

QString RequestLog::mask(const QString& lowerName, const QString& value, const QString& anonKey) {
    if (lowerName == QLatin1String("authorization") || lowerName == QLatin1String("proxy-authorization")) {
        // The scheme stays readable and the credential is hidden: "Bearer abcdef" becomes "Bearer
        // [hidden, 6 characters]". Without a scheme the whole value is described.
        const qsizetype space = value.indexOf(QLatin1Char(' '));
        if (space > 0) {
            return value.left(space) + QLatin1Char(' ') + describe(value.mid(space + 1).trimmed(), anonKey);
        }
        return describe(value, anonKey);
    }
    if (lowerName == QLatin1String("apikey") || lowerName == QLatin1String("cookie") ||
        lowerName == QLatin1String("x-api-key")) {
        return describe(value, anonKey);
    }
    return value;
}

QString RequestLog::maskTarget(const QString& target) {
    const qsizetype question = target.indexOf(QLatin1Char('?'));
    if (question < 0) {
        return target;
    }
    QUrlQuery query(target.mid(question + 1));
    bool changed = false;
    // queryItems() returns a copy, so the query can be changed inside the loop. Names match by
    // substring, so "access_token" and "apikey" are both caught. A masked item moves to the end,
    // and repeats of one name collapse into a single item.
    for (auto [name, value] : query.queryItems(QUrl::FullyEncoded)) {
        const QString lower = name.toLower();
        if (lower.contains(QLatin1String("token")) || lower.contains(QLatin1String("key")) ||
            lower.contains(QLatin1String("secret")) || lower.contains(QLatin1String("password"))) {
            query.removeAllQueryItems(name);
            query.addQueryItem(name, QStringLiteral("[hidden]"));
            changed = true;
        }
    }
    // A target with nothing to hide is returned exactly as it arrived, not re-encoded.
    return changed ? target.left(question + 1) + query.toString(QUrl::FullyEncoded) : target;
}

} // namespace velotta::devbackend
