#pragma once

#include "core/instant.h"

#include <QString>

namespace velotta {

// One candidate ride file as the folder listing describes it.
struct FitFile {
    QString name;
    qint64 size = 0;
    Instant modified = Instant::distantPast();

    // The ride's identity in the ledger: the name and the size, so a rewritten file is a new ride.
    QString key() const;

    friend bool operator==(const FitFile&, const FitFile&) = default;
};

} // namespace velotta
