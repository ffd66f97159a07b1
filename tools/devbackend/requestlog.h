#pragma once

#include "clock.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <deque>
#include <mutex>

namespace velotta::devbackend {

// One request as it arrived, with every secret masked.
struct LoggedRequest {
    qint64 seq = 0;
    Millis at = 0;
    QString method;
    QString target;                         // path and query
    QList<QPair<QString, QString>> headers; // lower-case names, masked values
    qint64 bodySize = 0;
    int status = 0;  // 0 until answered
    QString outcome; // "pending", "hanging", "answered", "cut"

    QJsonObject toJson() const;
};

// The latest requests to the backend endpoints (the developer pages and /_dev are not logged).
class RequestLog {
public:
    RequestLog(const Clock& clock, QString anonKey);

    qint64 begin(const QString& method, const QString& target, const QList<QPair<QString, QString>>& headers,
                 qint64 bodySize);
    void setOutcome(qint64 seq, const QString& outcome);
    void finish(qint64 seq, int status, const QString& outcome);
    // Entries after `seq`, oldest first.
    QList<LoggedRequest> since(qint64 seq) const;
    void clear();

    // A header's value as it may be shown: keys, tokens and cookies are replaced by a description.
    static QString mask(const QString& lowerName, const QString& value, const QString& anonKey);
    // The request target with secret query values hidden.
    static QString maskTarget(const QString& target);

private:
    const Clock& m_clock;
    const QString m_anonKey;
    mutable std::mutex m_mutex;
    std::deque<LoggedRequest> m_entries;
    qint64 m_nextSeq = 1;
};

} // namespace velotta::devbackend
