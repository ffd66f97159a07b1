// The backend client against a real local HTTP server: what goes on the wire, how replies map, and
// what happens when no usable reply comes back.

#include "backend/velottaapi.h"
#include "backendtesting.h"
#include "support/scriptedserver.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <memory>

using namespace velotta;
using namespace velotta::test;
using namespace std::chrono_literals;
using Response = ScriptedServer::Response;

// Response is used as a data column in noReplyIsNetwork_data(), and Qt Test carries columns by
// their metatype. The macro has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(velotta::test::ScriptedServer::Response)

namespace {

// The clock that client() gives to the API. Expected expiries are exact because of it: a lifetime
// of 3600 gives 1740003600.000 on any machine. The constants below are initialised in the order
// they are written, so this one has to come before the session and the pairing that add to it.
const Instant now = Instant::fromUnixSeconds(1'740'000'000.0);
const QString anonKey = QStringLiteral("test-anon-key");
const RiderSession current{QStringLiteral("old-access"), QStringLiteral("old-refresh"), now + 30.0,
                           QStringLiteral("old@b.c")};
// The length is passed because the literal has zero bytes inside; without it the constructor would
// stop after the first two bytes. The 15 takes in the literal's closing zero.
const QByteArray fit("\x0e\x10\x00\x00.FIT-bytes", 15);
const VelottaAPI::Pairing pairing{QStringLiteral("C1"), QStringLiteral("S1"),
                                  QStringLiteral("velotta://pair/C1"), now + 600.0};

// Only the clock is replaced, so the usual time-outs stay in force. A test that waits for silence
// or for the deadline has to shorten them with withTimeout() or withDeadline().
VelottaAPI client(const QUrl& url) {
    return VelottaAPI(url, anonKey).withClock([] { return now; });
}

// Makes one call with the fixed inputs above and describes its result.
QString call(const VelottaAPI& api, const QString& name) {
    // awaitTask() blocks the caller but keeps events running, which is what lets a ScriptedServer
    // on the same thread answer. The inputs are the same each time, so a different result comes
    // from the reply, the client's settings or the connection.
    if (name == "refresh")
        return describe(awaitTask(api.refresh(current)));
    if (name == "upload")
        return describe(awaitTask(api.upload(fit, QStringLiteral("access-1"), VelottaAPI::rideName)));
    if (name == "sendCode")
        return describe(awaitTask(api.sendCode(QStringLiteral("rider@b.c"))));
    if (name == "verify")
        return describe(awaitTask(api.verify(QStringLiteral("rider@b.c"), QStringLiteral("004217"))));
    if (name == "signIn")
        return describe(
            awaitTask(api.signIn(QStringLiteral("review@velotta.test"), QStringLiteral("pw-123"))));
    if (name == "startPairing")
        return describe(awaitTask(api.startPairing()));
    if (name == "poll")
        return describe(awaitTask(api.poll(pairing)));
    // A misspelt name in a data table ends the run here instead of passing for some outcome.
    qFatal("unknown call");
}

QByteArray tokenReply(const char* extra = "") {
    return R"({"access_token":"new-access","token_type":"bearer","expires_in":3600,"expires_at":1740003600,)"
           R"("refresh_token":"new-refresh")" +
           QByteArray(extra) + "}";
}

// What describe() prints for the session in tokenReply(), up to the e-mail. The trailing space is
// part of it: a row appends the address it expects, or "-" when the session has none.
const QString newSession = QStringLiteral("session new-access new-refresh 1740003600.000 ");
// The expiry expected when a reply gives no usable lifetime: an hour from now, 1740003600.000.
const QString inAnHour = QString::number(now.unixSeconds() + 3600, 'f', 3);
const QString showCodeFailed =
    QStringLiteral("other: Couldn't show a code. Check your connection and try again.");

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data fills the rows
// for the one it is named after. Tests that need a server make their own, so no request counts
// carry over. The default TLS configuration and the message handler belong to the whole process;
// the tests that change them put them back with scope guards, or later tests would run with them.
class TestVelottaAPI : public QObject {
    Q_OBJECT
private slots:
    void requestShape_data();
    void requestShape();
    void replies_data();
    void replies();
    void lifetimeIsCountedOnThisComputer_data();
    void lifetimeIsCountedOnThisComputer();
    void noReplyIsNetwork_data();
    void noReplyIsNetwork();
    void refusedOrResetIsNoConnectionAtOnce_data();
    void refusedOrResetIsNoConnectionAtOnce();
    void replyAtTheCapIsRead();
    void bigRideTravelsWhole();
    void redirectsAreNotFollowed_data();
    void redirectsAreNotFollowed();
    void tlsPeerIsVerified_data();
    void tlsPeerIsVerified();
    void tokenCannotAddHeaders_data();
    void tokenCannotAddHeaders();
    void tricklingReplyEndsAtTheDeadline_data();
    void tricklingReplyEndsAtTheDeadline();
    void uploadDeadlineGrowsWithTheBody();
    void cancelEndsTheCallInFlight_data();
    void cancelEndsTheCallInFlight();
    void cancelLeavesOtherThreadsAlone();
    void resetBeforeTheReply();
    void networkLogKeepsSecrets();
    void callableFromAnyThread();
    void refusedSettingsMakeAClientThatSendsNothing();
};

// The bearer column holds the rider's access token for the upload alone. The other calls carry the
// anon key there, the renewal included: its proof is the refresh token in the body, not the old
// access token.
void TestVelottaAPI::requestShape_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QByteArray>("bearer");

    QTest::newRow("refresh") << "refresh" << QByteArray("/auth/v1/token?grant_type=refresh_token")
                             << QJsonObject{{"refresh_token", "old-refresh"}} << QByteArray("test-anon-key");
    QTest::newRow("upload") << "upload" << QByteArray("/functions/v1/fit-upload")
                            << QJsonObject{{"file", QString::fromLatin1(fit.toBase64())},
                                           {"name", "Zwift ride"}}
                            << QByteArray("access-1");
    QTest::newRow("sendCode") << "sendCode" << QByteArray("/auth/v1/otp")
                              << QJsonObject{{"email", "rider@b.c"}, {"create_user", false}}
                              << QByteArray("test-anon-key");
    // The code is compared as JSON text. Sent as a number, "004217" would lose its leading zeros
    // and no longer match what the rider was given.
    QTest::newRow("verify") << "verify" << QByteArray("/auth/v1/verify")
                            << QJsonObject{{"type", "email"}, {"email", "rider@b.c"}, {"token", "004217"}}
                            << QByteArray("test-anon-key");
    QTest::newRow("signIn") << "signIn" << QByteArray("/auth/v1/token?grant_type=password")
                            << QJsonObject{{"email", "review@velotta.test"}, {"password", "pw-123"}}
                            << QByteArray("test-anon-key");
    QTest::newRow("startPairing") << "startPairing" << QByteArray("/functions/v1/mac-pair")
                                  << QJsonObject{{"action", "start"}} << QByteArray("test-anon-key");
    QTest::newRow("poll") << "poll" << QByteArray("/functions/v1/mac-pair")
                          << QJsonObject{{"action", "poll"}, {"code", "C1"}, {"secret", "S1"}}
                          << QByteArray("test-anon-key");
}

void TestVelottaAPI::requestShape() {
    QFETCH(QString, name);
    QFETCH(QByteArray, target);
    QFETCH(QJsonObject, body);
    QFETCH(QByteArray, bearer);

    ScriptedServer server;
    // The result is dropped on purpose: this test looks at the request, while replies() checks how
    // answers are read.
    call(client(server.url()), name);
    QCOMPARE(server.requests().size(), 1);
    const ScriptedServer::Request& request = server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, target);

