// The backend client's reply rules, upload body and configuration, without a network.

#include "backend/velottaapi.h"
#include "backendtesting.h"

#include <velotta/config.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTest>
#include <cstdio>

using namespace velotta;
using namespace velotta::test;

namespace {

// The fixed time handed to session(), so expiries counted from it come out the same on each run:
// 120 seconds more gives 1740000120.000.
const Instant now = Instant::fromUnixSeconds(1'740'000'000.0);

// Both texts are compared whole with what describe() returns, so a change of wording in the client
// has to be made here too.
const QString sendFailed = QStringLiteral("other: Couldn't send a code. Try again.");
const QString signInFailed = QStringLiteral("other: Couldn't sign in. Try again.");

} // namespace

// Qt Test finds the private slots through the meta-object, so a test that isn't declared here
// doesn't run. With the class in a .cpp file, its moc output has to be included at the end.
class TestBackendRules : public QObject {
    Q_OBJECT
private slots:
    // A slot ending in _data isn't a test itself: Qt Test calls it to fill the table, then runs
    // the slot of the same name once for each row.
    void signInErrorMapping_data();
    void signInErrorMapping();
    void sessionFromTokenReply_data();
    void sessionFromTokenReply();
    void uploadOutcome_data();
    void uploadOutcome();
    void uploadBodyIsValidJsonForAnyName_data();
    void uploadBodyIsValidJsonForAnyName();
    void uploadBodyCarriesTheBytes_data();
    void uploadBodyCarriesTheBytes();
    void configurationProblem_data();
    void configurationProblem();
    void liveSettings_data();
    void liveSettings();
};

// The sending column tells which call failed: true for asking for a code, false for signing in.
// The same reply can mean different things in the two, so several bodies appear once with each
// value.
void TestBackendRules::signInErrorMapping_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("sending");
    QTest::addColumn<QString>("expected");

