#pragma once

#include "platform/reachability.h"

namespace velotta::test {

// Reachability that the test sets: setOnline(false), then setOnline(true) to bring the network back.
class FakeReachability : public Reachability {
public:
    explicit FakeReachability(bool online = true, QObject* parent = nullptr)
        : Reachability(online, parent) {}

    using Reachability::setOnline;
};

} // namespace velotta::test