    // Our three fields, in this order and each once; the rest is what HTTP/1.1 itself needs.
    const QList<QByteArray> names = request.headerNames();
    // Repeats are kept while filtering, so a second authorization field would make this list
    // longer than the expected three and fail the comparison, as would a different order.
    QList<QByteArray> ours;
    for (const QByteArray& header : names) {
        if (header == "content-type" || header == "apikey" || header == "authorization")
            ours.append(header);
    }
    QCOMPARE(ours, (QList<QByteArray>{"content-type", "apikey", "authorization"}));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(request.header("apikey"), anonKey.toUtf8());
    QCOMPARE(request.header("Authorization"), "Bearer " + bearer);
    // A closed list: a header that is in neither list fails the test and is named in the message.
    // A field added to the client on purpose has to be added here or to the three above.
    const QList<QByteArray> transport{
        "host", "content-length", "connection", "accept-encoding", "accept-language", "user-agent"};
    for (const QByteArray& header : names)
        QVERIFY2(ours.contains(header) || transport.contains(header), header.constData());

    // The parse error is checked before the fields, since a broken body would otherwise show up
    // only as an empty object.
    QJsonParseError error{};
    const QJsonDocument sent = QJsonDocument::fromJson(request.body, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(sent.object(), body);
    QVERIFY(!request.body.contains('\n')); // compact
}

// Each row is one scripted reply and the text describe() gives for the call's result. Kind and
// content are in the same string, so "session new-access ..." checks the tokens, the expiry and
// the e-mail at once.
void TestVelottaAPI::replies_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    // Renewal.
    QTest::newRow("refresh: renewed")
        << "refresh" << 200 << tokenReply(R"(,"user":{"email":"new@b.c"})") << newSession + "new@b.c";
    // The reply has no user, so the address comes from the session being renewed. A sign-in has no
    // earlier session to take it from, and the same reply ends in "-" there.
    QTest::newRow("refresh: keeps the old e-mail")
        << "refresh" << 200 << tokenReply() << newSession + "old@b.c";
    // A success status is not enough. Without a refresh token the new session could not be renewed
    // later, so the reply is not taken as a session, and "network" leaves the old one in place.
    QTest::newRow("refresh: no refresh_token")
        << "refresh" << 200 << QByteArray(R"({"access_token":"a","expires_in":60})") << "network";
    QTest::newRow("refresh: 204 empty") << "refresh" << 204 << QByteArray() << "network";
    // "absent" is the answer that gives the session up, and it takes both a refusing status and a
    // known code. The rows from here on show 400, 401 and 403 with such codes; further down, a
    // bare 400 and a 404 carrying this very code both stay "network".
    QTest::newRow("refresh: token not found")
        << "refresh" << 400
        << QByteArray(R"({"code":400,"error_code":"refresh_token_not_found","msg":"Invalid Refresh Token: )"
                      R"(Refresh Token Not Found"})")
        << "absent";
    QTest::newRow("refresh: already used")
        << "refresh" << 400
        << QByteArray(
               R"({"code":400,"error_code":"refresh_token_already_used","msg":"Invalid Refresh Token: )"
               R"(Already Used"})")
        << "absent";
    QTest::newRow("refresh: session not found")
        << "refresh" << 403 << QByteArray(R"({"code":403,"error_code":"session_not_found","msg":"x"})")
        << "absent";
    QTest::newRow("refresh: session expired")
        << "refresh" << 401 << QByteArray(R"({"code":401,"error_code":"session_expired","msg":"x"})")
        << "absent";
    QTest::newRow("refresh: bad jwt")
        << "refresh" << 403 << QByteArray(R"({"code":403,"error_code":"bad_jwt","msg":"x"})") << "absent";
    // The older error shape has no error_code; the refusal is read from the "error" field instead.
    QTest::newRow("refresh: legacy invalid_grant")
        << "refresh" << 400
        << QByteArray(R"({"error":"invalid_grant","error_description":"Invalid Refresh Token: Refresh Token )"
                      R"(Not Found"})")
        << "absent";
    // Everything else keeps the session: the rider is not signed out on a guess.
    QTest::newRow("refresh: gateway's wrong key")
        << "refresh" << 401 << QByteArray(R"({"message":"Invalid API key"})") << "network";
    QTest::newRow("refresh: 400 without a code") << "refresh" << 400 << QByteArray() << "network";
    QTest::newRow("refresh: 400 bad_json")
        << "refresh" << 400 << QByteArray(R"({"code":400,"error_code":"bad_json","msg":"Could not parse"})")
        << "network";
    QTest::newRow("refresh: proxy's 404 page")
        << "refresh" << 404 << QByteArray("<html><body>Not Found</body></html>") << "network";
    // The same code as in the 400 row above with another status. It shows that the code alone does
    // not end a session.
    QTest::newRow("refresh: 404 with a refusal code")
        << "refresh" << 404 << QByteArray(R"({"error_code":"refresh_token_not_found"})") << "network";
    QTest::newRow("refresh: 408") << "refresh" << 408 << QByteArray() << "network";
    QTest::newRow("refresh: 429 rate limit")
        << "refresh" << 429
        << QByteArray(
               R"({"code":429,"error_code":"over_request_rate_limit","msg":"Request rate limit reached"})")
        << "network";
    QTest::newRow("refresh: 499") << "refresh" << 499 << QByteArray() << "network";
    QTest::newRow("refresh: 500") << "refresh" << 500 << QByteArray() << "network";
    QTest::newRow("refresh: 502 page")
        << "refresh" << 502 << QByteArray("<html>Bad Gateway</html>") << "network";
    QTest::newRow("refresh: 503 with JSON")
        << "refresh" << 503 << QByteArray(R"({"msg":"down"})") << "network";
    QTest::newRow("refresh: 504") << "refresh" << 504 << QByteArray() << "network";

    // Upload over the wire (the full table is in the unit test).
    QTest::newRow("upload: saved") << "upload" << 200 << QByteArray(R"({"ok":true,"id":"r-9"})")
                                   << "saved r-9";
    // Only this status asks for a new session; the 403 further down is "retryLater". The client
    // reports it and stops there, and renewing is up to the caller, as the sync pass does.
    QTest::newRow("upload: 401") << "upload" << 401 << QByteArray(R"({"code":401,"message":"Invalid JWT"})")
                                 << "unauthorized";
    QTest::newRow("upload: 422") << "upload" << 422 << QByteArray(R"({"error":"not a FIT file"})")
                                 << "rejected: not a FIT file";
    // An overloaded or unreachable server says nothing about the ride; a 500 or another 4xx does.
    QTest::newRow("upload: 429") << "upload" << 429 << QByteArray()
                                 << "unreachable: Velotta's server answered 429";
    QTest::newRow("upload: 502") << "upload" << 502 << QByteArray("<html>Bad Gateway</html>")
                                 << "unreachable: Velotta's server answered 502";
    // An "error" text in the body takes the place of the standard sentence, but the status still
    // picks the kind: 503 stays "unreachable" whatever the body says.
    QTest::newRow("upload: 503 with error")
        << "upload" << 503 << QByteArray(R"({"error":"maintenance"})") << "unreachable: maintenance";
    QTest::newRow("upload: 504") << "upload" << 504 << QByteArray()
                                 << "unreachable: Velotta's server answered 504";
    QTest::newRow("upload: 500") << "upload" << 500 << QByteArray()
                                 << "retryLater: Velotta's server answered 500";
    QTest::newRow("upload: 403") << "upload" << 403 << QByteArray()
                                 << "retryLater: Velotta's server answered 403";
    // The status alone does not make a ride saved. With "ok" false a 200 becomes "retryLater", and
    // the reason is taken from the body.
    QTest::newRow("upload: ok false")
        << "upload" << 200 << QByteArray(R"({"ok":false,"error":"busy"})") << "retryLater: busy";

    // E-mail sign-in, with the real service's error shapes.
    QTest::newRow("sendCode: 200 {}") << "sendCode" << 200 << QByteArray("{}") << "done";
    QTest::newRow("sendCode: 200 empty") << "sendCode" << 200 << QByteArray() << "done";
    // The counterpart of create_user false in the request: an unknown address is turned down by
    // the service instead of getting an account, and the rider can be told so.
    QTest::newRow("sendCode: signups not allowed")
        << "sendCode" << 422
        << QByteArray(R"({"code":422,"error_code":"otp_disabled","msg":"Signups not allowed for otp"})")
        << "noAccount";
    QTest::newRow("sendCode: asked too soon")
        << "sendCode" << 429
        << QByteArray(
               R"({"code":429,"error_code":"over_email_send_rate_limit","msg":"email rate limit exceeded"})")
        << "tooManyTries";
    QTest::newRow("sendCode: 500 empty")
        << "sendCode" << 500 << QByteArray() << "other: Couldn't send a code. Try again.";
    QTest::newRow("verify: session") << "verify" << 200 << tokenReply(R"(,"user":{"email":"rider@b.c"})")
                                     << newSession + "rider@b.c";
    // The address is also accepted at the top level of the reply, not just inside "user".
    QTest::newRow("verify: top-level email")
        << "verify" << 200 << tokenReply(R"(,"email":"top@b.c")") << newSession + "top@b.c";
    // The same gap in a renewal reads as "network". Here no session exists that has to be kept, so
    // the rider gets a message to act on.
    QTest::newRow("verify: no refresh_token")
        << "verify" << 200 << QByteArray(R"({"access_token":"a"})") << "other: Couldn't sign in. Try again.";
    QTest::newRow("verify: otp_expired")
        << "verify" << 403
        << QByteArray(R"({"code":403,"error_code":"otp_expired","msg":"Token has expired or is invalid"})")
        << "wrongCode";
    // For this call the status is enough and no error code is needed, unlike a renewal, where a
    // refusal without a code is not believed.
    QTest::newRow("verify: 403 empty") << "verify" << 403 << QByteArray() << "wrongCode";
    QTest::newRow("verify: 429") << "verify" << 429 << QByteArray() << "tooManyTries";
    QTest::newRow("signIn: session") << "signIn" << 200 << tokenReply() << newSession + "-";
    QTest::newRow("signIn: invalid credentials")
        << "signIn" << 400
        << QByteArray(R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})")
        << "wrongPassword";
    // The status decides, not the wording. The message speaks of a rate limit, yet a 400 is a
    // wrong password, and only the 429 below is "tooManyTries".
    QTest::newRow("signIn: 400 speaking of a rate limit")
        << "signIn" << 400 << QByteArray(R"({"msg":"Request rate limit reached"})") << "wrongPassword";
    QTest::newRow("signIn: 429") << "signIn" << 429 << QByteArray() << "tooManyTries";
    QTest::newRow("signIn: 200 without session")
        << "signIn" << 200 << QByteArray("{}") << "other: Couldn't sign in. Try again.";

    // Pairing start and its expiry.
    const auto start = [](const char* expiry) {
        // As with tokenReply(), the argument starts with its own comma. An empty one gives a
        // complete pairing without an expiry.
        return R"({"code":"C7","secret":"S7","link":"velotta://pair/C7")" + QByteArray(expiry) + "}";
    };
    const QString paired = QStringLiteral("pairing C7 S7 velotta://pair/C7 ");
    // The expiry used when the reply's own cannot be read: ten minutes from the fixed clock,
    // 1740000600.000. A pairing is still shown in that case, because code, secret and link are
    // what it cannot do without.
    const QString fallback = paired + QString::number(now.unixSeconds() + 600, 'f', 3);
    QTest::newRow("start: fractional seconds")
        << "startPairing" << 200 << start(R"(,"expires_at":"2025-03-01T09:30:00.250Z")")
        << paired + "1740821400.250";
    QTest::newRow("start: whole seconds")
        << "startPairing" << 200 << start(R"(,"expires_at":"2025-03-01T09:30:00Z")")
        << paired + "1740821400.000";
    // The offset is applied: 10:30:00.5 at +01:00 is 09:30:00.5 UTC, the same moment as the rows
    // above plus half a second. The 201 also shows that 200 is not the only status accepted.
    QTest::newRow("start: offset") << "startPairing" << 201
                                   << start(R"(,"expires_at":"2025-03-01T10:30:00.5+01:00")")
                                   << paired + "1740821400.500";
    QTest::newRow("start: no zone") << "startPairing" << 200
                                    << start(R"(,"expires_at":"2025-03-01T09:30:00")") << fallback;
    // 30 February is not rolled over into March; a date that does not exist counts as no date at
    // all.
    QTest::newRow("start: impossible date")
        << "startPairing" << 200 << start(R"(,"expires_at":"2025-02-30T09:30:00Z")") << fallback;
    QTest::newRow("start: unparsable")
        << "startPairing" << 200 << start(R"(,"expires_at":"tomorrow")") << fallback;
    // The number is the right moment in Unix seconds, but this field is read only as text, so the
    // fallback applies.
    QTest::newRow("start: a number") << "startPairing" << 200 << start(R"(,"expires_at":1740821400)")
                                     << fallback;
    QTest::newRow("start: no expiry") << "startPairing" << 200 << start("") << fallback;
    QTest::newRow("start: no link") << "startPairing" << 200 << QByteArray(R"({"code":"C7","secret":"S7"})")
                                    << showCodeFailed;
    // The body is a complete pairing, and the status still makes it a failure.
    QTest::newRow("start: 503") << "startPairing" << 503 << start("") << showCodeFailed;
    QTest::newRow("start: not an object") << "startPairing" << 200 << QByteArray("[]") << showCodeFailed;

    // Polls.
    QTest::newRow("poll: waiting") << "poll" << 200 << QByteArray(R"({"status":"waiting"})") << "waiting";
    // The status word is compared exactly, capitals included. A word the client does not know ends
    // the pairing as "expired" instead of polling on.
    QTest::newRow("poll: Waiting") << "poll" << 200 << QByteArray(R"({"status":"Waiting"})") << "expired";
    QTest::newRow("poll: approved")
        << "poll" << 200
        << QByteArray(R"({"status":"approved","access_token":"pa","refresh_token":"pr","expires_in":100,)"
                      R"("user":{"email":"p@b.c"}})")
        << "signedIn session pa pr " + QString::number(now.unixSeconds() + 100, 'f', 3) + " p@b.c";
    // An approval takes its expiry from the lifetime, and this reply has none, so the hour from
    // now applies. The text date that startPairing would accept is not used here.
    QTest::newRow("poll: approved, ISO expires_at ignored")
        << "poll" << 200
        << QByteArray(R"({"status":"approved","access_token":"pa","refresh_token":"pr",)"
                      R"("expires_at":"2025-03-01T09:30:00Z"})")
        << "signedIn session pa pr " + inAnHour + " -";
    QTest::newRow("poll: approved without access_token")
        << "poll" << 200 << QByteArray(R"({"status":"approved","refresh_token":"pr"})") << "expired";
    QTest::newRow("poll: expired") << "poll" << 200 << QByteArray(R"({"status":"expired"})") << "expired";
    QTest::newRow("poll: status not a string") << "poll" << 200 << QByteArray(R"({"status":1})") << "expired";
    QTest::newRow("poll: empty") << "poll" << 200 << QByteArray() << "expired";
    QTest::newRow("poll: 404") << "poll" << 404 << QByteArray() << "network";
    QTest::newRow("poll: 429") << "poll" << 429 << QByteArray() << "network";
    QTest::newRow("poll: 502") << "poll" << 502 << QByteArray() << "expired";
}

