#pragma once

#include "core/fitfile.h"
#include "core/instant.h"

#include <QList>
#include <QString>
#include <optional>

namespace velotta {

class Ledger;

// Which files in the activities folder are finished rides, and which of them a pass sends now.
namespace ReadyFiles {

inline constexpr char inProgressPrefix[] = "inprogress";
inline constexpr qint64 minBytes = 2048;
inline constexpr double settle = 60.0; // seconds a file must stay unchanged

bool isFinishedRide(const FitFile& file, Instant now);

// The ".fit" regular files directly inside folder, in listing order; nothing when folder is empty or
// cannot be listed.
std::optional<QList<FitFile>> list(const QString& folder);

// The finished rides the ledger says are due, oldest first (ties by name).
QList<FitFile> toSend(const QList<FitFile>& files, Instant now, const Ledger& ledger);

} // namespace ReadyFiles
} // namespace velotta
