// The auth endpoints of the stand-in answer as the hosted auth service does: statuses, legacy error
// shapes with x-sb-error-code, e-mail codes, password sign-in and refresh-token rotation with its grace.

#include "support/standin/devbackendprocess.h"
#include "support/standin/httpclient.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <utility>

namespace {
// An address the backend accepts without a --rider option. It has no password, so passwordGrant
// expects a refusal for it, while refreshUnknownOrRevoked signs it in by e-mailed code.
const QString demoRider = QStringLiteral("rider@velotta.test");
const QString reviewRider = QStringLiteral("review@velotta.test");
// Has to match the password the backend holds for the review account, since nothing here registers
// it. consoleShowsNoTokens also searches the backend's output for this text, so it should stay
// distinctive enough not to turn up there by chance.
const QString reviewPassword = QStringLiteral("review-pass-123");
// Ends at the equals sign so that the grant name can be appended. Like the other paths given to
// api(), it has no leading slash; tests that call send() put one in front.
const QString tokenPath = QStringLiteral("auth/v1/token?grant_type=");
} // namespace

// Drives one backend process over HTTP and compares its replies with fixed statuses, bodies and
// headers. The process, its clock and its inbox live for the whole run, so what one test does is
// still there for the next: the clock moves forward and is not set back, and a mailed code starts
// a waiting time for that address. Qt Test calls the slots in declaration order, with init()
// before each test and data row. Sign-ins leave their tokens in m_issuedTokens, which
// consoleShowsNoTokens reads, so that slot has to stay last.
class AuthTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void gatewayRefusesMissingOrWrongKey_data();
    void gatewayRefusesMissingOrWrongKey();
    void malformedBodyIsBadJson_data();
    void malformedBodyIsBadJson();
    void bodyOverOneMebibyteIs413_data();
    void bodyOverOneMebibyteIs413();
    // Needs no data rows: the limit is raised through the fault endpoint, not by sending many
    // requests, so the test runs fast and leaves nothing behind for the next one.
    void requestRateLimit();

    void otpAnswers_data();
    void otpAnswers();
    void otpAskedAgainTooSoon();
    void otpEmailQuota();
    void verifyGivesSessionOnce();
    void verifyRefuses_data();
    void verifyRefuses();
    void codeExpiresAfterAnHour();
    void newCodeReplacesOldOne();

    void passwordGrant_data();
    void passwordGrant();
    void unsupportedGrant();

    void refreshRotatesWithReuseGrace();
    void graceCoversOnlyThePreviousToken();
    void refreshUnknownOrRevoked();

    void logoutEndsSessionsByScope_data();
    void logoutEndsSessionsByScope();
    void logoutAndUserRefuseWithoutAValidToken_data();
    void logoutAndUserRefuseWithoutAValidToken();
    void userAnswersWithTheUser();

    // Depends on the tests declared above it. Run alone it fails, because no tokens have been
    // collected and its count stays at zero.
    void consoleShowsNoTokens();

private:
    HttpReply askForCode(const QString& email);
    HttpReply verifyCode(const QString& email, const QString& code);
    QString latestCode(const QString& email);
    QJsonObject signInWithCode(const QString& email);
    QJsonObject signInWithPassword();
    void advanceClock(double seconds);
    // Checks the auth service's error shape. Refusals by the gateway in front of it carry just a
    // "message" field, so tests compare those by hand.
    void expectAuthError(const HttpReply& reply, int status, const QString& code, const QString& msg);

    // Created in initTestCase, since starting the process can fail and a constructor could not
    // report that to Qt Test. The client below needs its origin, so the backend comes first.
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<HttpClient> m_http;
    // Access and refresh tokens seen during the run. A failed sign-in can add empty strings, which
    // the reader skips. Mailed codes are left out on purpose, because the backend does print
    // those.
    QStringList m_issuedTokens;
};

// Registers six extra addresses so that tests which request codes seldom share one, as a second
// request within a minute is refused. c@, d@ and e@ each belong to a single test; a@, b@ and f@
// are used by more than one, which either move the clock first or tolerate the refusal.
void AuthTest::initTestCase() {
    m_backend = std::make_unique<DevBackendProcess>(QStringList{
        QStringLiteral("--rider"), QStringLiteral("a@velotta.test"), QStringLiteral("--rider"),
        QStringLiteral("b@velotta.test"), QStringLiteral("--rider"), QStringLiteral("c@velotta.test"),
        QStringLiteral("--rider"), QStringLiteral("d@velotta.test"), QStringLiteral("--rider"),
        QStringLiteral("e@velotta.test"), QStringLiteral("--rider"), QStringLiteral("f@velotta.test")});
    QString error;
    // Stops the run with the process's own error text. A failure in initTestCase makes Qt Test
    // skip the test functions, so they can use m_backend and m_http without checking for null.
    QVERIFY2(m_backend->start(&error), qPrintable(error));
    m_http = std::make_unique<HttpClient>(m_backend->origin());
}

void AuthTest::cleanupTestCase() {
    // Asks the process to end with SIGTERM and expects 0, so a backend that fails while shutting
    // down fails the run even if the tests before it passed.
    QCOMPARE(m_backend->stop(SIGTERM), 0);
}

// Clears injected faults before each test and data row. A test that stops halfway, for example in
// otpEmailQuota while the quota fault is on, therefore can't spoil the next one. The clock and the
// inbox are not reset here.
void AuthTest::init() {
    QCOMPARE(m_http->del(QStringLiteral("/_dev/faults")).status, 200);
}

// Returns the raw reply, so callers decide whether a refusal matters. A request for an address
// that got a code less than 60 seconds ago on the backend's clock is answered with 429.
HttpReply AuthTest::askForCode(const QString& email) {
    return m_http->api(QStringLiteral("auth/v1/otp"),
                       {{QStringLiteral("email"), email}, {QStringLiteral("create_user"), false}});
}