void TestVelottaAPI::replies() {
    QFETCH(QString, name);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);

    ScriptedServer server;
    server.enqueue(Response::json(status, body));
    QCOMPARE(call(client(server.url()), name), expected);
    // One call makes one request for each of these replies, failures included: once an answer has
    // arrived, the client does not try again by itself.
    QCOMPARE(server.requests().size(), 1);
}

void TestVelottaAPI::lifetimeIsCountedOnThisComputer_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<double>("lifetime"); // 0: none
    const QByteArray tokens = R"("access_token":"a","refresh_token":"r")";
    // The expires_at of 1 lies far in the past and does not matter: 3600 counted from the local
    // clock wins.
    QTest::newRow("expires_in") << "{" + tokens + R"(,"expires_in":3600,"expires_at":1})" << 3600.0;
    QTest::newRow("fraction") << "{" + tokens + R"(,"expires_in":90.5})" << 90.5;
    // The server's moment alone gives no lifetime, since it would have to be compared with a clock
    // that may differ from the server's.
    QTest::newRow("none") << "{" + tokens + R"(,"expires_at":1740003600})" << 0.0;
    QTest::newRow("as text") << "{" + tokens + R"(,"expires_in":"3600"})" << 0.0;
    // Zero, negative and absurdly long lifetimes are dropped, not clamped to a limit. The session
    // itself is still returned in these rows, with its lifetime and local expiry empty.
    QTest::newRow("zero") << "{" + tokens + R"(,"expires_in":0})" << 0.0;
    QTest::newRow("negative") << "{" + tokens + R"(,"expires_in":-5})" << 0.0;
    QTest::newRow("beyond a year") << "{" + tokens + R"(,"expires_in":1e300})" << 0.0;
}

