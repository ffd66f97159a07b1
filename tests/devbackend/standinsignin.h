#pragma once

#include "backend/velottaapi.h"
#include "support/awaiting.h"
#include "support/standin/httpclient.h"

#include <QJsonArray>
#include <QJsonObject>

namespace velotta::test {

// Signs a rider in by e-mailed code, as the app does, reading the code from the stand-in's inbox.
// The stand-in gives each address one code a minute, so each test signs in a rider of its own.
inline RiderSession signInByCode(const VelottaAPI& api, HttpClient& stand, const QString& email) {
    const auto sent = awaitTask(api.sendCode(email));
    if (!sent) {
        qFatal("sending a code failed: %s", qPrintable(sent.error().message()));
    }
    const QJsonArray inbox = stand.get("/_dev/inbox?email=" + email).array();
    const QString code = inbox.last().toObject().value("code").toString();
    auto session = awaitTask(api.verify(email, code));
    if (!session) {
        qFatal("verifying the code failed: %s", qPrintable(session.error().message()));
    }
    return session.value();
}

} // namespace velotta::test