HttpReply AuthTest::verifyCode(const QString& email, const QString& code) {
    return m_http->api(QStringLiteral("auth/v1/verify"), {{QStringLiteral("type"), QStringLiteral("email")},
                                                          {QStringLiteral("email"), email},
                                                          {QStringLiteral("token"), code}});
}

// Reads the code from the backend's inbox instead of from a mailbox, taking the last entry as the
// newest. With no mail it returns an empty string, which callers can test for. The address goes
// into the query string unescaped, so pass it in plain lower-case form.
QString AuthTest::latestCode(const QString& email) {
    const HttpReply inbox = m_http->get(QStringLiteral("/_dev/inbox?email=") + email);
    const QJsonArray mails = inbox.array();
    return mails.isEmpty() ? QString() : mails.last().toObject().value(QStringLiteral("code")).toString();
}

// Runs the whole e-mail flow: request a code, read it from the inbox, exchange it for a session.
// Any refusal gives an empty object, so callers check isEmpty(). It inherits the one-minute wait
// between codes for the same address; signInWithPassword has no such wait and suits tests that
// need several sessions.
QJsonObject AuthTest::signInWithCode(const QString& email) {
    const HttpReply sent = askForCode(email);
    if (sent.status != 200) {
        return {};
    }
    const HttpReply verified = verifyCode(email, latestCode(email));
    const QJsonObject session = verified.json();
    // Recorded before the status is checked. On a refused verify both values are empty strings,
    // which consoleShowsNoTokens passes over.
    m_issuedTokens << session.value(QStringLiteral("access_token")).toString()
                   << session.value(QStringLiteral("refresh_token")).toString();
    return verified.status == 200 ? session : QJsonObject{};
}

// Opens a new session for the review account on each call, so two calls give two independent
// sessions, as the logout tests require. Returns an empty object on failure.
QJsonObject AuthTest::signInWithPassword() {
    const HttpReply reply =
        m_http->api(tokenPath + QStringLiteral("password"),
                    {{QStringLiteral("email"), reviewRider}, {QStringLiteral("password"), reviewPassword}});
    const QJsonObject session = reply.json();
    m_issuedTokens << session.value(QStringLiteral("access_token")).toString()
                   << session.value(QStringLiteral("refresh_token")).toString();
    return reply.status == 200 ? session : QJsonObject{};
}

// Moves the backend's clock forward relative to its current offset, so waits of a minute or an
// hour cost no real time. Calls add up: 18 and then 43 leave it 61 seconds ahead. The shift
// outlasts the test, so expected times must be computed from the offset and not from the local
// clock alone.
void AuthTest::advanceClock(double seconds) {
    const HttpReply reply =
        m_http->postJson(QStringLiteral("/_dev/clock"), {{QStringLiteral("advance"), seconds}});
    QCOMPARE(reply.status, 200);
}

// Checks that the status appears both as the HTTP status and as the number in the body, and that
// the error code appears both in the body and in the header. A failed QCOMPARE returns from this
// helper and not from the caller: the test is marked as failed but continues with its next
// statement.
void AuthTest::expectAuthError(const HttpReply& reply, int status, const QString& code, const QString& msg) {
    QCOMPARE(reply.status, status);
    const QJsonObject body = reply.json();
    QCOMPARE(body.value(QStringLiteral("code")).toInt(), status);
    QCOMPARE(body.value(QStringLiteral("error_code")).toString(), code);
    QCOMPARE(body.value(QStringLiteral("msg")).toString(), msg);
    QCOMPARE(reply.header("x-sb-error-code"), code.toUtf8());
}

void AuthTest::gatewayRefusesMissingOrWrongKey_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("apikey");
    QTest::addColumn<QString>("message");
    const QStringList paths = {QStringLiteral("/auth/v1/otp"),
                               QStringLiteral("/auth/v1/verify"),
                               QStringLiteral("/auth/v1/token?grant_type=password"),
                               QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                               QStringLiteral("/functions/v1/mac-pair"),
                               QStringLiteral("/functions/v1/fit-upload")};
    // Two rows per path, twelve in all. An empty key is the sign for leaving the header out, which
    // gives a different message from sending a wrong one. The functions paths are included because
    // they sit behind the same key check.
    for (const QString& path : paths) {
        QTest::addRow("missing %s", qPrintable(path))
            << path << QByteArray() << QStringLiteral("No API key found in request");
        QTest::addRow("wrong %s", qPrintable(path))
            << path << QByteArray("sb_publishable_wrong") << QStringLiteral("Invalid API key");
    }
}

void AuthTest::gatewayRefusesMissingOrWrongKey() {
    QFETCH(QString, path);
    QFETCH(QByteArray, apikey);
    QFETCH(QString, message);
    // The bearer token is valid in all rows, which shows that it does not make up for a missing or
    // wrong apikey header.
    HeaderList headers = {{"Content-Type", "application/json"},
                          {"Authorization", QByteArray("Bearer ") + DevBackendProcess::anonKey}};
    if (!apikey.isEmpty()) {
        headers.append(qMakePair(QByteArray("apikey"), apikey));
    }
    // One body serves all the paths. It need not suit them, because the key is refused before the
    // endpoint's own answer could come into play.
    const HttpReply reply =
        m_http->send("POST", path, R"({"email":"rider@velotta.test","action":"start"})", headers);
    QCOMPARE(reply.status, 401);
    // Compares the whole object, so an extra field such as error_code would fail the test. This is
    // the gateway's shape, not the one expectAuthError checks.
    QCOMPARE(reply.json(), QJsonObject({{QStringLiteral("message"), message}}));
}

