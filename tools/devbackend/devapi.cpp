/*
 * Lets tests and scripts read and steer the shared State over HTTP, with replies in JSON. The
 * reading handlers copy store contents into arrays or objects, with times in ISO form. Those that
 * take a body parse it with Fields, stop at the first problem with an error object, and touch a
 * store only after that. Approving a pairing and revoking sessions sit in two static methods that
 * return a status and a sentence, so each caller shapes its own reply. Host and origin checks come
 * earlier, in the wrapper that DevBackend::installRoutes puts around these handlers.
 */
#include "devapi.h"

#include "clock.h"
#include "console.h"
#include "faults.h"
#include "fields.h"
#include "mailbox.h"
#include "pairings.h"
#include "reply.h"
#include "requestlog.h"
#include "riders.h"
#include "ridestore.h"
#include "sessions.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <httplib.h>

namespace velotta::devbackend {

namespace {

// The rider an approval falls back to when no e-mail is given. DevBackend::open registers the same
// address under its own constant, so the two must stay equal or such approvals end in 404.
const QString demoRider = QStringLiteral("rider@velotta.test");

// Sends a list as a bare top-level array with status 200; an empty store gives [] and not an
// error.
void jsonArray(httplib::Response& response, const QJsonArray& array) {
    response.status = 200;
    response.set_content(QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json");
}

void devError(httplib::Response& response, int status, const QString& error) {
    Reply::json(response, status, QJsonObject{{QStringLiteral("error"), error}});
}

// Text of one capture group of the route's pattern. Group 0 is the whole path, so handlers ask for
// 1: for /_dev/pairings/AB12/approve that is AB12. An index past the last group gives an empty
// string.
QString match(const httplib::Request& request, size_t index) {
    return index < request.matches.size() ? QString::fromStdString(request.matches[index].str()) : QString();
}

// The session count is looked up by e-mail at the time of the call, so it can differ between two
// replies for an unchanged rider. Only the presence of a password is reported.
QJsonObject riderJson(State& state, const Rider& rider) {
    return QJsonObject{{QStringLiteral("id"), rider.id},
                       {QStringLiteral("email"), rider.email},
                       {QStringLiteral("kind"), rider.kind},
                       {QStringLiteral("confirmed"), rider.confirmed},
                       {QStringLiteral("has_password"), rider.hasPassword},
                       {QStringLiteral("active_sessions"), state.sessions.activeCount(rider.email)}};
}

// The link is built on state.origin, which is filled in once the server has its port. A pairing
// without a rider carries JSON null there, so readers can tell it from a name.
QJsonObject pairingJson(State& state, const PairingInfo& pairing) {
    return QJsonObject{
        {QStringLiteral("code"), pairing.code},
        {QStringLiteral("link"), state.origin + QStringLiteral("/pair/") + pairing.code},
        {QStringLiteral("created_at"), Clock::iso(pairing.createdAt)},
        {QStringLiteral("expires_at"), Clock::iso(pairing.expiresAt)},
        {QStringLiteral("status"), pairing.status},
        {QStringLiteral("rider"), pairing.rider.isEmpty() ? QJsonValue() : QJsonValue(pairing.rider)}};
}

} // namespace

DevApi::DevApi(State& state)
    : m_state(state) {}

// The list is kept by hand, separate from the routes in DevBackend::installRoutes, so a route
// added there shows up here only if it is added to this array too.
void DevApi::index(const httplib::Request&, httplib::Response& response) {
    const QJsonArray endpoints{
        QStringLiteral("GET /_dev/inbox[?email=ADDRESS]"),
        QStringLiteral("GET /_dev/rides"),
        QStringLiteral("GET /_dev/requests[?since=SEQ]"),
        QStringLiteral("DELETE /_dev/requests"),
        QStringLiteral("GET /_dev/riders"),
        QStringLiteral("POST /_dev/riders  email, password?, confirmed?"),
        QStringLiteral("POST /_dev/riders/<email>/revoke"),
        QStringLiteral("GET /_dev/pairings"),
        QStringLiteral("POST /_dev/pairings/<code>/approve  email?"),
        QStringLiteral("GET /_dev/faults"),
        QStringLiteral(
            "POST /_dev/faults  fail_share, fail_status, fail_next, latency_ms, unauthorized_uploads, "
            "hang_next, cut_next, rate_limit_next, email_quota, endpoint"),
        QStringLiteral("DELETE /_dev/faults (or POST /_dev/faults/clear)"),
        QStringLiteral("GET /_dev/clock"),
        QStringLiteral("POST /_dev/clock  advance (seconds)")};
    Reply::json(response, 200, QJsonObject{{QStringLiteral("endpoints"), endpoints}});
}

void DevApi::inbox(const httplib::Request& request, httplib::Response& response) {
    // The address is normalised before the exact comparison below, so it has to end up in the same
    // form as the stored recipient. An empty filter lists all mail.
    const QString filter = Riders::normalise(QString::fromStdString(request.get_param_value("email")));
    // Read once, so the state of every mail in the reply is judged at the same instant.
    const Millis now = m_state.clock.now();
    QJsonArray list;
    for (const Mail& mail : m_state.mailbox.mails()) {
        if (!filter.isEmpty() && mail.to != filter) {
            continue;
        }
        list.append(QJsonObject{{QStringLiteral("seq"), mail.seq},
                                {QStringLiteral("to"), mail.to},
                                {QStringLiteral("code"), mail.code},
                                {QStringLiteral("sent_at"), Clock::iso(mail.sentAt)},
                                {QStringLiteral("expires_at"), Clock::iso(mail.expiresAt)},
                                {QStringLiteral("state"), mail.stateText(now)}});
    }
    jsonArray(response, list);
}

void DevApi::rides(const httplib::Request&, httplib::Response& response) {
    QJsonArray list;
    for (const Ride& ride : m_state.rides.all()) {
        list.append(QJsonObject{{QStringLiteral("id"), ride.id},
                                {QStringLiteral("name"), ride.name},
                                {QStringLiteral("size"), ride.size},
                                {QStringLiteral("sha256"), ride.sha256},
                                {QStringLiteral("received_at"), Clock::iso(ride.receivedAt)},
                                {QStringLiteral("rider"), ride.rider}});
    }
    jsonArray(response, list);
}

void DevApi::requests(const httplib::Request& request, httplib::Response& response) {
    // toLongLong() gives 0 for a missing or non-numeric value, so since=abc acts like since=0 and
    // is not refused.
    const qint64 since = QString::fromStdString(request.get_param_value("since")).toLongLong();
    QJsonArray list;
    for (const LoggedRequest& entry : m_state.log.since(since)) {
        list.append(entry.toJson());
    }
    jsonArray(response, list);
}

void DevApi::clearRequests(const httplib::Request&, httplib::Response& response) {
    m_state.log.clear();
    Reply::json(response, 200, QJsonObject{{QStringLiteral("cleared"), true}});
}

void DevApi::riders(const httplib::Request&, httplib::Response& response) {
    QJsonArray list;
    for (const Rider& rider : m_state.riders.all()) {
        list.append(riderJson(m_state, rider));
    }
    jsonArray(response, list);
}

// Checks the body, the address and the confirmed flag in that order and answers 400 at the first
// failure; the rider is added only after all of them pass, so a refused request leaves the store
// unchanged.
void DevApi::addRider(const httplib::Request& request, httplib::Response& response) {
    QString error;
    const auto fields = Fields::from(request, &error);
    if (!fields) {
        devError(response, 400, error);
        return;
    }
    const QString email = Riders::normalise(fields->text(QStringLiteral("email")));
    if (!Riders::isValidEmail(email)) {
        devError(response, 400, QStringLiteral("email must be an e-mail address"));
        return;
    }
    // Without the field a rider counts as confirmed; a test that needs an unconfirmed one must
    // send it explicitly. A value that does not read as a boolean is an error and does not fall
    // back to this default.
    bool confirmed = true;
    if (fields->has(QStringLiteral("confirmed"))) {
        const auto value = fields->boolean(QStringLiteral("confirmed"), &error);
        if (!value) {
            devError(response, 400, error);
            return;
        }
        confirmed = *value;
    }
    // Stays absent when the field is missing or empty, so an empty password means a rider without
    // one, not a rider whose password is the empty string.
    std::optional<QString> password;
    if (fields->has(QStringLiteral("password")) && !fields->text(QStringLiteral("password")).isEmpty()) {
        password = fields->text(QStringLiteral("password"));
    }
    const Rider rider = m_state.riders.add(email, QStringLiteral("added"), confirmed, password);
    m_state.console.line(QStringLiteral("rider added: %1").arg(rider.email));
    Reply::json(response, 200, riderJson(m_state, rider));
}

// Group 1 of the path is the rider's e-mail. It is normalised again for the reply because
// revokeRider hands back only a status and a sentence.
void DevApi::revoke(const httplib::Request& request, httplib::Response& response) {
    const auto [status, message] = revokeRider(m_state, match(request, 1));
    if (status != 200) {
        devError(response, status, message);
        return;
    }
    Reply::json(response, 200,
                QJsonObject{{QStringLiteral("email"), Riders::normalise(match(request, 1))},
                            {QStringLiteral("message"), message}});
}

void DevApi::pairings(const httplib::Request&, httplib::Response& response) {
    QJsonArray list;
    for (const PairingInfo& pairing : m_state.pairings.all()) {
        list.append(pairingJson(m_state, pairing));
    }
    jsonArray(response, list);
}

// The code comes from the path and the e-mail from the body. A blank e-mail is passed on as it is,
// since approvePairing picks the fallback rider.
void DevApi::approve(const httplib::Request& request, httplib::Response& response) {
    QString error;
    const auto fields = Fields::from(request, &error);
    if (!fields) {
        devError(response, 400, error);
        return;
    }
    const QString code = match(request, 1);
    const auto [status, message] = approvePairing(m_state, code, fields->text(QStringLiteral("email")));
    if (status != 200) {
        devError(response, status, message);
        return;
    }
    // Looked up again after the approval, so the reply shows the pairing's new state. The
    // dereference relies on status 200 coming only from a pairing the store has just approved.
    QJsonObject reply = pairingJson(m_state, *m_state.pairings.find(code));
    reply.insert(QStringLiteral("message"), message);
    Reply::json(response, 200, reply);
}

void DevApi::faults(const httplib::Request&, httplib::Response& response) {
    Reply::json(response, 200, m_state.faults.toJson());
}

void DevApi::setFaults(const httplib::Request& request, httplib::Response& response) {
    QString error;
    const auto fields = Fields::from(request, &error);
    if (!fields) {
        devError(response, 400, error);
        return;
    }
    // update() returns a sentence when it refuses the fields and nothing when it accepts them, so
    // a value here means failure.
    if (const auto problem = m_state.faults.update(*fields)) {
        devError(response, 400, *problem);
        return;
    }
    // One snapshot serves both the console line and the reply, so the two agree even if another
    // request changes the faults in between.
    const QJsonObject now = m_state.faults.toJson();
    m_state.console.line(QStringLiteral("faults: %1")
                             .arg(QString::fromUtf8(QJsonDocument(now).toJson(QJsonDocument::Compact))));
    Reply::json(response, 200, now);
}

// Answers with the settings read back after clearing, in the same shape as faults() and
// setFaults().
void DevApi::clearFaults(const httplib::Request&, httplib::Response& response) {
    m_state.faults.clear();
    m_state.console.line(QStringLiteral("faults cleared"));
    Reply::json(response, 200, m_state.faults.toJson());
}

// The offset is the sum of all advances so far, not the size of the last one.
void DevApi::clock(const httplib::Request&, httplib::Response& response) {
    Reply::json(response, 200,
                QJsonObject{{QStringLiteral("now"), Clock::iso(m_state.clock.now())},
                            {QStringLiteral("offset_ms"), m_state.clock.offset()}});
}

void DevApi::advanceClock(const httplib::Request& request, httplib::Response& response) {
    QString error;
    const auto fields = Fields::from(request, &error);
    if (!fields) {
        devError(response, 400, error);
        return;
    }
    // Accepts 0 to 315,360,000 seconds, which is ten years of 365 days, per request. Repeated
    // requests add up, so the total offset may go beyond that.
    const auto seconds = fields->real(QStringLiteral("advance"), 0.0, 10.0 * 365 * 24 * 3600, &error);
    if (!seconds) {
        devError(response, 400, error);
        return;
    }
    // Fractions of a second count down to the millisecond: 1.5 becomes 1500, while 0.0004 is cut
    // to 0, which Clock::advance ignores.
    m_state.clock.advance(static_cast<Millis>(*seconds * 1000.0));
    // Replies with the clock as it stands after the move, so the caller need not ask for it
    // separately.
    clock(request, response);
}

// Takes the paths under /_dev that no earlier route matched, which is why it has to be registered
// after them.
void DevApi::notFound(const httplib::Request&, httplib::Response& response) {
    devError(response, 404, QStringLiteral("No such developer endpoint; GET /_dev lists them"));
}

// The rider is checked before the code, so a request with both unknown gets the 404 about the
// rider. An e-mail of only spaces counts as none and selects the demo rider.
std::pair<int, QString> DevApi::approvePairing(State& state, const QString& code, const QString& email) {
    const QString address = email.trimmed().isEmpty() ? demoRider : Riders::normalise(email);
    if (!state.riders.find(address)) {
        return {404, QStringLiteral("No rider %1").arg(address)};
    }
    // The store decides and records the approval in one call, and each outcome gets its own
    // status, so a script can tell an unknown code (404) from an expired (410) or already used one
    // (409).
    switch (state.pairings.approve(code, address)) {
    case Pairings::Approval::Approved:
        state.console.line(QStringLiteral("pairing %1 approved for %2").arg(code, address));
        return {200, QStringLiteral("Pairing %1 approved for %2").arg(code, address)};
    case Pairings::Approval::NotFound:
        return {404, QStringLiteral("No pairing %1").arg(code)};
    case Pairings::Approval::Expired:
        return {410, QStringLiteral("Pairing %1 has expired").arg(code)};
    case Pairings::Approval::AlreadyApproved:
        return {409, QStringLiteral("Pairing %1 was already approved").arg(code)};
    }
    // Every case above returns, so this is reached only for a value that none of them names.
    // Leaving out a default case lets the compiler warn about such a value.
    return {500, QString()};
}

// Revokes first and looks for the rider afterwards, because the number of ended sessions decides
// whether an unknown address is an error. A listed rider with no sessions gets 200 and "0
// session(s)"; an unlisted one gets 404 only if nothing was ended.
std::pair<int, QString> DevApi::revokeRider(State& state, const QString& email) {
    const QString address = Riders::normalise(email);
    const int ended = state.sessions.revoke(address);
    // Sessions kept from an earlier run may belong to a rider this run does not list.
    if (ended == 0 && !state.riders.find(address)) {
        return {404, QStringLiteral("No rider %1").arg(address)};
    }
    state.console.line(QStringLiteral("sessions of %1 revoked (%2)").arg(address).arg(ended));
    return {200, QStringLiteral("%1 session(s) of %2 ended").arg(ended).arg(address)};
}

} // namespace velotta::devbackend