    // Rate limits win over everything, for every call.
    QTest::newRow("429 empty, sending") << 429 << QByteArray() << true << "tooManyTries";
    QTest::newRow("429 not JSON, signing in") << 429 << QByteArray("<html>") << false << "tooManyTries";
    // The status alone would not give this result; the word in the text does, ahead of the rules
    // for 400.
    QTest::newRow("rate limit msg on 400")
        << 400 << QByteArray(R"({"msg":"Request rate limit reached"})") << false << "tooManyTries";
    // "Moderated" holds the letters "rate", so this row pins a plain substring search. Matching
    // whole words would change the result.
    QTest::newRow("rate inside a longer word")
        << 422 << QByteArray(R"({"error_description":"Moderated"})") << true << "tooManyTries";
    QTest::newRow("upper case RATE") << 400 << QByteArray(R"({"message":"RATE"})") << false << "tooManyTries";
    // The two raw strings are one JSON body, joined by the compiler. The 42 seconds in the message
    // don't reach the result.
    QTest::newRow("send too soon")
        << 429
        << QByteArray(
               R"({"code":429,"error_code":"over_email_send_rate_limit","msg":"For security purposes, you )"
               R"(can only request this after 42 seconds."})")
        << true << "tooManyTries";

    // Sending a code.
    QTest::newRow("send: signups not allowed")
        << 422
        << QByteArray(R"({"code":422,"error_code":"otp_disabled","msg":"Signups not allowed for otp"})")
        << true << "noAccount";
    QTest::newRow("send: user not found")
        << 400 << QByteArray(R"({"msg":"User not found"})") << true << "noAccount";
    // Covers two things at once: the text may stand under "error" instead of "msg", and its case
    // doesn't matter.
    QTest::newRow("send: Not Allowed in error")
        << 400 << QByteArray(R"({"error":"Not Allowed"})") << true << "noAccount";
    // Status 0 stands for a call that got no HTTP answer. It gives "network" whether sending or
    // signing in, unlike in uploadOutcome, where 0 is one more status to retry.
    QTest::newRow("send: status 0") << 0 << QByteArray() << true << "network";
    QTest::newRow("send: 500 empty") << 500 << QByteArray() << true << sendFailed;
    // The same message under the same status is "wrongCode" when signing in. While sending there
    // is no code to be wrong yet, so neither the 403 nor "expired" may lead there.
    QTest::newRow("send: expired means nothing here")
        << 403 << QByteArray(R"({"msg":"Token has expired or is invalid"})") << true << sendFailed;

    // Signing in (verify, password, refresh-style replies).
    QTest::newRow("verify: otp_expired")
        << 403
        << QByteArray(R"({"code":403,"error_code":"otp_expired","msg":"Token has expired or is invalid"})")
        << false << "wrongCode";
    // When sending, this text means "noAccount"; here it means the code was wrong. The next row
    // drops "for otp" and falls back to the general failure, so those last words decide.
    QTest::newRow("verify: signups not allowed for otp")
        << 422 << QByteArray(R"({"msg":"Signups not allowed for otp"})") << false << "wrongCode";
    QTest::newRow("verify: signups not allowed")
        << 422 << QByteArray(R"({"msg":"Signups not allowed"})") << false << signInFailed;
    // With no text to go by, 403 is enough for "wrongCode", while an empty 500 is not.
    QTest::newRow("verify: 403 empty") << 403 << QByteArray() << false << "wrongCode";
    QTest::newRow("verify: 500 empty") << 500 << QByteArray() << false << signInFailed;
    QTest::newRow("verify: status 0") << 0 << QByteArray() << false << "network";
    // Other 400 replies in this table end as the general failure, so here it is the text that
    // makes it "wrongCode".
    QTest::newRow("legacy invalid_grant")
        << 400 << QByteArray(R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})")
        << false << "wrongCode";
    // A successful status doesn't make a success: a reply without a session still has to end in an
    // error the user can be shown.
    QTest::newRow("success without session") << 200 << QByteArray("{}") << false << signInFailed;

    // What counts as reply text.
    QTest::newRow("nested message ignored")
        << 400 << QByteArray(R"({"error":{"message":"rate limit"}})") << false << signInFailed;
    // The number 429 inside the body is neither taken for the HTTP status nor turned into text,
    // which leaves "Bad" and the general failure.
    QTest::newRow("numeric error_code skipped")
        << 400 << QByteArray(R"({"error_code":429,"msg":"Bad"})") << false << signInFailed;
    // A null under one key must not end the search, or "expired" under the later key would be
    // missed.
    QTest::newRow("null skipped, later key read")
        << 400 << QByteArray(R"({"msg":null,"message":"expired"})") << false << "wrongCode";
    // Joined without a space, "ra" and "te" would make "rate" and be taken for a rate limit. With
    // the space they stay two harmless pieces.
    QTest::newRow("texts joined with a space")
        << 400 << QByteArray(R"({"msg":"ra","error":"te"})") << false << signInFailed;
    // Text is read from the keys of a top-level object. Searching the raw body instead would find
    // "rate" here and in the row below.
    QTest::newRow("array body") << 400 << QByteArray(R"(["rate"])") << false << signInFailed;
    QTest::newRow("string body") << 400 << QByteArray(R"("rate limit")") << true << sendFailed;
}

void TestBackendRules::signInErrorMapping() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, sending);
    QFETCH(QString, expected);
    // describe() turns the result into one string, so a failing row prints both sides in full.
    QCOMPARE(describe(VelottaAPI::signInError(status, body, sending)), expected);
}

