#pragma once

#include "core/ridersession.h"
#include "core/signinerror.h"
#include "core/uploadoutcome.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velotta {

// The two backend calls a sync pass makes. VelottaAPI implements them over HTTPS; keeping the seam
// here keeps the sync core free of network code.
class SyncBackend {
public:
    virtual ~SyncBackend() = default;

    // The name every uploaded ride is given.
    static inline const QString rideName = QStringLiteral("Zwift ride");

    // The renewed session; nothing when the backend refused the refresh token; SignInError::network
    // for anything else (no reply, server error, unusable reply).
    virtual QCoro::Task<SignInResult<std::optional<RiderSession>>> refresh(RiderSession session) const = 0;

    // Never fails: no reply at all is retryLater("No connection").
    virtual QCoro::Task<UploadOutcome> upload(QByteArray fit, QString accessToken, QString name) const = 0;

    // Aborts the requests the calling thread has in flight, so that a stop does not wait on a slow
    // server; each aborted call then finishes as if the connection had been lost.
    virtual void cancelInFlight() const {}

    // Lets go of the buffers kept on the calling thread for the next upload; called when no pass runs.
    virtual void releaseScratch() const {}
};

} // namespace velotta