void AuthTest::malformedBodyIsBadJson_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    const QStringList paths = {QStringLiteral("auth/v1/otp"), QStringLiteral("auth/v1/verify"),
                               tokenPath + QStringLiteral("password"),
                               tokenPath + QStringLiteral("refresh_token")};
    // Four ways to be unusable: an object without its closing brace, no body at all, valid JSON
    // that is an array instead of an object, and form encoding. The array row matters because a
    // check for parse errors alone would let it through.
    for (const QString& path : paths) {
        QTest::addRow("cut off %s", qPrintable(path)) << path << QByteArray(R"({"email": "a@velotta.test")");
        QTest::addRow("empty %s", qPrintable(path)) << path << QByteArray();
        QTest::addRow("array %s", qPrintable(path)) << path << QByteArray("[1, 2]");
        QTest::addRow("not JSON %s", qPrintable(path)) << path << QByteArray("email=a@velotta.test");
    }
}

void AuthTest::malformedBodyIsBadJson() {
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    // Uses send() because api() takes a JSON object and could not produce these broken bodies.
    const HttpReply reply = m_http->send("POST", QLatin1Char('/') + path, body, HttpClient::apiHeaders());
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.json().value(QStringLiteral("error_code")).toString(), QStringLiteral("bad_json"));
    // Compares just the fixed beginning of the message, leaving the parser's detail after the
    // colon free to differ between the rows.
    QVERIFY(reply.json()
                .value(QStringLiteral("msg"))
                .toString()
                .startsWith(QStringLiteral("Could not parse request body as JSON: ")));
    QCOMPARE(reply.header("x-sb-error-code"), QByteArray("bad_json"));
}

void AuthTest::bodyOverOneMebibyteIs413_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("status");
    // 1024 * 1024 is 1048576, the number quoted in the error message, and a body of exactly that
    // size is accepted. This row really sends f@ a code, so it needs an address that was not
    // mailed within the last minute.
    QTest::newRow("otp at the limit") << QStringLiteral("auth/v1/otp") << 1024 * 1024 << 200;
    // The arithmetic binds tighter than the stream operator, so this row holds 1048577, one byte
    // over.
    QTest::newRow("otp over") << QStringLiteral("auth/v1/otp") << 1024 * 1024 + 1 << 413;
    // The body has no token field, nor the refresh_token the next row's endpoint wants. Getting
    // 413 and not a complaint about the missing field shows that size is judged first.
    QTest::newRow("verify over") << QStringLiteral("auth/v1/verify") << 1024 * 1024 + 1 << 413;
    QTest::newRow("token over") << tokenPath + QStringLiteral("refresh_token") << 2 * 1024 * 1024 << 413;
}

void AuthTest::bodyOverOneMebibyteIs413() {
    QFETCH(QString, path);
    QFETCH(int, size);
    QFETCH(int, status);
    // A valid object padded with spaces to the size wanted.
    QByteArray body = R"({"email":"f@velotta.test","create_user":false})";
    // JSON allows white space after the closing brace, so the padding changes the size and not the
    // meaning. The size wanted must be at least the length of the object itself.
    body.append(QByteArray(size - body.size(), ' '));
    const HttpReply reply = m_http->send("POST", QLatin1Char('/') + path, body, HttpClient::apiHeaders());
    if (status == 413) {
        expectAuthError(reply, 413, QStringLiteral("request_entity_too_large"),
                        QStringLiteral("Request body too large (max 1048576 bytes)"));
    } else {
        QCOMPARE(reply.status, status);
    }
}

void AuthTest::requestRateLimit() {
    // Tells the backend to refuse one request. The count is used up by the next call to the
    // endpoint, so there must be no other request in between.
    QCOMPARE(
        m_http->postJson(QStringLiteral("/_dev/faults"), {{QStringLiteral("rate_limit_next"), 1}}).status,
        200);
    // An unknown address sends no mail, so the second request can be told apart by its 422: it got
    // past the limit and was judged on its content.
    const QJsonObject body{{QStringLiteral("email"), QStringLiteral("nobody@velotta.test")},
                           {QStringLiteral("create_user"), false}};
    expectAuthError(m_http->api(QStringLiteral("auth/v1/otp"), body), 429,
                    QStringLiteral("over_request_rate_limit"), QStringLiteral("Request rate limit reached"));
    // Only the next request was limited.
    QCOMPARE(m_http->api(QStringLiteral("auth/v1/otp"), body).status, 422);
}

void AuthTest::otpAnswers_data() {
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorCode");
    QTest::addColumn<QString>("msg");
    QTest::newRow("known address") << QJsonObject{{QStringLiteral("email"), QStringLiteral("a@velotta.test")},
                                                  {QStringLiteral("create_user"), false}}
                                   << 200 << QString() << QString();
    QTest::newRow("known address, other case and spaces")
        << QJsonObject{{QStringLiteral("email"), QStringLiteral(" B@Velotta.TEST ")},
                       {QStringLiteral("create_user"), false}}
        << 200 << QString() << QString();
    QTest::newRow("unknown address") << QJsonObject{{QStringLiteral("email"),
                                                     QStringLiteral("nobody@velotta.test")},
                                                    {QStringLiteral("create_user"), false}}
                                     << 422 << QStringLiteral("otp_disabled")
                                     << QStringLiteral("Signups not allowed for otp");
    // Gets the same answer as an unknown address. The verify endpoint differs here: it reports a
    // malformed address as validation_failed.
    QTest::newRow("malformed address")
        << QJsonObject{{QStringLiteral("email"), QStringLiteral("not-an-address")},
                       {QStringLiteral("create_user"), false}}
        << 422 << QStringLiteral("otp_disabled") << QStringLiteral("Signups not allowed for otp");
}