void TestBackendRules::sessionFromTokenReply_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    // Written with three decimals to match describe(): 1740000000 + 3600 gives "1740003600.000".
    // The default number format would shorten it to an exponent and match nothing.
    const QString inAnHour = QString::number(now.unixSeconds() + 3600, 'f', 3);
    // Both expiries are given and disagree: expires_in would lead to 1740003600, but expires_at
    // wins with 1735693200. That lies before now, and the session is still returned, so an expired
    // one isn't refused at this point.
    QTest::newRow("real service reply")
        << QByteArray(
               R"({"access_token":"a1","token_type":"bearer","expires_in":3600,"expires_at":1735693200,)"
               R"("refresh_token":"k3j5x7q2mabc","user":{"id":"u","email":"a@b.c"}})")
        << "session a1 k3j5x7q2mabc 1735693200.000 a@b.c";
    // The half second must survive, so the expiry can't be read as a whole number. The "-" at the
    // end stands for a missing email.
    QTest::newRow("fractional expires_at")
        << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_at":1735693200.5})")
        << "session a r 1735693200.500 -";
    QTest::newRow("expires_in only") << QByteArray(
                                            R"({"access_token":"a","refresh_token":"r","expires_in":120})")
                                     << "session a r " + QString::number(now.unixSeconds() + 120, 'f', 3) +
                                            " -";
    QTest::newRow("no expiry: one hour")
        << QByteArray(R"({"access_token":"a","refresh_token":"r"})") << "session a r " + inAnHour + " -";
    // A number in quotes isn't converted. With no expires_in either, the one-hour default applies.
    QTest::newRow("expires_at as text ignored")
        << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_at":"1735693200"})")
        << "session a r " + inAnHour + " -";
    // A user object without an email doesn't hide the one at the top level. The next two rows
    // settle the order: a text email in user comes first, and a value of another type there counts
    // as missing.
    QTest::newRow("user without email, top-level email")
        << QByteArray(R"({"access_token":"a","refresh_token":"r","user":{"id":"u"},"email":"top@b.c"})")
        << "session a r " + inAnHour + " top@b.c";
    QTest::newRow("user email not a string")
        << QByteArray(R"({"access_token":"a","refresh_token":"r","user":{"email":7},"email":"top@b.c"})")
        << "session a r " + inAnHour + " top@b.c";
    QTest::newRow("user email wins")
        << QByteArray(
               R"({"access_token":"a","refresh_token":"r","user":{"email":"u@b.c"},"email":"top@b.c"})")
        << "session a r " + inAnHour + " u@b.c";
    // A token has to be a string, but it may be empty. The three spaces in the expected text are
    // the separators around two empty tokens.
    QTest::newRow("empty tokens accepted")
        << QByteArray(R"({"access_token":"","refresh_token":""})") << "session   " + inAnHour + " -";
    // Both tokens are required; an access token with an expiry is no session.
    QTest::newRow("no refresh_token") << QByteArray(R"({"access_token":"a","expires_at":1})") << "absent";
    QTest::newRow("numeric access_token")
        << QByteArray(R"({"access_token":5,"refresh_token":"r"})") << "absent";
    QTest::newRow("array") << QByteArray(R"([{"access_token":"a","refresh_token":"r"}])") << "absent";
    QTest::newRow("not JSON") << QByteArray("access_token=a&refresh_token=r") << "absent";
    QTest::newRow("empty") << QByteArray() << "absent";
}

void TestBackendRules::sessionFromTokenReply() {
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QCOMPARE(describe(VelottaAPI::session(body, now)), expected);
}

