#pragma once

#include "core/instant.h"

#include <atomic>
#include <memory>

namespace velotta::test {

// A clock the test moves by hand; safe to read from the engine's thread.
class FakeClock {
public:
    explicit FakeClock(Instant start = Instant::fromReferenceSeconds(800'000'000.0))
        : m_state(std::make_shared<std::atomic<double>>(start.referenceSeconds())) {}

    Instant now() const { return Instant::fromReferenceSeconds(m_state->load()); }
    void advance(double seconds) { m_state->store(m_state->load() + seconds); }
    void set(Instant at) { m_state->store(at.referenceSeconds()); }

    Clock clock() const {
        return [state = m_state] { return Instant::fromReferenceSeconds(state->load()); };
    }

private:
    std::shared_ptr<std::atomic<double>> m_state;
};

} // namespace velotta::test