void AuthTest::otpAnswers() {
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    QFETCH(QString, errorCode);
    QFETCH(QString, msg);
    const HttpReply reply = m_http->api(QStringLiteral("auth/v1/otp"), body);
    if (status == 200) {
        QCOMPARE(reply.status, 200);
        // The reply is an empty object, so a successful request does not reveal the code. It has
        // to be fetched from the inbox.
        QCOMPARE(reply.json(), QJsonObject{});
        // Applies the same trimming and lower-casing to the row's address, because the mail is
        // looked up under the registered form. An empty result from latestCode fails the six-digit
        // pattern below.
        const QString code = latestCode(body.value(QStringLiteral("email")).toString().trimmed().toLower());
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{6}$")).match(code).hasMatch(), qPrintable(code));
    } else {
        expectAuthError(reply, status, errorCode, msg);
    }
}

void AuthTest::otpAskedAgainTooSoon() {
    const QJsonObject body{{QStringLiteral("email"), QStringLiteral("c@velotta.test")},
                           {QStringLiteral("create_user"), false}};
    QCOMPARE(m_http->api(QStringLiteral("auth/v1/otp"), body).status, 200);
    // Leaves 60 - 18 = 42 seconds of the wait.
    advanceClock(18);
    const HttpReply again = m_http->api(QStringLiteral("auth/v1/otp"), body);
    QCOMPARE(again.status, 429);
    QCOMPARE(again.json().value(QStringLiteral("error_code")).toString(),
             QStringLiteral("over_email_send_rate_limit"));
    QCOMPARE(again.header("x-sb-error-code"), QByteArray("over_email_send_rate_limit"));
    const QString msg = again.json().value(QStringLiteral("msg")).toString();
    const auto match =
        QRegularExpression(
            QStringLiteral(R"(^For security purposes, you can only request this after (\d+) seconds\.$)"))
            .match(msg);
    QVERIFY2(match.hasMatch(), qPrintable(msg));
    // Allows 41 as well, since real time also passes between the two requests and the remaining
    // time is given in whole seconds.
    QVERIFY2(match.captured(1).toInt() >= 41 && match.captured(1).toInt() <= 42, qPrintable(msg));

    // 18 + 43 = 61 seconds since the first code, just past the 60-second wait. The refused attempt
    // in between did not start the wait again, or this request would still be too early.
    advanceClock(43);
    QCOMPARE(m_http->api(QStringLiteral("auth/v1/otp"), body).status, 200);
}

void AuthTest::otpEmailQuota() {
    // Unlike the request limit, this fault is not counted down: it stays on until it is deleted
    // below.
    QCOMPARE(m_http->postJson(QStringLiteral("/_dev/faults"), {{QStringLiteral("email_quota"), true}}).status,
             200);
    const QJsonObject body{{QStringLiteral("email"), QStringLiteral("d@velotta.test")},
                           {QStringLiteral("create_user"), false}};
    // Has the same error code as asking again too soon, so the message is what tells the two
    // apart.
    expectAuthError(m_http->api(QStringLiteral("auth/v1/otp"), body), 429,
                    QStringLiteral("over_email_send_rate_limit"),
                    QStringLiteral("email rate limit exceeded"));
    QCOMPARE(m_http->del(QStringLiteral("/_dev/faults")).status, 200);
    // Succeeds at once without moving the clock, which shows that a request refused for quota does
    // not start the 60-second wait for the address.
    QCOMPARE(m_http->api(QStringLiteral("auth/v1/otp"), body).status, 200);
}

void AuthTest::verifyGivesSessionOnce() {
    const QString email = QStringLiteral("e@velotta.test");
    QCOMPARE(askForCode(email).status, 200);
    const QString code = latestCode(email);
    const QJsonObject body{{QStringLiteral("type"), QStringLiteral("email")},
                           {QStringLiteral("email"), email},
                           {QStringLiteral("token"), code}};
    // Taken before the request, so that it is a lower bound for the moment the session is issued.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const HttpReply reply = m_http->api(QStringLiteral("auth/v1/verify"), body);
    QCOMPARE(reply.status, 200);
    const QJsonObject session = reply.json();
    m_issuedTokens << session.value(QStringLiteral("access_token")).toString()
                   << session.value(QStringLiteral("refresh_token")).toString();

    QVERIFY(!session.value(QStringLiteral("access_token")).toString().isEmpty());
    QCOMPARE(session.value(QStringLiteral("token_type")).toString(), QStringLiteral("bearer"));
    QCOMPARE(session.value(QStringLiteral("expires_in")).toInt(), 3600);
    // toInteger() gives 0 for a value that is not a number, so the type is checked first. An
    // expiry sent as a string then fails here with a clear cause.
    QVERIFY(session.value(QStringLiteral("expires_at")).isDouble());
    const qint64 expiresAt = session.value(QStringLiteral("expires_at")).toInteger();
    // The backend's clock is ahead by whatever earlier tests added, so its offset is needed to
    // predict the expiry. Nothing moves the clock between the verify request and this read.
    const qint64 offset =
        m_http->get(QStringLiteral("/_dev/clock")).json().value(QStringLiteral("offset_ms")).toInteger() /
        1000;
    // The expected value is the issue time plus 3600. With before = 1000 and an offset of 61 the
    // window is 4660 to 4663 around the ideal 4661: one second below for rounding, two above for
    // rounding and a slow request.
    QVERIFY2(expiresAt >= before + offset + 3599 && expiresAt <= before + offset + 3602,
             qPrintable(QString::number(expiresAt)));
    // Twelve characters from the lower-case base32 alphabet. Refresh tokens are opaque short
    // strings, unlike the signed access token.
    QVERIFY(QRegularExpression(QStringLiteral("^[a-z2-7]{12}$"))
                .match(session.value(QStringLiteral("refresh_token")).toString())
                .hasMatch());
    const QJsonObject user = session.value(QStringLiteral("user")).toObject();
    QCOMPARE(user.value(QStringLiteral("email")).toString(), email);
    QCOMPARE(user.value(QStringLiteral("aud")).toString(), QStringLiteral("authenticated"));
    QCOMPARE(user.value(QStringLiteral("role")).toString(), QStringLiteral("authenticated"));
    // The length of a UUID written with its hyphens.
    QCOMPARE(user.value(QStringLiteral("id")).toString().size(), 36);

    // A code is good for one sign-in.
    expectAuthError(m_http->api(QStringLiteral("auth/v1/verify"), body), 403, QStringLiteral("otp_expired"),
                    QStringLiteral("Token has expired or is invalid"));
    // Reads the mail's state after the second attempt, so it also shows that the refused repeat
    // left the code marked as used.
    const QJsonArray inbox = m_http->get(QStringLiteral("/_dev/inbox?email=") + email).array();
    QCOMPARE(inbox.last().toObject().value(QStringLiteral("state")).toString(), QStringLiteral("used"));
}