// The part before the colon is the outcome, the part after it the reason: the reply's own "error"
// text where it is usable, otherwise a fixed sentence.
void TestBackendRules::uploadOutcome_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    QTest::newRow("saved with id") << 200 << QByteArray(R"({"ok":true,"id":"ride-1"})") << "saved ride-1";
    QTest::newRow("201 saved without id") << 201 << QByteArray(R"({"ok":true})") << "saved -";
    // The ride counts as saved because ok is true; the id is left out instead of becoming the text
    // "42".
    QTest::newRow("numeric id dropped") << 200 << QByteArray(R"({"ok":true,"id":42})") << "saved -";
    // A 200 is not enough to be saved: ok must be the boolean true. The rows below try an empty
    // body, the text "true" and an object wrapped in an array, and each is left for a later try.
    QTest::newRow("ok false with error")
        << 200 << QByteArray(R"({"ok":false,"error":"busy"})") << "retryLater: busy";
    QTest::newRow("200 empty") << 200 << QByteArray() << "retryLater: Unexpected reply";
    QTest::newRow("ok as text") << 200 << QByteArray(R"({"ok":"true"})") << "retryLater: Unexpected reply";
    QTest::newRow("ok inside an array")
        << 200 << QByteArray(R"([{"ok":true}])") << "retryLater: Unexpected reply";
    // 400, 409, 413 and 422 are final, as sending the same file again would get the same answer.
    QTest::newRow("413 with error") << 413 << QByteArray(R"({"error":"too large"})") << "rejected: too large";
    QTest::newRow("422 empty") << 422 << QByteArray() << "rejected: Velotta couldn't read the file";
    QTest::newRow("400 empty") << 400 << QByteArray() << "rejected: Velotta couldn't read the file";
    QTest::newRow("409 with error") << 409 << QByteArray(R"({"error":"dup"})") << "rejected: dup";
    // For 401 the body plays no part, so even a usable error text is dropped. 403 is not treated
    // the same way: it is retried later.
    QTest::newRow("401 Invalid JWT") << 401 << QByteArray(R"({"code":401,"message":"Invalid JWT"})")
                                     << "unauthorized";
    QTest::newRow("401 with error text") << 401 << QByteArray(R"({"error":"nope"})") << "unauthorized";
    QTest::newRow("403 empty") << 403 << QByteArray() << "retryLater: Velotta's server answered 403";
    QTest::newRow("404 empty") << 404 << QByteArray() << "retryLater: Velotta's server answered 404";
    // 429, 502, 503 and 504 count as the server being out of reach. 500, 501 and 546 don't, so a
    // test for "429 or any 5xx" would break the rows below.
    QTest::newRow("429 empty") << 429 << QByteArray() << "unreachable: Velotta's server answered 429";
    QTest::newRow("502 page") << 502 << QByteArray("<html>") << "unreachable: Velotta's server answered 502";
    QTest::newRow("503 with error") << 503 << QByteArray(R"({"error":"maintenance"})")
                                    << "unreachable: maintenance";
    QTest::newRow("504 empty") << 504 << QByteArray() << "unreachable: Velotta's server answered 504";
    QTest::newRow("501 empty") << 501 << QByteArray() << "retryLater: Velotta's server answered 501";
    QTest::newRow("408 empty") << 408 << QByteArray() << "retryLater: Velotta's server answered 408";
    QTest::newRow("302 empty") << 302 << QByteArray() << "retryLater: Velotta's server answered 302";
    QTest::newRow("100 empty") << 100 << QByteArray() << "retryLater: Velotta's server answered 100";
    QTest::newRow("500 with error") << 500 << QByteArray(R"({"error":"db down"})") << "retryLater: db down";
    // Only "error" supplies a reason here. The "message" key, which signInError does read, is
    // ignored, so the reason falls back to the status.
    QTest::newRow("546 worker limit") << 546 << QByteArray(R"({"code":"WORKER_LIMIT","message":"x"})")
                                      << "retryLater: Velotta's server answered 546";
    QTest::newRow("status 0") << 0 << QByteArray() << "retryLater: Velotta's server answered 0";
    // Found by fuzzing: an empty reason reached the ledger.
    QTest::newRow("500 with an empty error")
        << 500 << QByteArray(R"({"error":""})") << "retryLater: Velotta's server answered 500";
    // Blanks alone count as no reason, just like the empty text above.
    QTest::newRow("422 with a blank error")
        << 422 << QByteArray(R"({"error":"  "})") << "rejected: Velotta couldn't read the file";
    QTest::newRow("error not a string")
        << 422 << QByteArray(R"({"error":{"why":"x"}})") << "rejected: Velotta couldn't read the file";
}

void TestBackendRules::uploadOutcome() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QCOMPARE(describe(VelottaAPI::outcome(status, body)), expected);
}

