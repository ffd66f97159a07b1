#pragma once

#include <QDateTime>
#include <compare>
#include <functional>

namespace velotta {

// A wall-clock instant, kept as seconds since 2001-01-01 00:00:00 UTC: the reference date of every
// time the app stores, so stored values round-trip without loss.
class Instant {
public:
    constexpr Instant() = default;

    static constexpr double unixOffset = 978307200.0; // 2001-01-01 in Unix seconds

    static constexpr Instant fromReferenceSeconds(double seconds) { return Instant(seconds); }
    static constexpr Instant fromUnixSeconds(double seconds) { return Instant(seconds - unixOffset); }
    static Instant fromDateTime(const QDateTime& time);
    static Instant now();
    // 0001-01-01 00:00:00 UTC, what a listing without a modification time reports.
    static constexpr Instant distantPast() { return Instant(-63113904000.0); }

    constexpr double referenceSeconds() const { return m_seconds; }
    constexpr double unixSeconds() const { return m_seconds + unixOffset; }
    QDateTime toDateTime() const;

    constexpr Instant operator+(double seconds) const { return Instant(m_seconds + seconds); }
    constexpr Instant operator-(double seconds) const { return Instant(m_seconds - seconds); }
    // The distance in seconds from b to a.
    friend constexpr double operator-(Instant a, Instant b) { return a.m_seconds - b.m_seconds; }
    friend constexpr auto operator<=>(Instant, Instant) = default;

private:
    constexpr explicit Instant(double seconds)
        : m_seconds(seconds) {}
    double m_seconds = 0.0;
};

// The clock a component reads; tests inject a fake one.
using Clock = std::function<Instant()>;

} // namespace velotta