void TestVelottaAPI::lifetimeIsCountedOnThisComputer() {
    // The server's expires_at stays as it is; the lifetime gives the expiry by the local clock.
    QFETCH(QByteArray, reply);
    QFETCH(double, lifetime);
    // The parser is called directly with the fixed clock, so no server is involved. For 90.5 the
    // local expiry has to be 1740000090.5.
    const auto session = VelottaAPI::session(reply, now);
    QVERIFY(session);
    QVERIFY(!session->steadyExpiresAt);
    if (lifetime == 0) {
        QVERIFY(!session->lifetime);
        QVERIFY(!session->localExpiresAt);
        return;
    }
    QCOMPARE(session->lifetime, std::optional(lifetime));
    QVERIFY(session->localExpiresAt);
    QCOMPARE(session->localExpiresAt->referenceSeconds(), (now + lifetime).referenceSeconds());
}

void TestVelottaAPI::noReplyIsNetwork_data() {
    QTest::addColumn<Response>("response");
    QTest::addColumn<bool>("listening");
    QTest::newRow("nobody listening") << Response() << false;
    QTest::newRow("server never answers") << Response::hang() << true;
    QTest::newRow("connection cut") << Response::cut() << true;
    // The status line and part of the body do arrive. A reply that ends early is still not read,
    // so half an error text cannot sign the rider out.
    QTest::newRow("400 cut short") << Response::truncated(400, R"({"msg":"Invalid Refresh Token"})") << true;
    QTest::newRow("declared 2 MiB") << Response::oversized(2 * 1024 * 1024, true) << true;
    // One byte over the limit, announced in the length; replyAtTheCapIsRead() holds the other side
    // of the edge. The rows without a length need the client to count the bytes as they come in.
    QTest::newRow("declared 1 MiB + 1") << Response::oversized(VelottaAPI::maxReplyBytes + 1, true) << true;
    QTest::newRow("streamed 3 MiB without length") << Response::oversized(3 * 1024 * 1024, false) << true;
    QTest::newRow("streamed 1 MiB + 1 without length")
        << Response::oversized(VelottaAPI::maxReplyBytes + 1, false) << true;
}