void AuthTest::verifyRefuses_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorCode");
    QTest::addColumn<QString>("msg");
    const QString expired = QStringLiteral("Token has expired or is invalid");
    // The text "wrong" is a marker and is not sent as it stands. verifyRefuses replaces it with a
    // six-digit code that differs from the live one.
    QTest::newRow("wrong code") << QStringLiteral("f@velotta.test") << QStringLiteral("wrong") << 403
                                << QStringLiteral("otp_expired") << expired;
    // Answers exactly as a wrong code does, so the reply does not tell whether the address is
    // registered.
    QTest::newRow("unknown address") << QStringLiteral("ghost@velotta.test") << QStringLiteral("123456")
                                     << 403 << QStringLiteral("otp_expired") << expired;
    QTest::newRow("malformed address")
        << QStringLiteral("ghost.velotta.test") << QStringLiteral("123456") << 422
        << QStringLiteral("validation_failed") << QStringLiteral("Invalid email format");
}

void AuthTest::verifyRefuses() {
    QFETCH(QString, email);
    QFETCH(QString, token);
    QFETCH(int, status);
    QFETCH(QString, errorCode);
    QFETCH(QString, msg);
    // f@ has a live code, so "wrong code" is wrong against a real one.
    m_http->api(QStringLiteral("auth/v1/otp"), {{QStringLiteral("email"), QStringLiteral("f@velotta.test")},
                                                {QStringLiteral("create_user"), false}});
    QVERIFY(!latestCode(QStringLiteral("f@velotta.test")).isEmpty());
    // Adds one to the live code, wraps at a million and restores the leading zeros: 000122 becomes
    // 000123 and 999999 becomes 000000. The result is well formed and never equal to the real
    // code, so it is refused for its value and not its shape.
    QString sent = token == QLatin1String("wrong")
                       ? QString::number((latestCode(QStringLiteral("f@velotta.test")).toInt() + 1) % 1000000)
                             .rightJustified(6, QLatin1Char('0'))
                       : token;
    expectAuthError(verifyCode(email, sent), status, errorCode, msg);
}

void AuthTest::codeExpiresAfterAnHour() {
    const QString email = QStringLiteral("a@velotta.test");
    // An earlier test may have mailed a@ a code, so this steps past the 60-second wait whichever
    // tests ran before.
    advanceClock(61);
    QCOMPARE(askForCode(email).status, 200);
    const QString code = latestCode(email);
    // One second beyond the hour. The code is the newest one and unused, which leaves its age as
    // the reason for the refusal.
    advanceClock(3601);
    expectAuthError(verifyCode(email, code), 403, QStringLiteral("otp_expired"),
                    QStringLiteral("Token has expired or is invalid"));
}

void AuthTest::newCodeReplacesOldOne() {
    const QString email = QStringLiteral("b@velotta.test");
    advanceClock(61);
    QCOMPARE(askForCode(email).status, 200);
    const QString first = latestCode(email);
    // Needed to be allowed a second code. It also keeps the first one just over a minute old, far
    // from its one-hour expiry, so its refusal below comes from being replaced.
    advanceClock(61);
    QCOMPARE(askForCode(email).status, 200);
    const QString second = latestCode(email);
    // Two codes can come out equal by chance, and the first would then be accepted. The check is
    // skipped in that case instead of failing at random.
    if (first != second) {
        QCOMPARE(
            m_http
                ->api(QStringLiteral("auth/v1/verify"), {{QStringLiteral("type"), QStringLiteral("email")},
                                                         {QStringLiteral("email"), email},
                                                         {QStringLiteral("token"), first}})
                .status,
            403);
    }
    // Comes after the attempt with the old code, so it also shows that a wrong attempt does not
    // spoil the current one.
    const HttpReply reply = verifyCode(email, second);
    QCOMPARE(reply.status, 200);
    m_issuedTokens << reply.json().value(QStringLiteral("access_token")).toString();
}

void AuthTest::passwordGrant_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorCode");
    QTest::addColumn<QString>("msg");
    const QString invalid = QStringLiteral("Invalid login credentials");
    QTest::newRow("review account") << reviewRider << reviewPassword << 200 << QString() << QString();
    QTest::newRow("wrong password") << reviewRider << QStringLiteral("nope") << 400
                                    << QStringLiteral("invalid_credentials") << invalid;
    QTest::newRow("unknown user") << QStringLiteral("ghost@velotta.test") << reviewPassword << 400
                                  << QStringLiteral("invalid_credentials") << invalid;
    // The rider has no password and the row sends an empty one. A plain comparison of the two
    // could count as a match, so this pins down that it is refused.
    QTest::newRow("rider without a password")
        << demoRider << QString() << 400 << QStringLiteral("invalid_credentials") << invalid;
    QTest::newRow("not confirmed") << QStringLiteral("unconfirmed@velotta.test")
                                   << QStringLiteral("pw-unconfirmed") << 400
                                   << QStringLiteral("email_not_confirmed")
                                   << QStringLiteral("Email not confirmed");
    // Shows the order of the checks: the password comes first. The reply mentions the missing
    // confirmation just to someone who sent the right password, as in the row above.
    QTest::newRow("not confirmed, wrong password")
        << QStringLiteral("unconfirmed@velotta.test") << QStringLiteral("nope") << 400
        << QStringLiteral("invalid_credentials") << invalid;
}

