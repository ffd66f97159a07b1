#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace velotta {

// How the backend answered one ride upload; every reply and every transport failure is one of these.
class UploadOutcome {
public:
    enum class Kind { saved, rejected, retryLater, unauthorized, unreachable };

    static UploadOutcome saved(std::optional<QString> rideId) {
        UploadOutcome o(Kind::saved);
        o.m_rideId = std::move(rideId);
        return o;
    }
    static UploadOutcome rejected(QString reason) { return UploadOutcome(Kind::rejected, std::move(reason)); }
    static UploadOutcome retryLater(QString reason) {
        return UploadOutcome(Kind::retryLater, std::move(reason));
    }
    static UploadOutcome unauthorized() { return UploadOutcome(Kind::unauthorized); }
    // The server could not be reached or is overloaded (no connection, time-out, 429, 502, 503, 504):
    // nothing was learnt about the ride itself, so it is not charged an attempt.
    static UploadOutcome unreachable(QString reason) {
        return UploadOutcome(Kind::unreachable, std::move(reason));
    }

    Kind kind() const { return m_kind; }
    const std::optional<QString>& rideId() const { return m_rideId; } // saved only
    const QString& reason() const { return m_reason; }                // rejected, retryLater and unreachable

    friend bool operator==(const UploadOutcome&, const UploadOutcome&) = default;

private:
    explicit UploadOutcome(Kind kind, QString reason = {})
        : m_kind(kind)
        , m_reason(std::move(reason)) {}
    Kind m_kind;
    std::optional<QString> m_rideId;
    QString m_reason;
};

} // namespace velotta