void TestVelottaAPI::noReplyIsNetwork() {
    QFETCH(Response, response);
    QFETCH(bool, listening);
    // Held by pointer so that the server can be destroyed before the calls, while the client keeps
    // the address it listened on.
    auto server = std::make_unique<ScriptedServer>();
    server->setFallback(response);
    // The server that never answers is waited for in each of the three calls below, so the usual
    // time-out of a minute would take too long.
    const VelottaAPI api = client(server->url()).withTimeout(300ms);
    if (!listening)
        server.reset();

    QCOMPARE(call(api, "refresh"), QStringLiteral("network"));
    QCOMPARE(call(api, "upload"), QStringLiteral("unreachable: No connection"));
    QCOMPARE(call(api, "sendCode"), QStringLiteral("network"));
    // Makes sure the requests did reach the server, so that the results above come from the reply
    // under test and not from a connection that was never made.
    if (listening)
        QVERIFY(!server->requests().isEmpty());
}

// The client and the ride are taken by value: the coroutine lives on after the caller's statement
// has ended, and references to the temporaries passed in would dangle. The outcome is written
// through a pointer, so what it points to has to outlive the coroutine.
QCoro::Task<> uploadInto(VelottaAPI api, QByteArray ride, std::optional<QString>* outcome) {
    *outcome = describe(co_await api.upload(ride, QStringLiteral("access-1"), VelottaAPI::rideName));
}

// The server column says how the listener behaves: closed before the call, cutting each connection
// as it is accepted, or cutting it once the first bytes have come in.
void TestVelottaAPI::refusedOrResetIsNoConnectionAtOnce_data() {
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("server");
    QTest::newRow("nothing listening") << "http"
                                       << "closed";
    QTest::newRow("nothing listening, TLS") << "https"
                                            << "closed";
    QTest::newRow("reset during the TLS handshake") << "https"
                                                    << "reset on accept";
    QTest::newRow("reset in the middle of the request") << "http"
                                                        << "reset on the first bytes";
}