void AuthTest::passwordGrant() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, errorCode);
    QFETCH(QString, msg);
    // Registers the unconfirmed rider through the development endpoint. This runs again for each
    // row, so the endpoint has to answer 200 for an address it already has.
    QUrlQuery rider;
    rider.addQueryItem(QStringLiteral("email"), QStringLiteral("unconfirmed@velotta.test"));
    rider.addQueryItem(QStringLiteral("password"), QStringLiteral("pw-unconfirmed"));
    rider.addQueryItem(QStringLiteral("confirmed"), QStringLiteral("false"));
    QCOMPARE(m_http->postForm(QStringLiteral("/_dev/riders"), rider).status, 200);

    const HttpReply reply =
        m_http->api(tokenPath + QStringLiteral("password"),
                    {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    if (status == 200) {
        QCOMPARE(reply.status, 200);
        m_issuedTokens << reply.json().value(QStringLiteral("access_token")).toString()
                       << reply.json().value(QStringLiteral("refresh_token")).toString();
        QCOMPARE(
            reply.json().value(QStringLiteral("user")).toObject().value(QStringLiteral("email")).toString(),
            email);
    } else {
        expectAuthError(reply, status, errorCode, msg);
    }
}

void AuthTest::unsupportedGrant() {
    const HttpReply reply = m_http->api(tokenPath + QStringLiteral("magic"),
                                        {{QStringLiteral("refresh_token"), QStringLiteral("x")}});
    QCOMPARE(reply.status, 400);
    // An unknown refresh token also gives 400, so the header is what proves that the grant type
    // was refused and the token "x" not looked up.
    QCOMPARE(reply.header("x-sb-error-code"), QByteArray("validation_failed"));
}

// Follows one session along a timeline that starts at the exchange of r1 for r2: at 9 seconds r1
// still works, at 11 it does not, and r2 and its access token then fail too. The ten-second grace
// lies between the two clock steps.
void AuthTest::refreshRotatesWithReuseGrace() {
    const QJsonObject first = signInWithPassword();
    const QString r1 = first.value(QStringLiteral("refresh_token")).toString();
    QVERIFY(!r1.isEmpty());

    const HttpReply rotated =
        m_http->api(tokenPath + QStringLiteral("refresh_token"), {{QStringLiteral("refresh_token"), r1}});
    QCOMPARE(rotated.status, 200);
    const QString r2 = rotated.json().value(QStringLiteral("refresh_token")).toString();
    const QString a2 = rotated.json().value(QStringLiteral("access_token")).toString();
    m_issuedTokens << r2 << a2;
    QVERIFY(QRegularExpression(QStringLiteral("^[a-z2-7]{12}$")).match(r2).hasMatch());
    QVERIFY(r2 != r1);
    QVERIFY(a2 != first.value(QStringLiteral("access_token")).toString());
    QCOMPARE(
        rotated.json().value(QStringLiteral("user")).toObject().value(QStringLiteral("email")).toString(),
        reviewRider);

    // Within the grace a repeat of the previous token answers with the current session.
    advanceClock(9);
    const HttpReply repeat =
        m_http->api(tokenPath + QStringLiteral("refresh_token"), {{QStringLiteral("refresh_token"), r1}});
    QCOMPARE(repeat.status, 200);
    // Returns r2 and not a third token, so a client that lost the first reply can repeat its
    // request and still end up with the token the backend considers current.
    QCOMPARE(repeat.json().value(QStringLiteral("refresh_token")).toString(), r2);
    m_issuedTokens << repeat.json().value(QStringLiteral("access_token")).toString();

    // After it, the repeat is reuse: refused, and the whole session ends with it.
    advanceClock(2);
    expectAuthError(
        m_http->api(tokenPath + QStringLiteral("refresh_token"), {{QStringLiteral("refresh_token"), r1}}),
        400, QStringLiteral("refresh_token_already_used"),
        QStringLiteral("Invalid Refresh Token: Already Used"));
    // r2 was never exchanged, so it would still be good had the reuse of r1 not ended the session.
    QCOMPARE(m_http->api(tokenPath + QStringLiteral("refresh_token"), {{QStringLiteral("refresh_token"), r2}})
                 .status,
             400);
    // a2 is seconds old and far from its 3600-second expiry, so the functions endpoint refuses it
    // because its session has ended.
    const HttpReply upload = m_http->api(QStringLiteral("functions/v1/fit-upload"),
                                         {{QStringLiteral("file"), QStringLiteral("AA==")}}, a2);
    QCOMPARE(upload.status, 401);
    QCOMPARE(upload.json().value(QStringLiteral("message")).toString(), QStringLiteral("Invalid JWT"));
}

// Exchanges r1 for r2 and r2 for a third token without moving the clock, then presents r1 again.
// Time alone would allow it, so the refusal comes from its place in the chain.
void AuthTest::graceCoversOnlyThePreviousToken() {
    const QString r1 = signInWithPassword().value(QStringLiteral("refresh_token")).toString();
    const QString r2 =
        m_http->api(tokenPath + QStringLiteral("refresh_token"), {{QStringLiteral("refresh_token"), r1}})
            .json()
            .value(QStringLiteral("refresh_token"))
            .toString();
    const HttpReply third =
        m_http->api(tokenPath + QStringLiteral("refresh_token"), {{QStringLiteral("refresh_token"), r2}});
    QCOMPARE(third.status, 200);
    m_issuedTokens << r2 << third.json().value(QStringLiteral("refresh_token")).toString();
    // r1 is two exchanges back: reuse, even within ten seconds.
    expectAuthError(
        m_http->api(tokenPath + QStringLiteral("refresh_token"), {{QStringLiteral("refresh_token"), r1}}),
        400, QStringLiteral("refresh_token_already_used"),
        QStringLiteral("Invalid Refresh Token: Already Used"));
}

void AuthTest::refreshUnknownOrRevoked() {
    const QString notFound = QStringLiteral("Invalid Refresh Token: Refresh Token Not Found");
    // Has the length and alphabet of a real token but was never issued, so it fails on lookup and
    // not on format. Leaving the field out, as in the next check, gives the same answer.
    expectAuthError(m_http->api(tokenPath + QStringLiteral("refresh_token"),
                                {{QStringLiteral("refresh_token"), QStringLiteral("abcdefghijkl")}}),
                    400, QStringLiteral("refresh_token_not_found"), notFound);
    expectAuthError(m_http->api(tokenPath + QStringLiteral("refresh_token"), QJsonObject{}), 400,
                    QStringLiteral("refresh_token_not_found"), notFound);

    // Uses a code sign-in for the address that has no password. Later tests don't sign in with it,
    // so revoking its sessions does not disturb them.
    const QJsonObject session = signInWithCode(QStringLiteral("rider@velotta.test"));
    QVERIFY(!session.isEmpty());
    const HttpReply revoked =
        m_http->send("POST", QStringLiteral("/_dev/riders/rider@velotta.test/revoke"), {}, {});
    QCOMPARE(revoked.status, 200);
    // Reports the token as not found, not as already used: it was never exchanged, and the session
    // it belonged to is gone.
    expectAuthError(m_http->api(tokenPath + QStringLiteral("refresh_token"),
                                {{QStringLiteral("refresh_token"),
                                  session.value(QStringLiteral("refresh_token")).toString()}}),
                    400, QStringLiteral("refresh_token_not_found"), notFound);
    const HttpReply upload = m_http->api(QStringLiteral("functions/v1/fit-upload"),
                                         {{QStringLiteral("file"), QStringLiteral("AA==")}},
                                         session.value(QStringLiteral("access_token")).toString());
    QCOMPARE(upload.status, 401);
    // An unknown rider gives 404, so the 200 above means that the revoke matched a registered
    // rider.
    QCOMPARE(m_http->send("POST", QStringLiteral("/_dev/riders/ghost@velotta.test/revoke"), {}, {}).status,
             404);
}

void AuthTest::logoutEndsSessionsByScope_data() {
    QTest::addColumn<QString>("scope");
    QTest::addColumn<bool>("ownEnds");
    QTest::addColumn<bool>("otherEnds");
    // ownEnds is about the session that logs out, otherEnds about a second session of the same
    // account. Leaving the scope out must act like "global", the widest of the three.
    QTest::newRow("no scope: global") << QString() << true << true;
    QTest::newRow("global") << QStringLiteral("global") << true << true;
    QTest::newRow("local") << QStringLiteral("local") << true << false;
    QTest::newRow("others") << QStringLiteral("others") << false << true;
}

void AuthTest::logoutEndsSessionsByScope() {
    QFETCH(QString, scope);
    QFETCH(bool, ownEnds);
    QFETCH(bool, otherEnds);
    // Two sign-ins to one account give two sessions. Logging out with the first shows whether the
    // scope reaches the second.
    const QJsonObject mine = signInWithPassword();
    const QJsonObject other = signInWithPassword();
    QVERIFY(!mine.isEmpty() && !other.isEmpty());
    const QString access = mine.value(QStringLiteral("access_token")).toString();

    const QString path =
        scope.isEmpty() ? QStringLiteral("auth/v1/logout") : QStringLiteral("auth/v1/logout?scope=") + scope;
    const HttpReply out = m_http->api(path, QJsonObject{}, access);
    QCOMPARE(out.status, 204);
    QVERIFY(out.body.isEmpty());

    const QString notFound = QStringLiteral("Invalid Refresh Token: Refresh Token Not Found");
    // Tries to renew both sessions, since a refresh is what tells whether a session still exists.
    // A surviving session rotates here, so its original refresh token must not be used again
    // afterwards.
    for (const auto& [session, ends] : {std::pair{mine, ownEnds}, std::pair{other, otherEnds}}) {
        const HttpReply renewed = m_http->api(
            tokenPath + QStringLiteral("refresh_token"),
            {{QStringLiteral("refresh_token"), session.value(QStringLiteral("refresh_token")).toString()}});
        if (ends) {
            expectAuthError(renewed, 400, QStringLiteral("refresh_token_not_found"), notFound);
        } else {
            QCOMPARE(renewed.status, 200);
            m_issuedTokens << renewed.json().value(QStringLiteral("access_token")).toString()
                           << renewed.json().value(QStringLiteral("refresh_token")).toString();
        }
    }
    // The ended session's access token no longer reaches the auth service (it passes the gateway of
    // the functions until it expires, as a signed token would).
    const HttpReply user = m_http->get(QStringLiteral("/auth/v1/user"), HttpClient::apiHeaders(access));
    if (ownEnds) {
        expectAuthError(user, 403, QStringLiteral("session_not_found"),
                        QStringLiteral("Session from session_id claim in JWT does not exist"));
        // A second logout with it is refused the same way.
        expectAuthError(m_http->api(path, QJsonObject{}, access), 403, QStringLiteral("session_not_found"),
                        QStringLiteral("Session from session_id claim in JWT does not exist"));
    } else {
        // Reached for the "others" scope. The session was renewed in the loop above, so this also
        // shows that its earlier access token keeps working after a refresh.
        QCOMPARE(user.status, 200);
    }
}

void AuthTest::logoutAndUserRefuseWithoutAValidToken_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("logout") << QByteArray("POST") << QStringLiteral("/auth/v1/logout");
    QTest::newRow("user") << QByteArray("GET") << QStringLiteral("/auth/v1/user");
}

