#pragma once

#include <QLoggingCategory>

namespace velotta {

// "velotta.updates": why a check or an installation ended as it did, and what the start-up repair of
// an interrupted replacement did. Failures of an installation are warnings; the rest is informational
// (QT_LOGGING_RULES="velotta.updates.info=true"). Only paths, URLs, builds and system error texts.
Q_DECLARE_LOGGING_CATEGORY(logUpdates)

} // namespace velotta
