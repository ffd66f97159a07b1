/*
 * Answers the phone pairing and ride upload calls, turning JSON bodies into operations on the
 * shared state and the results into JSON replies. Pairing goes from a start to repeated polls
 * until a session is handed out. An upload passes through size, Base64 and FIT checks before it
 * reaches the ride store. Each refusal writes its reply and returns at once, so later steps can
 * rely on the earlier checks.
 */
#include "functionsapi.h"

#include "clock.h"
#include "console.h"
#include "fitcheck.h"
#include "jsonbody.h"
#include "options.h"
#include "pairings.h"
#include "reply.h"
#include "riders.h"
#include "ridestore.h"
#include "sessions.h"

#include <httplib.h>

namespace velotta::devbackend {

namespace {
// Counted in UTF-16 units, as QString does.
constexpr qsizetype maxNameLength = 200;
}

// Only a reference is kept, so the state must outlive this object.
FunctionsApi::FunctionsApi(State& state)
    : m_state(state) {}

// Rounds up to whole groups of three bytes, each four characters in Base64: 10 bytes need (10 + 2)
// / 3 * 4 = 16. The auth limit is added as room for the JSON around the file.
qint64 FunctionsApi::uploadBodyLimit(qint64 maxUploadBytes) {
    return (maxUploadBytes + 2) / 3 * 4 + Gateway::authBodyLimit;
}

// The caller is ignored because pairing is how a device gets its session; a poll is identified by
// its code and secret instead.
void FunctionsApi::macPair(const httplib::Request& request, httplib::Response& response, const Caller&) {
    if (static_cast<qint64>(request.body.size()) > Gateway::authBodyLimit) {
        Reply::functionError(response, 413, QStringLiteral("Request body too large"));
        return;
    }
    QString error;
    const auto object = JsonBody::parse(request.body, &error);
    if (!object) {
        Reply::functionError(response, 400, QStringLiteral("The body must be a JSON object: %1").arg(error));
        return;
    }
    // A missing action becomes empty text and ends at the "Unknown action" reply.
    const QString action = JsonBody::text(*object, QStringLiteral("action")).value_or(QString());
    if (action == QLatin1String("start")) {
        const Pairings::Started started = m_state.pairings.start();
        // The link carries only the code. The secret goes to the device that started the pairing
        // and is left out of the console line.
        const QString link = m_state.origin + QStringLiteral("/pair/") + started.code;
        m_state.console.line(QStringLiteral("pairing %1 started; approve it at %2").arg(started.code, link));
        Reply::json(response, 200,
                    QJsonObject{{QStringLiteral("code"), started.code},
                                {QStringLiteral("secret"), started.secret},
                                {QStringLiteral("link"), link},
                                {QStringLiteral("expires_at"), Clock::iso(started.expiresAt)}});
        return;
    }
    if (action == QLatin1String("poll")) {
        const auto code = JsonBody::text(*object, QStringLiteral("code"));
        const auto secret = JsonBody::text(*object, QStringLiteral("secret"));
        if (!code || !secret) {
            Reply::functionError(response, 400, QStringLiteral("A poll needs \"code\" and \"secret\""));
            return;
        }
        const Pairings::PollResult poll = m_state.pairings.poll(*code, *secret);
        // Stays empty unless the pairing is approved and its rider is still found. Any other state
        // except waiting is therefore answered as "expired", including an approval whose rider no
        // longer exists.
        std::optional<Rider> rider;
        if (poll.state == Pairings::Poll::Approved) {
            rider = m_state.riders.find(poll.rider);
        }
        if (poll.state == Pairings::Poll::Waiting) {
            Reply::json(response, 200, QJsonObject{{QStringLiteral("status"), QStringLiteral("waiting")}});
        } else if (!rider) {
            Reply::json(response, 200, QJsonObject{{QStringLiteral("status"), QStringLiteral("expired")}});
        } else {
            // The session is started only now, when an approved poll can carry it back, and the
            // status is added to the usual session reply.
            QJsonObject reply = Reply::session(m_state.sessions.start(*rider), m_state.clock.now());
            reply.insert(QStringLiteral("status"), QStringLiteral("approved"));
            m_state.console.line(QStringLiteral("pairing %1 signed in %2").arg(*code, rider->email));
            Reply::json(response, 200, reply);
        }
        return;
    }
    Reply::functionError(response, 400, QStringLiteral("Unknown action: expected \"start\" or \"poll\""));
}

void FunctionsApi::fitUpload(const httplib::Request& request, httplib::Response& response,
                             const Caller& caller) {
    // The gateway lets the anonymous key through as a bearer token without a rider, so the sign-in
    // has to be required here.
    if (!caller.rider) {
        Reply::functionError(response, 401, QStringLiteral("Sign in to upload rides"));
        return;
    }
    const qint64 maxBytes = m_state.options.maxUploadBytes;
    // Bounds the whole body before JSON parsing; the file itself is measured more closely below.
    if (static_cast<qint64>(request.body.size()) > uploadBodyLimit(maxBytes)) {
        Reply::functionError(response, 413, QStringLiteral("The file is larger than %1 bytes").arg(maxBytes));
        return;
    }
    QString error;
    const auto object = JsonBody::parse(request.body, &error);
    if (!object) {
        Reply::functionError(response, 400, QStringLiteral("The body must be a JSON object: %1").arg(error));
        return;
    }
    const auto file = JsonBody::text(*object, QStringLiteral("file"));
    if (!file) {
        Reply::functionError(response, 400, QStringLiteral("The body has no \"file\" text"));
        return;
    }
    // Blanks are collapsed first, so a name made only of spaces also becomes "Ride". Cutting comes
    // last and limits what is stored.
    QString name = JsonBody::text(*object, QStringLiteral("name")).value_or(QString()).simplified();
    if (name.isEmpty()) {
        name = QStringLiteral("Ride");
    }
    name.truncate(maxNameLength);

    // Refuse an oversized file before decoding it: three bytes for every four characters.
    const qint64 encoded = file->size();
    // Padding can stand for up to two bytes, hence the minus 2. With a limit of 10, 16 characters
    // give 16 / 4 * 3 - 2 = 10 and go on, while 20 give 13 and are refused. The estimate may let a
    // slightly larger file pass, which the check on the decoded size catches.
    if (encoded / 4 * 3 - 2 > maxBytes) {
        Reply::functionError(response, 413, QStringLiteral("The file is larger than %1 bytes").arg(maxBytes));
        return;
    }
    const auto result =
        QByteArray::fromBase64Encoding(file->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Only the standard alphabet is accepted; "-" and "_" belong to the URL-safe variant.
    if (!result || file->contains(QLatin1Char('-')) || file->contains(QLatin1Char('_'))) {
        Reply::functionError(response, 422, QStringLiteral("The file is not valid Base64"));
        return;
    }
    const QByteArray* decoded = &result.decoded;
    // The exact limit: 12 bytes also encode to 16 characters, so with a limit of 10 they get past
    // the estimate and stop here.
    if (decoded->size() > maxBytes) {
        Reply::functionError(response, 413, QStringLiteral("The file is larger than %1 bytes").arg(maxBytes));
        return;
    }
    // Runs before storing, so a damaged file never reaches the ride store through this call.
    if (const auto reason = FitCheck::problem(*decoded)) {
        Reply::functionError(response, 422, *reason);
        return;
    }
    const RideStore::Stored stored = m_state.rides.store(*decoded, name, *caller.rider);
    if (!stored.ride) {
        Reply::functionError(response, 500, QStringLiteral("The ride could not be stored; try again later"));
        return;
    }
    m_state.console.line(
        QStringLiteral("%1: \"%2\", %3 bytes, from %4, id %5")
            .arg(stored.duplicate ? QStringLiteral("ride already stored") : QStringLiteral("ride stored"),
                 stored.ride->name)
            .arg(stored.ride->size)
            .arg(*caller.rider, stored.ride->id));
    // A duplicate gets the same success reply with the stored ride's id, so a client that repeats
    // an upload need not treat it as an error.
    Reply::json(response, 200,
                QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("id"), stored.ride->id}});
}

} // namespace velotta::devbackend