void TestVelottaAPI::refusedOrResetIsNoConnectionAtOnce() {
    // With the usual minute of silence allowed: nothing more can come, so nothing is waited for.
    QFETCH(QString, scheme);
    QFETCH(QString, server);
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    // Read before the listener is closed, because a closed one reports port 0.
    const quint16 port = listener.serverPort();
    if (server == "closed") {
        listener.close();
    }
    QObject::connect(&listener, &QTcpServer::newConnection, &listener, [&] {
        // One newConnection signal can stand for several waiting connections, so they are taken
        // until none is left.
        while (QTcpSocket* socket = listener.nextPendingConnection()) {
            if (server == "reset on accept") {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // Closing with the request still unread resets the connection.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->abort();
                socket->deleteLater();
            });
        }
    });
    const VelottaAPI api = client(QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port)));
    // Guards the point of the test: if the client came with a short time-out, finishing within ten
    // seconds would prove nothing.
    QCOMPARE(api.timeout(), VelottaAPI::defaultTimeout);
    std::optional<QString> outcome;
    // Started without blocking, so that the wait below can have its own limit. The 4 MiB ride
    // grows to about 5.6 MB in base64, long enough for the reset to fall while the request is
    // still being sent. The listener and the upload both depend on the event loop, which the wait
    // keeps turning.
    auto uploading = uploadInto(api, QByteArray(4 * 1024 * 1024, 'x'), &outcome);
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
    QCOMPARE(*outcome, QStringLiteral("unreachable: No connection"));
}

void TestVelottaAPI::replyAtTheCapIsRead() {
    ScriptedServer server;
    QByteArray body(R"({"ok":true,"id":"big"})");
    // Pads the reply with spaces to exactly maxReplyBytes. JSON allows white space after the
    // value, so the text still parses, and a limit that was one byte too strict would turn "saved"
    // into "unreachable".
    body.append(QByteArray(VelottaAPI::maxReplyBytes - body.size(), ' '));
    server.enqueue(Response::json(200, body));
    QCOMPARE(call(client(server.url()), "upload"), QStringLiteral("saved big"));
}

void TestVelottaAPI::bigRideTravelsWhole() {
    // The fill below varies from byte to byte (0, 221, 187, ...), so a lost, repeated or shifted
    // block shows in the comparison, which a constant fill would hide. In base64 the 15 MiB become
    // 20 MiB, the body size uploadDeadlineGrowsWithTheBody() reckons with.
    QByteArray ride(15 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < ride.size(); ++i)
        ride[i] = static_cast<char>((i * 7919) >> 3);
    ScriptedServer server;
    server.enqueue(Response::json(200, QByteArray(R"({"ok":true,"id":"r-15"})")));
    const auto outcome =
        awaitTask(client(server.url()).upload(ride, QStringLiteral("access-1"), "Zwift \"ride\""));
    QCOMPARE(describe(outcome), QStringLiteral("saved r-15"));
    QCOMPARE(server.requests().size(), 1);
    const QJsonObject sent = server.requests().first().json();
    // The quotes in the name check that it is escaped as JSON and not pasted into the body.
    QCOMPARE(sent.value("name").toString(), QStringLiteral("Zwift \"ride\""));
    QCOMPARE(QByteArray::fromBase64(sent.value("file").toString().toLatin1()), ride);
}

// The statuses differ in what a client that follows them would do: 307 and 308 repeat the POST
// with its body, which would hand the tokens and the ride to the other address.
void TestVelottaAPI::redirectsAreNotFollowed_data() {
    QTest::addColumn<int>("status");
    for (const int status : {301, 302, 303, 307, 308})
        QTest::addRow("%d", status) << status;
}

void TestVelottaAPI::redirectsAreNotFollowed() {
    QFETCH(int, status);
    ScriptedServer elsewhere;
    ScriptedServer server;
    QUrl target = elsewhere.url();
    target.setPath(QStringLiteral("/steal"));
    server.setFallback(Response::redirect(target, status));
    const VelottaAPI api = client(server.url());

    // A redirect is an answer like any other status; nothing reaches the other origin.
    QCOMPARE(call(api, "refresh"), QStringLiteral("network"));
    QCOMPARE(call(api, "upload"), QStringLiteral("retryLater: Velotta's server answered %1").arg(status));
    QCOMPARE(call(api, "sendCode"), QStringLiteral("other: Couldn't send a code. Try again."));
    QCOMPARE(call(api, "poll"), QStringLiteral("network"));
    QCOMPARE(server.requests().size(), 4);
    // Connections are counted as well as requests, so that even opening one to the other server
    // fails the test.
    QCOMPARE(elsewhere.connectionCount(), 0);
    QVERIFY(elsewhere.requests().isEmpty());
}

void TestVelottaAPI::tlsPeerIsVerified_data() {
    QTest::addColumn<bool>("trusted");
    QTest::newRow("trusted certificate") << true;
    QTest::newRow("self-signed, not trusted") << false;
}

void TestVelottaAPI::tlsPeerIsVerified() {
    QFETCH(bool, trusted);
    // The default configuration is shared by the process, so it is saved before the change and put
    // back by the guard below even if a check ends the test early.
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    if (trusted) {
        QSslConfiguration withTestCa = original;
        // Added to the usual authorities, not put in their place. It has to become the default
        // before the client makes its first connection.
        withTestCa.addCaCertificate(ScriptedServer::certificate());
        QSslConfiguration::setDefaultConfiguration(withTestCa);
    }
    const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(original); });

    ScriptedServer server(ScriptedServer::Tls::on);
    QVERIFY(server.url().scheme() == "https");
    server.setFallback(Response::json(200, tokenReply()));
    const VelottaAPI api = client(server.url());

    QCOMPARE(call(api, "refresh"), trusted ? newSession + "old@b.c" : QStringLiteral("network"));
    // The token reply has no "ok", so "Unexpected reply" is what a working connection gives here:
    // the answer was received and read. In the other row the upload never gets that far.
    QCOMPARE(call(api, "upload"), trusted ? QStringLiteral("retryLater: Unexpected reply")
                                          : QStringLiteral("unreachable: No connection"));
    QVERIFY(server.connectionCount() > 0);
    // Without trust the server does see a connection but no request: the handshake fails first,
    // and neither token nor ride is sent.
    QCOMPARE(server.requests().size(), trusted ? 2 : 0);
}