// Goes from no bearer token through a malformed one, one without a user and a missing key to an
// expired one. The valid sign-in is made late because the clock step near the end makes it expire.
void AuthTest::logoutAndUserRefuseWithoutAValidToken() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    const QByteArray body = method == "POST" ? QByteArray("{}") : QByteArray();
    const HeaderList keyOnly{{"apikey", DevBackendProcess::anonKey}, {"Content-Type", "application/json"}};
    expectAuthError(m_http->send(method, path, body, keyOnly), 401, QStringLiteral("no_authorization"),
                    QStringLiteral("This endpoint requires a valid Bearer token"));
    expectAuthError(m_http->send(method, path, body, HttpClient::apiHeaders(QStringLiteral("abcdef"))), 403,
                    QStringLiteral("bad_jwt"),
                    QStringLiteral("invalid JWT: unable to parse or verify signature, token is malformed"));
    // The publishable key is a valid token, of no user.
    expectAuthError(m_http->send(method, path, body, HttpClient::apiHeaders()), 403,
                    QStringLiteral("bad_jwt"), QStringLiteral("invalid claim: missing sub claim"));
    // The gateway still wants the key first.
    const QJsonObject session = signInWithPassword();
    const QString access = session.value(QStringLiteral("access_token")).toString();
    // The token is still valid at this point, so the missing apikey header is the one reason for
    // the refusal. The reply has the gateway's shape with a lone message, so expectAuthError does
    // not fit.
    const HttpReply noKey =
        m_http->send(method, path, body, {{"Authorization", "Bearer " + access.toUtf8()}});
    QCOMPARE(noKey.status, 401);
    QCOMPARE(noKey.json().value(QStringLiteral("message")).toString(),
             QStringLiteral("No API key found in request"));
    // An expired access token.
    advanceClock(3601);
    expectAuthError(
        m_http->send(method, path, body, HttpClient::apiHeaders(access)), 403, QStringLiteral("bad_jwt"),
        QStringLiteral("invalid JWT: unable to parse or verify signature, token has invalid claims: "
                       "token is expired"));
    // The token has expired by now, yet the answer is about the scope and not the token: the scope
    // is checked first. The user endpoint takes no scope, so its row skips this.
    if (method == "POST") {
        expectAuthError(m_http->send(method, path + QStringLiteral("?scope=everywhere"), body,
                                     HttpClient::apiHeaders(access)),
                        400, QStringLiteral("validation_failed"),
                        QStringLiteral("Unsupported logout scope \"everywhere\""));
    }
}

