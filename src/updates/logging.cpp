/*
 * Defines the shared log category; by default only warnings and worse appear.
 */
#include "updates/logging.h"

namespace velotta {

Q_LOGGING_CATEGORY(logUpdates, "velotta.updates", QtWarningMsg)

} // namespace velotta
