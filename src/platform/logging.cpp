/*
 * Defines the logging categories, each passing warnings and worse unless logging rules differ.
 */
#include "platform/logging.h"

namespace velotta {

Q_LOGGING_CATEGORY(logStore, "velotta.store", QtWarningMsg)
Q_LOGGING_CATEGORY(logWatch, "velotta.watch", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOneCopy, "velotta.onecopy", QtWarningMsg)

} // namespace velotta