// A ride name can hold any text, so these rows aim at the places where hand-built JSON or UTF-8
// would break.
void TestBackendRules::uploadBodyIsValidJsonForAnyName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // the name as a JSON reader gets it back

    QTest::newRow("ride name") << VelottaAPI::rideName << "Zwift ride";
    QTest::newRow("empty") << QString() << QString();
    // In a raw string the backslashes stand for themselves, so the name ends in a backslash and a
    // quote. Escaping just the quote would leave the JSON string closed too early.
    QTest::newRow("quotes and backslashes") << R"(He said "hi" \ bye \")"
                                            << R"(He said "hi" \ bye \")";
    // The zero character sits in the middle, so code that stops at a terminator would lose the end
    // of the name. 0x7f is the one character here that JSON allows unescaped.
    const QString controls = QStringLiteral("a\nb\tc\rd") + QChar(0x01) + QChar(0x1f) + QChar(0x7f) +
                             QChar(0) + QStringLiteral("\b\f");
    QTest::newRow("control characters") << controls << controls;
    // The cyclist lies outside the basic plane and takes two UTF-16 units, d83d and deb4. They
    // have to become one four-byte UTF-8 sequence, not two of three bytes.
    QTest::newRow("non-ASCII") << QStringLiteral("Ünïcødé Ride 🚴 – 山")
                               << QStringLiteral("Ünïcødé Ride 🚴 – 山");
    QTest::newRow("line separators") << QStringLiteral("a\u2028b\u2029c")
                                     << QStringLiteral("a\u2028b\u2029c");
    // Half a surrogate pair has no UTF-8 form, so it comes back as the replacement character
    // U+FFFD. The "x" after it must not be swallowed as its other half.
    QTest::newRow("lone high surrogate") << QString(QChar(0xd83d)) + "x" << QString(QChar(0xfffd)) + "x";
    QTest::newRow("lone low surrogate at end")
        << "x" + QString(QChar(0xdeb4)) << "x" + QString(QChar(0xfffd));
    // Both halves are present but in the wrong order, so each is replaced on its own.
    QTest::newRow("swapped pair") << QString(QChar(0xdeb4)) + QChar(0xd83d)
                                  << QString(QChar(0xfffd)) + QChar(0xfffd);
    // Pasted in unescaped, this name would close its string and add a second "file" to the object.
    QTest::newRow("JSON lookalike") << R"(","file":"AAAA"})"
                                    << R"(","file":"AAAA"})";
}

void TestBackendRules::uploadBodyIsValidJsonForAnyName() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // The length is given because the data is binary. Six bytes are two groups of three, so the
    // base64 here needs no padding.
    const QByteArray fit("\x0e\x10.FIT", 6);
    const QByteArray body = VelottaAPI::uploadBody(fit, name);

    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and fail
    // the test.
    for (const char c : body)
        QVERIFY2(static_cast<unsigned char>(c) >= 0x20, "raw control character in the body");
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder works when its result is converted to QString, so the type must be spelled out.
    // With auto nothing would be decoded yet, and hasError() below would have nothing to report.
    const QString decoded = utf8(body);
    QVERIFY2(!utf8.hasError(), "the body is not valid UTF-8");
    Q_UNUSED(decoded);

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(document.isObject());
    const QJsonObject object = document.object();
    // keys() comes back sorted, so this checks which keys there are, not their order in the body.
    // The order is checked by the exact comparison in uploadBodyCarriesTheBytes.
    QCOMPARE(object.keys(), (QStringList{"file", "name"}));
    QCOMPARE(object.value("name").toString(), expected);
    QCOMPARE(object.value("file").toString().toLatin1(), fit.toBase64());
}