void AuthTest::userAnswersWithTheUser() {
    const QJsonObject session = signInWithPassword();
    const QString access = session.value(QStringLiteral("access_token")).toString();
    const HttpReply reply = m_http->get(QStringLiteral("/auth/v1/user"), HttpClient::apiHeaders(access));
    QCOMPARE(reply.status, 200);
    const QJsonObject user = reply.json();
    // Compares with the user object returned at sign-in, so both endpoints have to describe the
    // same person by the same id.
    QCOMPARE(user.value(QStringLiteral("id")).toString(),
             session.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString());
    QCOMPARE(user.value(QStringLiteral("aud")).toString(), QStringLiteral("authenticated"));
    QCOMPARE(user.value(QStringLiteral("role")).toString(), QStringLiteral("authenticated"));
    QCOMPARE(user.value(QStringLiteral("email")).toString(), reviewRider);
    // A missing field reads as an empty string, which does not parse as a date, so this covers
    // presence as well as format. The key doubles as the failure message, to show which one was
    // wrong.
    for (const char* key : {"created_at", "updated_at", "last_sign_in_at", "email_confirmed_at"}) {
        QVERIFY2(
            QDateTime::fromString(user.value(QLatin1String(key)).toString(), Qt::ISODateWithMs).isValid(),
            key);
    }
    QCOMPARE(
        user.value(QStringLiteral("app_metadata")).toObject().value(QStringLiteral("provider")).toString(),
        QStringLiteral("email"));
    // May be empty, but has to be an object: a missing field or a null fails.
    QVERIFY(user.value(QStringLiteral("user_metadata")).isObject());
}

void AuthTest::consoleShowsNoTokens() {
    const QString output = m_backend->output();
    // Proves that the output was captured and that the backend did log its mails. Without this,
    // empty output would pass the searches below without showing anything.
    QVERIFY(output.contains(QStringLiteral("inbox: code ")));
    int checked = 0;
    for (const QString& token : std::as_const(m_issuedTokens)) {
        // An empty string counts as contained in any text, so the blanks left by failed sign-ins
        // would otherwise fail the search.
        if (!token.isEmpty()) {
            ++checked;
            // The message leaves the token out, so a failure does not print it in the test log as
            // well.
            QVERIFY2(!output.contains(token), "a token was printed");
        }
    }
    // Guards against a pass with next to nothing to search for, for instance when sign-ins failed
    // or the test was run by itself.
    QVERIFY(checked > 10);
    QVERIFY(!output.contains(reviewPassword));
}

// Provides a main() with a QCoreApplication and no GUI, so the tests run without a display. The
// moc include after it is needed because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(AuthTest)
#include "tst_devbackend_auth.moc"
