/*
 * Starts a phone pairing, polls it, and reads the dates its replies carry. Each public call hands
 * a copy of the client to a static coroutine, which posts a JSON action without a bearer token and
 * passes status, body and the client's clock to a reply rule that does no I/O. Starting comes
 * first: the code and secret it returns are what a poll sends back to name the pairing. An
 * approved poll carries the session itself, read by the same parser as the sign-in replies.
 */
#include "backend/velottaapi.h"

#include <QCoreApplication>
#include <QDate>
#include <QJsonDocument>
#include <QRegularExpression>

namespace velotta {

namespace {

// Translated on each call rather than kept in a static, so the text follows the language in use at
// that moment.
const QString cannotShowCode() {
    return QCoreApplication::translate("VelottaAPI",
                                       "Couldn't show a code. Check your connection and try again.");
}

} // namespace

// The internet date-and-time form (RFC 3339), with or without fractional seconds:
// 2025-03-01T09:30:00.250Z, 2025-03-01T09:30:00Z, 2025-03-01T10:30:00+01:00. A time without a zone
// is refused rather than guessed.
std::optional<Instant> VelottaAPI::internetDate(const QString& text) {
    // Groups 1 to 6 are the date and time, 7 the fraction with its dot, 8 the Z, and 9 to 11 the
    // sign, hours and minutes of an offset. The code below reads them by number, so a new group
    // shifts them.
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(\.\d+)?(?:(Z)|([+-])(\d{2}):(\d{2}))$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&match](int group) { return match.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const int hour = number(4), minute = number(5), second = number(6);
    // The pattern checks only digits, so 2025-02-30 gets this far and is refused here, as is a
    // leap second written as :60.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    int offset = 0;
    if (match.capturedView(8).isEmpty()) {
        const int offsetHours = number(10), offsetMinutes = number(11);
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        // The sign covers hours and minutes together: -05:30 gives -(5 * 60 + 30) * 60 = -19800
        // seconds.
        offset = (offsetHours * 60 + offsetMinutes) * 60 * (match.capturedView(9) == u'-' ? -1 : 1);
    }
    const double fraction = match.capturedView(7).isEmpty() ? 0.0 : ("0" + match.captured(7)).toDouble();
    constexpr qint64 unixEpochDay = 2440588; // Julian day of 1970-01-01
    // The offset is subtracted because local time east of UTC runs ahead:
    // 2025-03-01T10:30:00+01:00 is day 20148, so 1740787200 + 37800 - 3600 = 1740821400, the same
    // instant as 09:30:00Z.
    const qint64 seconds =
        (date.toJulianDay() - unixEpochDay) * 86400 + hour * 3600 + minute * 60 + second - offset;
    return Instant::fromUnixSeconds(static_cast<double>(seconds) + fraction);
}

QCoro::Task<SignInResult<VelottaAPI::Pairing>> VelottaAPI::startPairing() const {
    return startPairingCall(*this);
}

QCoro::Task<SignInResult<VelottaAPI::PairPoll>> VelottaAPI::poll(Pairing pairing) const {
    return pollCall(*this, std::move(pairing));
}

QCoro::Task<SignInResult<VelottaAPI::Pairing>> VelottaAPI::startPairingCall(VelottaAPI api) {
    const QJsonObject request{{QStringLiteral("action"), QStringLiteral("start")}};
    const auto reply = co_await api.post(QStringLiteral("functions/v1/mac-pair"), request, std::nullopt);
    if (!reply)
        co_return reply.error();
    // The clock is read after the reply has arrived, so a fallback expiry counts from then and not
    // from the request.
    co_return pairingReply(reply.value().status, reply.value().body, api.m_now());
}

SignInResult<VelottaAPI::Pairing> VelottaAPI::pairingReply(int status, const QByteArray& body, Instant now) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject object = document.object();
    const QJsonValue code = object.value(QLatin1String("code"));
    const QJsonValue secret = object.value(QLatin1String("secret"));
    const QJsonValue link = object.value(QLatin1String("link"));
    if (status < 200 || status > 299 || !document.isObject() || !code.isString() || !secret.isString() ||
        !link.isString())
        return SignInError::other(cannotShowCode());

    const QJsonValue expiresAt = object.value(QLatin1String("expires_at"));
    const std::optional<Instant> expiry =
        expiresAt.isString() ? internetDate(expiresAt.toString()) : std::nullopt;
    // A missing or unreadable expiry does not fail the pairing; it falls back to now + 600.0.
    return Pairing{code.toString(), secret.toString(), link.toString(), expiry.value_or(now + 600.0)};
}

QCoro::Task<SignInResult<VelottaAPI::PairPoll>> VelottaAPI::pollCall(VelottaAPI api, Pairing pairing) {
    const QJsonObject request{{QStringLiteral("action"), QStringLiteral("poll")},
                              {QStringLiteral("code"), pairing.code},
                              {QStringLiteral("secret"), pairing.secret}};
    const auto reply = co_await api.post(QStringLiteral("functions/v1/mac-pair"), request, std::nullopt);
    if (!reply)
        co_return reply.error();
    co_return pollReply(reply.value().status, reply.value().body, api.m_now());
}

SignInResult<VelottaAPI::PairPoll> VelottaAPI::pollReply(int status, const QByteArray& body, Instant now) {
    if (status < 200 || (status >= 300 && status <= 499))
        return SignInError::network();
    if (status >= 500)
        return PairPoll::expired();

    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue state = document.object().value(QLatin1String("status"));
    if (state == QJsonValue(QStringLiteral("waiting")))
        return PairPoll::waiting();
    // Approval counts only with a readable session; without one the poll falls through to expired,
    // so a signedIn answer from here always holds a session.
    if (state == QJsonValue(QStringLiteral("approved"))) {
        if (auto found = session(body, now))
            return PairPoll::signedIn(std::move(*found));
    }
    return PairPoll::expired();
}

} // namespace velotta