void TestBackendRules::uploadBodyCarriesTheBytes_data() {
    QTest::addColumn<QByteArray>("fit");
    // Every length up to three blocks of six, so each way a file can end is met.
    for (int size = 0; size <= 20; ++size) {
        QByteArray bytes(size, Qt::Uninitialized);
        // The first byte, 0xfb, starts with the bits 111110, which is 62 or "+" in the standard
        // alphabet and "-" in the URL-safe one. A single byte gives "+w==", so the wrong alphabet
        // shows at once. Later values wrap around in the cast.
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(0xfb - 37 * i);
        QTest::addRow("%d bytes", size) << bytes;
    }
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte.append(static_cast<char>(i));
    QTest::newRow("every byte value") << everyByte;
    // 300001 is 100000 groups of three and one byte over, so a large body that needs padding is
    // met too: 400004 base64 characters.
    QByteArray random(300'001, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator generator(7);
    for (char& c : random)
        c = static_cast<char>(generator.bounded(256));
    QTest::newRow("300001 random bytes") << random;
}

void TestBackendRules::uploadBodyCarriesTheBytes() {
    QFETCH(QByteArray, fit);
    const QByteArray body = VelottaAPI::uploadBody(fit, QStringLiteral("Zwift ride"));
    // Exactly the bytes Qt's own encoder gives: standard alphabet, padded, one line.
    QCOMPARE(body, R"({"file":")" + fit.toBase64() + R"(","name":"Zwift ride"})");
    // By default Qt skips characters that aren't base64. The strict option makes a stray one fail
    // the row.
    const auto decoded = QByteArray::fromBase64Encoding(
        QJsonDocument::fromJson(body).object().value("file").toString().toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
    QVERIFY(decoded);
    QCOMPARE(*decoded, fit);

    // Built again into the buffer of a longer body, and into one still shared with another holder.
    QByteArray reused = VelottaAPI::uploadBody(QByteArray(400'000, 'x'), QStringLiteral("Zwift ride"));
    // 400000 bytes are more than any row holds, so the new body is the shorter one and nothing of
    // the old may remain behind it.
    VelottaAPI::writeUploadBody(reused, fit, QStringLiteral("Zwift ride"));
    QCOMPARE(reused, body);
    QByteArray shared = reused;
    const QByteArray before = shared;
    VelottaAPI::writeUploadBody(reused, QByteArray(10, 'y'), QStringLiteral("Zwift ride"));
    QCOMPARE(shared, before);
}

void TestBackendRules::configurationProblem_data() {
    QTest::addColumn<QString>("baseURL");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("problem"); // a part of the error text, or empty when accepted

    // The rows on the address share this acceptable key, so that the address alone decides the
    // result.
    const QString key = QStringLiteral("sb_publishable_key");
    QTest::newRow("https origin") << "https://api.velotta.app" << key << "";
    QTest::newRow("https with slash") << "https://api.velotta.app/" << key << "";
    QTest::newRow("https with port") << "https://api.velotta.app:8443" << key << "";
    QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:54321" << key << "";
    QTest::newRow("http 127.5.6.7") << "http://127.5.6.7" << key << "";
    QTest::newRow("http ::1") << "http://[::1]:8080" << key << "";
    QTest::newRow("http localhost") << "http://localhost:8080" << key << "";
    QTest::newRow("http ::ffff:127.0.0.1") << "http://[::ffff:127.0.0.1]:8080" << key << "";
    QTest::newRow("http ::2") << "http://[::2]" << key << "must use https";
    QTest::newRow("http ::ffff:10.0.0.1") << "http://[::ffff:10.0.0.1]" << key << "must use https";
    QTest::newRow("http 0.0.0.0") << "http://0.0.0.0" << key << "must use https";
    QTest::newRow("http LOCALHOST") << "http://LOCALHOST" << key << "";
    QTest::newRow("http remote name") << "http://api.velotta.app" << key << "must use https";
    QTest::newRow("http private address") << "http://10.0.0.1" << key << "must use https";
    QTest::newRow("http 128.0.0.1") << "http://128.0.0.1" << key << "must use https";
    // The host begins with an allowed name but belongs to another domain, so comparing just the
    // start of the host would let it through. The next row does the same with an address.
    QTest::newRow("http localhost lookalike") << "http://localhost.example.com" << key << "must use https";
    QTest::newRow("http 127.0.0.1 lookalike") << "http://127.0.0.1.nip.io" << key << "must use https";
    // Loopback excuses http alone, not other schemes.
    QTest::newRow("ftp") << "ftp://127.0.0.1" << key << "must use https";
    QTest::newRow("garbage") << "not a url" << key << "is not a URL";
    QTest::newRow("empty") << "" << key << "is not a URL";
    QTest::newRow("no host") << "https://" << key << "is not a URL";
    // Ports end at 65535, so the address doesn't parse and is reported as no URL at all.
    QTest::newRow("bad port") << "https://api.velotta.app:99999" << key << "is not a URL";
    QTest::newRow("user info") << "https://user:pw@api.velotta.app" << key << "origin only";
    QTest::newRow("path") << "https://api.velotta.app/base" << key << "origin only";
    QTest::newRow("query") << "https://api.velotta.app?x=1" << key << "origin only";
    QTest::newRow("no key") << "https://api.velotta.app"
                            << ""
                            << "key is empty";
    // A carriage return and line feed end a header line in HTTP, so a key like this one could add
    // a header of its own.
    QTest::newRow("key with a line break") << "https://api.velotta.app"
                                           << "k\r\nX: y"
                                           << "control characters";
}

void TestBackendRules::configurationProblem() {
    QFETCH(QString, baseURL);
    QFETCH(QString, key);
    QFETCH(QString, problem);
    const QString text = VelottaAPI::configurationProblem(baseURL, key);
    // The empty case needs its own comparison: every string contains the empty one, so contains()
    // would pass even when a good address was refused.
    if (problem.isEmpty())
        QCOMPARE(text, QString());
    else
        QVERIFY2(text.contains(problem), qPrintable(text));
    // Checked for each row, though "user info" is the one that puts "pw" in its address.
    QVERIFY2(!text.contains("pw"), "a password in the URL must not be repeated");
}

void TestBackendRules::liveSettings_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // stdout on success, a part of stderr on failure

    // Taken from the build's own settings, so the rows hold for whichever values were built in.
    // The three are filled in together, so a percent sign in one isn't taken for a placeholder.
    const QString builtIn =
        QStringLiteral("%1 %2 %3").arg(config::baseUrl, config::anonKey, config::reviewEmail);
    QTest::newRow("build settings") << QStringList{} << 0 << builtIn;
    QTest::newRow("empty variables count as unset")
        << QStringList{"VELOTTA_BASE_URL=", "VELOTTA_ANON_KEY=", "VELOTTA_REVIEW_EMAIL="} << 0 << builtIn;
    // The slash at the end of the address is gone in the output, so the address is compared in its
    // stored form, not as it was typed.
    QTest::newRow("overridden") << QStringList{"VELOTTA_BASE_URL=http://127.0.0.1:8123/",
                                               "VELOTTA_ANON_KEY=local-key",
                                               "VELOTTA_REVIEW_EMAIL=review@local.test"}
                                << 0 << "http://127.0.0.1:8123 local-key review@local.test";
    QTest::newRow("remote http refused") << QStringList{"VELOTTA_BASE_URL=http://api.velotta.app"} << 1
                                         << "The backend address \"http://api.velotta.app\" must use https";
    QTest::newRow("garbage refused") << QStringList{"VELOTTA_BASE_URL=::nonsense::"} << 1
                                     << "The backend address \"::nonsense::\" is not a URL with a host";
}

// The child runs main() below with VELOTTA_TEST_PRINT_LIVE set: it prints what live() holds, or,
// for refused settings, the problem, and ends with 1 when live() still returned (with no address).
void TestBackendRules::liveSettings() {
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(QString, output);

    // The child keeps the rest of the environment, which it may need to start, but not the three
    // settings. Otherwise values set on the developer's machine would change the "build settings"
    // row.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"VELOTTA_BASE_URL", "VELOTTA_ANON_KEY", "VELOTTA_REVIEW_EMAIL"})
        env.remove(QString::fromLatin1(name));
    env.insert("VELOTTA_TEST_PRINT_LIVE", "1");
    // Split at the first "=" only, so a value may contain more of them. "VELOTTA_BASE_URL=" sets
    // the variable to an empty text, which is not the same as leaving it out.
    for (const QString& entry : environment)
        env.insert(entry.section('=', 0, 0), entry.section('=', 1));

    QProcess child;
    child.setProcessEnvironment(env);
    // Starts this same executable again. A fresh process gives each row a live() built from its
    // own environment.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), exitCode);
    const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    const QString err = QString::fromUtf8(child.readAllStandardError());
    if (exitCode == 0)
        QCOMPARE(out, output);
    else
        QVERIFY2(err.contains(output), qPrintable(err));
}

int main(int argc, char** argv) {
    // This comes before any test is set up. A child that went on to the tests would reach
    // liveSettings and start children of its own. The variable's presence is what counts, not its
    // value.
    if (qEnvironmentVariableIsSet("VELOTTA_TEST_PRINT_LIVE")) {
        const QString problem = VelottaAPI::liveConfigurationProblem();
        const VelottaAPI& api = VelottaAPI::live(); // never ends the process
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(problem));
            // 1 says that live() kept neither address nor key from the refused settings, 2 that
            // something was left in it. liveSettings expects 1, so a 2 fails the row.
            return api.baseURL().isEmpty() && api.anonKey().isEmpty() ? 1 : 2;
        }
        std::printf("%s %s %s\n", qUtf8Printable(api.baseURL().toString()), qUtf8Printable(api.anonKey()),
                    qUtf8Printable(VelottaAPI::reviewEmail()));
        return 0;
    }
    // Must exist before the tests run: liveSettings asks it for the path of the executable.
    QCoreApplication app(argc, argv);
    TestBackendRules test;
    // The result is the number of failed tests, so 0 means that all passed. Passing the arguments
    // on lets a single test or row be chosen on the command line.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backendrules.moc"
