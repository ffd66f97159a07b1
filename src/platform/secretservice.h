#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace velotta {

// Whether the desktop has a Secret Service (the keyring the sign-in is kept in) at all: a session
// bus on which a keyring runs or can be started on demand. Many tiling desktops start none; then
// the keyring is not merely locked or slow, and waiting for it is pointless.
namespace SecretService {

enum class Presence {
    present, // running, or startable by the bus
    missing, // the session bus knows no Secret Service
    noBus,   // there is no session bus to ask
};

// Asks the session bus (or the bus at `busAddress`, for tests) without blocking.
QCoro::Task<Presence> presence(QString busAddress = QString());

} // namespace SecretService

} // namespace velotta
