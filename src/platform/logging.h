#pragma once

#include <QLoggingCategory>

namespace velotta {

// The platform's logging categories, silent unless turned on (QT_LOGGING_RULES="velotta.*=true").
// Nothing logged here ever holds a token, a code or a pairing secret: only states, paths and
// error texts of the system.
Q_DECLARE_LOGGING_CATEGORY(logStore) // "velotta.store": the secret store holding the rider's session
Q_DECLARE_LOGGING_CATEGORY(logWatch) // "velotta.watch": the folder watch and network reachability
// "velotta.onecopy": the single-copy guard, its locks and its socket
Q_DECLARE_LOGGING_CATEGORY(lcOneCopy)

} // namespace velotta