// Written as it stands into the Authorization line, a token with a line break would end that line
// and begin a header of its own. The later rows hold control characters that start no new line but
// have no place in a token either.
void TestVelottaAPI::tokenCannotAddHeaders_data() {
    QTest::addColumn<QString>("token");
    QTest::newRow("CR LF") << QStringLiteral("token\r\nX-Injected: 1");
    QTest::newRow("LF") << QStringLiteral("token\nX-Injected: 1");
    // The zero is added as a QChar so that the string really has one in the middle, with text
    // after it.
    QTest::newRow("NUL") << QStringLiteral("tok") + QChar(0) + QStringLiteral("en");
    QTest::newRow("tab") << QStringLiteral("tok\ten");
    QTest::newRow("DEL") << QStringLiteral("tok\x7f");
}

void TestVelottaAPI::tokenCannotAddHeaders() {
    // A damaged token is a sign-in problem, not a missing network: the caller renews the session.
    QFETCH(QString, token);
    ScriptedServer server;
    const VelottaAPI api = client(server.url());
    const auto outcome = awaitTask(api.upload(fit, token, VelottaAPI::rideName));
    QCOMPARE(describe(outcome), QStringLiteral("unauthorized"));
    // The token is refused before a connection is opened, so nothing of the request leaves the
    // computer.
    QCOMPARE(server.connectionCount(), 0);
}

void TestVelottaAPI::tricklingReplyEndsAtTheDeadline_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // Each body would arrive whole, and read as success, after several seconds.
    QTest::newRow("upload") << "upload" << QByteArray(R"({"ok":true,"id":"slow"}                    )")
                            << "unreachable: No connection";
    // The reply is 123 bytes, which at 100 ms each takes about 12 seconds, far beyond the deadline
    // of one second.
    QTest::newRow("refresh") << "refresh" << tokenReply() << "network";
    // Spaces make the reply slow without changing its meaning. The two bytes of {} alone would be
    // there after 0.2 seconds, before the deadline.
    QTest::newRow("sendCode") << "sendCode" << QByteArray("{}                                        ")
                              << "network";
}

void TestVelottaAPI::tricklingReplyEndsAtTheDeadline() {
    QFETCH(QString, name);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    ScriptedServer server;
    // A byte every 100 ms never trips the silence time-out, only the whole-transfer deadline.
    server.setFallback(Response::trickle(200, body, 100));
    // The silence time-out is the longer of the two, so a call that ended by it would have to take
    // at least two seconds of quiet, which this server never gives.
    const VelottaAPI api = client(server.url()).withTimeout(2s).withDeadline(1s);
    QCOMPARE(call(api, name), expected);
    QCOMPARE(server.requests().size(), 1);
}

void TestVelottaAPI::uploadDeadlineGrowsWithTheBody() {
    // Nothing is sent in this test, so nobody has to listen on the port; only the arithmetic is
    // checked.
    const VelottaAPI api = client(QUrl("http://127.0.0.1:1")).withDeadline(10s);
    // An empty body leaves the base deadline unchanged. The next check fixes the rate: 20 MiB in
    // 320 extra seconds is 20971520 / 320 = 65536 bytes, or 64 KiB, a second.
    QCOMPARE(api.uploadDeadline(0), 10000ms);
    // 20 MiB, the body of the largest ride, at the slowest speed still worth waiting for.
    QCOMPARE(api.uploadDeadline(20 * 1024 * 1024), 10000ms + 320s);
    QVERIFY(VelottaAPI(QUrl("http://127.0.0.1:1"), anonKey).uploadDeadline(1) >= VelottaAPI::defaultDeadline);
}

void TestVelottaAPI::cancelEndsTheCallInFlight_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upload") << "upload"
                            << "unreachable: No connection";
    QTest::newRow("refresh") << "refresh"
                             << "network";
    QTest::newRow("poll") << "poll"
                          << "network";
}

void TestVelottaAPI::cancelEndsTheCallInFlight() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    ScriptedServer server;
    // Queued once, so only the first request is left hanging. The signal below fires while call()
    // is waiting, on the same thread, and cancels the call from there.
    server.enqueue(Response::hang());
    const VelottaAPI api = client(server.url()); // the time-outs would take a minute
    // A stop arrives once the server holds the request.
    connect(&server, &ScriptedServer::requestReceived, this, [&api] { api.cancelInFlight(); });
    QCOMPARE(call(api, name), expected);
    QCOMPARE(server.requests().size(), 1);

    // Nothing latches: the next call goes through.
    disconnect(&server, &ScriptedServer::requestReceived, this, nullptr);
    // The cancel had to be disconnected first: this upload also emits requestReceived and would be
    // cancelled like the one before it.
    server.setFallback(Response::json(200, QByteArray(R"({"ok":true,"id":"r-2"})")));
    QCOMPARE(call(api, "upload"), QStringLiteral("saved r-2"));
}

void TestVelottaAPI::cancelLeavesOtherThreadsAlone() {
    ScriptedServer server;
    server.setFallback(Response::json(200, QByteArray(R"({"ok":true,"id":"r-3"})")));
    const VelottaAPI api = client(server.url());
    // Declared before the thread that writes it, and read only after that thread has finished, so
    // it needs no lock.
    QString onWorker;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        onWorker = describe(awaitTask(api.upload(fit, QStringLiteral("access-1"), VelottaAPI::rideName)));
    }));
    // Cancelling on this thread while the worker's request is on the wire leaves it running.
    connect(&server, &ScriptedServer::requestReceived, this, [&api] { api.cancelInFlight(); });
    worker->start();
    // Keeps this thread's events running while it waits. The server lives here, so a plain wait()
    // on the worker would leave its upload without an answer.
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 20000);
    QCOMPARE(onWorker, QStringLiteral("saved r-3"));
}

