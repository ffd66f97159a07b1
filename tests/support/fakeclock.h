#pragma once

#include "core/instant.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace velotta::test {

// A clock the test moves by hand; safe to read from the engine's thread.
class FakeClock {
public:
    explicit FakeClock(Instant start = Instant::fromReferenceSeconds(800'000'000.0))
        : m_state(std::make_shared<std::atomic<double>>(start.referenceSeconds())) {}

    Instant now() const { return Instant::fromReferenceSeconds(m_state->load()); }
    // Time passes: both the wall clock and the monotonic one move.
    void advance(double seconds) {
        m_state->store(m_state->load() + seconds);
        m_steady->store(m_steady->load() + static_cast<long long>(seconds * 1000));
    }
    // The wall clock is set (by hand or by a time service); the monotonic one stays.
    void set(Instant at) { m_state->store(at.referenceSeconds()); }

    Clock clock() const {
        return [state = m_state] { return Instant::fromReferenceSeconds(state->load()); };
    }
    // Milliseconds on a clock that only advance() moves.
    std::function<std::chrono::milliseconds()> steady() const {
        return [state = m_steady] { return std::chrono::milliseconds(state->load()); };
    }

private:
    std::shared_ptr<std::atomic<double>> m_state;
    std::shared_ptr<std::atomic<long long>> m_steady = std::make_shared<std::atomic<long long>>(5'000'000);
};

} // namespace velotta::test