void TestVelottaAPI::resetBeforeTheReply() {
    // The HTTP stack resends a request whose connection closed before any reply, a bounded number of
    // times. The upload function stores one copy of a file however often it arrives, so a resent
    // ride is answered with the same id; the resend only saves the ride an attempt.
    ScriptedServer server;
    // The queue is used in order: the first request loses its connection, and the resend gets the
    // reply. The caller sees one successful upload and never learns of the cut.
    server.enqueue(Response::cut());
    server.enqueue(Response::json(200, QByteArray(R"({"ok":true,"id":"r-once"})")));
    QCOMPARE(call(client(server.url()), "upload"), QStringLiteral("saved r-once"));
    QCOMPARE(server.requests().size(), 2);
    // The resend must carry the same bytes; the server can only recognise the ride as one it has
    // if the file is identical.
    QCOMPARE(server.requests().at(1).body, server.requests().at(0).body);

    // A server that keeps resetting is no connection after those few resends, never a loop.
    ScriptedServer resetting;
    resetting.setFallback(Response::cut());
    QCOMPARE(call(client(resetting.url()), "upload"), QStringLiteral("unreachable: No connection"));
    // An upper bound, not an exact count: the first request and at most three resends.
    QVERIFY(resetting.requests().size() <= 4);
}

void TestVelottaAPI::networkLogKeepsSecrets() {
    QStringList logged;
    // A message handler is a plain function pointer, so the lambda cannot capture the list; it
    // reaches it through this static pointer. The guard below is declared after the list and
    // therefore takes the handler away before the list is destroyed.
    static QStringList* sink = nullptr;
    sink = &logged;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
            // Other categories are dropped while this handler is in place, or their messages would
            // upset the exact count further down.
            if (QByteArray(context.category) == "velotta.network")
                sink->append(message);
        });
    const auto restore = qScopeGuard([previous] {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    });

    ScriptedServer server;
    server.setFallback(Response::json(200, tokenReply()));
    const VelottaAPI api = client(server.url());
    call(api, "refresh");
    QVERIFY2(logged.isEmpty(), qPrintable(logged.join('\n'))); // quiet unless asked

    QLoggingCategory::setFilterRules(QStringLiteral("velotta.network.debug=true"));
    // Between them these calls send a refresh token, an access token, a one-time code, a password
    // and a pairing secret, and the replies bring new tokens. A call that carries another secret
    // belongs in this list, and its secret in the one below.
    for (const char* name : {"refresh", "upload", "verify", "signIn", "poll"})
        call(api, QString::fromLatin1(name));
    server.setFallback(Response::hang());
    // Connected only now, so the five calls above run to their end and just the hanging upload is
    // cancelled.
    connect(&server, &ScriptedServer::requestReceived, this, [&api] { api.cancelInFlight(); });
    call(api, "upload");
    // The count comes before the search: with an empty log the loop below would pass without
    // having looked at anything.
    QCOMPARE(logged.size(), 7); // six requests and the cancel
    for (const QString& line : std::as_const(logged)) {
        for (const char* secret : {"old-refresh", "new-access", "new-refresh", "access-1", "004217", "pw-123",
                                   "S1", "test-anon-key", "rider@b.c", "review@"})
            QVERIFY2(!line.contains(QLatin1String(secret)), qPrintable(line));
    }
}

// One client is used by two threads at the same time, without a copy for each. The worker makes
// two calls in a row while this thread makes its own.
void TestVelottaAPI::callableFromAnyThread() {
    ScriptedServer server;
    server.setFallback(Response::json(200, tokenReply()));
    const VelottaAPI api = client(server.url());

    QString onWorker;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        onWorker = describe(awaitTask(api.refresh(current)));
        onWorker +=
            " | " + describe(awaitTask(api.upload(fit, QStringLiteral("access-1"), VelottaAPI::rideName)));
    }));
    worker->start();
    const QString onMain = call(api, "refresh"); // the server runs on this thread meanwhile
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 20000);

    QCOMPARE(onMain, newSession + "old@b.c");
    // The server gives the token reply to everything. It renews the session, but to an upload it
    // is an answer without "ok", so this text shows that the second call completed as well.
    QCOMPARE(onWorker, newSession + "old@b.c | retryLater: Unexpected reply");
    QCOMPARE(server.requests().size(), 3);
}

void TestVelottaAPI::refusedSettingsMakeAClientThatSendsNothing() {
    // The program refuses such settings before it starts; the library itself never ends the process.
    // Nothing else in this test calls live(), which is made once per process.
    qputenv("VELOTTA_BASE_URL", "ftp://x");
    qputenv("VELOTTA_ANON_KEY", "key");
    // The variables have to be set before the first live(), since the client made then stays for
    // the rest of the process. Unsetting them at the end does not undo it: another test here that
    // called live() could get this refusing client.
    const QString problem = VelottaAPI::liveConfigurationProblem();
    QVERIFY(!problem.isEmpty());
    QCOMPARE(problem, VelottaAPI::configurationProblem(QStringLiteral("ftp://x"), QStringLiteral("key")));

    const VelottaAPI& api = VelottaAPI::live();
    // The refused address is not kept, so there is nowhere to send to. The calls below end like
    // calls without a connection, and callers need no separate case for bad settings.
    QVERIFY(api.baseURL().isEmpty());
    QCOMPARE(call(api, "refresh"), QStringLiteral("network"));
    QCOMPARE(call(api, "upload"), QStringLiteral("unreachable: No connection"));
    QCOMPARE(call(api, "sendCode"), QStringLiteral("network"));
    // The other failures of this call in replies() carry a message for the rider; without any
    // connection it is plain "network", as in the calls above.
    QCOMPARE(call(api, "startPairing"), QStringLiteral("network"));
    qunsetenv("VELOTTA_BASE_URL");
    qunsetenv("VELOTTA_ANON_KEY");
}

QTEST_GUILESS_MAIN(TestVelottaAPI)
#include "tst_velottaapi.moc"
