// The two server functions of the stand-in: pairing from start to approval (by /_dev and by the page's
// form) to the approved poll, and ride uploads with their checks, limits, bearer rules and storage.

#include "support/fitwriter.h"
#include "support/standin/devbackendprocess.h"
#include "support/standin/httpclient.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using velotta::test::FitWriter;

namespace {
// Both paths are kept without a leading slash, the form api() is given here. Tests that use send()
// instead put the slash in front themselves.
const QString pairPath = QStringLiteral("functions/v1/mac-pair");
const QString uploadPath = QStringLiteral("functions/v1/fit-upload");
// Counts bytes of the decoded FIT file, not of the request. A file of exactly 4096 bytes grows to
// 5464 Base64 characters and must still be accepted.
constexpr int maxUpload = 4096;

// Builds the JSON that the upload function expects. toBase64() uses the standard alphabet by
// default, which matters because the server refuses the URL-safe one.
QJsonObject uploadBody(const QByteArray& file, const QString& name = QStringLiteral("Zwift ride")) {
    return {{QStringLiteral("file"), QString::fromLatin1(file.toBase64())}, {QStringLiteral("name"), name}};
}
} // namespace

// Runs all tests against one backend process with one state directory, so rides, pairings and
// clock changes made by one test can be seen by later ones. The tests therefore look up their own
// ids and codes instead of assuming an empty server. Each talks plain HTTP through m_http, using
// the public paths for the behaviour under test and the /_dev paths to approve pairings, move the
// clock and look inside.
class FunctionsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once before the first test, cleanupTestCase() once after the
    // last, and init() before each test function and again before each data row.
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Qt Test runs the slots in the order they are declared. A slot whose name ends in _data is
    // not a test of its own; it supplies the rows for the slot with the same name.
    void pairingApprovedThroughDev();
    void pairingApprovedWithThePageForm();
    void pairingPollWithWrongSecretLooksExpired();
    void pairingExpires();
    void pairingBadRequests_data();
    void pairingBadRequests();
    void functionsCheckTheBearer_data();
    void functionsCheckTheBearer();

    void uploadStoresEachFileOnce();
    void uploadChecksTheFile_data();
    void uploadChecksTheFile();
    void uploadOverTheLimitIs413_data();
    void uploadOverTheLimitIs413();
    void uploadWithExpiredTokenIs401();

private:
    // Gives an empty object when the start request is not answered with 200, so a caller then sees
    // empty fields and not an error.
    QJsonObject startPairing();
    // Signs in anew on each call, so a token is issued at the server's present time. That keeps it
    // usable in tests that run after the clock has been advanced.
    QString accessToken();

    // Declared before m_backend so that it is destroyed after it: members go in reverse order, and
    // the directory is removed only once the process object is gone.
    QTemporaryDir m_state;
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<HttpClient> m_http;
};

void FunctionsTest::initTestCase() {
    QVERIFY(m_state.isValid());
    // The small upload limit lets the size tests work with files of a few kilobytes. The extra
    // rider is the account that the pairing tests approve for, distinct from the default one used
    // when no e-mail is given.
    m_backend = std::make_unique<DevBackendProcess>(QStringList{
        QStringLiteral("--state"), m_state.path(), QStringLiteral("--max-upload-bytes"),
        QString::number(maxUpload), QStringLiteral("--rider"), QStringLiteral("phone@velotta.test")});
    QString error;
    QVERIFY2(m_backend->start(&error), qPrintable(error));
    // The client takes the backend's origin, so it is created only after start() has succeeded.
    m_http = std::make_unique<HttpClient>(m_backend->origin());
}

void FunctionsTest::cleanupTestCase() {
    // Shutdown is a check too: after SIGTERM the process has to report exit code 0, otherwise the
    // run fails.
    QCOMPARE(m_backend->stop(SIGTERM), 0);
}

void FunctionsTest::init() {
    // Removes injected faults before every test and data row. If the backend does not answer 200
    // here, the test fails before its body runs.
    QCOMPARE(m_http->del(QStringLiteral("/_dev/faults")).status, 200);
}

QJsonObject FunctionsTest::startPairing() {
    const HttpReply reply = m_http->api(pairPath, {{QStringLiteral("action"), QStringLiteral("start")}});
    return reply.status == 200 ? reply.json() : QJsonObject{};
}

QString FunctionsTest::accessToken() {
    const HttpReply reply = m_http->api(QStringLiteral("auth/v1/token?grant_type=password"),
                                        {{QStringLiteral("email"), QStringLiteral("review@velotta.test")},
                                         {QStringLiteral("password"), QStringLiteral("review-pass-123")}});
    // A failed sign-in is not reported here. It yields an empty string, and the caller notices it
    // when its upload gets an unexpected status.
    return reply.json().value(QStringLiteral("access_token")).toString();
}

void FunctionsTest::pairingApprovedThroughDev() {
    // Taken before the request so that, with the second clock reading further down, it encloses
    // the moment the server created the pairing.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QJsonObject pairing = startPairing();
    const QString code = pairing.value(QStringLiteral("code")).toString();
    const QString secret = pairing.value(QStringLiteral("secret")).toString();
    QVERIFY(!code.isEmpty());
    QVERIFY(!secret.isEmpty());
    QCOMPARE(pairing.value(QStringLiteral("link")).toString(),
             m_backend->origin() + QStringLiteral("/pair/") + code);
    const QString expires = pairing.value(QStringLiteral("expires_at")).toString();
    // Pins the text form as well as the time: exactly three millisecond digits and a closing Z for
    // UTC.
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)"))
                 .match(expires)
                 .hasMatch(),
             qPrintable(expires));
    // The server's clock can run apart from the host's by offset_ms. Subtracting it makes
    // expires_at comparable with host time: with an offset of 601000 ms, an expiry 1201 s ahead of
    // the host becomes 600 s ahead.
    const qint64 offset =
        m_http->get(QStringLiteral("/_dev/clock")).json().value(QStringLiteral("offset_ms")).toInteger();
    const qint64 expiresAt = QDateTime::fromString(expires, Qt::ISODateWithMs).toMSecsSinceEpoch() - offset;
    // A pairing lives 600000 ms, ten minutes. If the host clock read 1000 before the request and
    // 1040 now, the corrected expiry has to lie between 601000 and 601040, so no arbitrary
    // tolerance is needed.
    QVERIFY(expiresAt >= before + 600000 && expiresAt <= QDateTime::currentMSecsSinceEpoch() + 600000);

    // The same request is sent three times in this test and gets three answers: waiting, then
    // approved with the session, then expired.
    const QJsonObject poll{{QStringLiteral("action"), QStringLiteral("poll")},
                           {QStringLiteral("code"), code},
                           {QStringLiteral("secret"), secret}};
    // Compares the whole object, so a poll before approval may carry nothing besides the status.
    QCOMPARE(m_http->api(pairPath, poll).json(),
             QJsonObject({{QStringLiteral("status"), QStringLiteral("waiting")}}));

    // Earlier tests may have left pairings behind, so this relies on the one just started being
    // listed first.
    const QJsonArray open = m_http->get(QStringLiteral("/_dev/pairings")).array();
    QCOMPARE(open.first().toObject().value(QStringLiteral("code")).toString(), code);
    QCOMPARE(open.first().toObject().value(QStringLiteral("status")).toString(), QStringLiteral("waiting"));

    QUrlQuery form;
    form.addQueryItem(QStringLiteral("email"), QStringLiteral("phone@velotta.test"));
    const HttpReply approved = m_http->postForm(QStringLiteral("/_dev/pairings/%1/approve").arg(code), form);
    QCOMPARE(approved.status, 200);
    QCOMPARE(approved.json().value(QStringLiteral("status")).toString(), QStringLiteral("approved"));
    // Approving twice is refused.
    QCOMPARE(m_http->postForm(QStringLiteral("/_dev/pairings/%1/approve").arg(code), form).status, 409);

    const HttpReply signedIn = m_http->api(pairPath, poll);
    QCOMPARE(signedIn.status, 200);
    const QJsonObject session = signedIn.json();
    QCOMPARE(session.value(QStringLiteral("status")).toString(), QStringLiteral("approved"));
    QVERIFY(!session.value(QStringLiteral("access_token")).toString().isEmpty());
    // Refresh tokens are twelve characters from a to z and 2 to 7, the lower-case Base32 alphabet.
    QVERIFY(QRegularExpression(QStringLiteral("^[a-z2-7]{12}$"))
                .match(session.value(QStringLiteral("refresh_token")).toString())
                .hasMatch());
    // In the session expires_at is a JSON number, unlike the text timestamp of the same name in
    // the reply to start.
    QVERIFY(session.value(QStringLiteral("expires_at")).isDouble());
    QCOMPARE(session.value(QStringLiteral("user")).toObject().value(QStringLiteral("email")).toString(),
             QStringLiteral("phone@velotta.test"));
    // The session is real: it uploads.
    QCOMPARE(m_http
                 ->api(uploadPath, uploadBody(FitWriter::patterned(14, 32, 9)),
                       session.value(QStringLiteral("access_token")).toString())
                 .status,
             200);

    // The session is handed out once.
    QCOMPARE(m_http->api(pairPath, poll).json(),
             QJsonObject({{QStringLiteral("status"), QStringLiteral("expired")}}));
}

void FunctionsTest::pairingApprovedWithThePageForm() {
    const QJsonObject pairing = startPairing();
    const QString code = pairing.value(QStringLiteral("code")).toString();
    const QString link = pairing.value(QStringLiteral("link")).toString();

    // The overview lists the open pairing with an Approve form; the link's page has one too.
    const HttpReply overview = m_http->get(QStringLiteral("/"));
    QCOMPARE(overview.status, 200);
    QVERIFY(overview.header("Content-Type").startsWith("text/html"));
    QVERIFY(overview.body.contains(QStringLiteral("action=\"/pair/%1/approve\"").arg(code).toUtf8()));
    // The link is absolute while get() takes a path, so the origin is cut off the front and
    // "/pair/" plus the code remains.
    const HttpReply page = m_http->get(link.mid(m_backend->origin().size()));
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains(code.toUtf8()));
    // Matches the markup literally, attribute order included. A change to the page's form has to
    // be made here as well.
    QVERIFY(page.body.contains(
        QStringLiteral("<form class=\"inline\" method=\"post\" action=\"/pair/%1/approve\">")
            .arg(code)
            .toUtf8()));
    QVERIFY(page.body.contains("<option value=\"phone@velotta.test\">"));
    QVERIFY(page.body.contains("<button>Approve</button>"));

    // What a browser sends when the button is pressed.
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("email"), QStringLiteral("phone@velotta.test"));
    // With back set to pair, the answer is expected to be a redirect to the pairing's own page.
    // The 303 makes a browser fetch that page with GET, so a reload does not post the form again.
    form.addQueryItem(QStringLiteral("back"), QStringLiteral("pair"));
    const HttpReply pressed = m_http->postForm(QStringLiteral("/pair/%1/approve").arg(code), form,
                                               {{"Origin", m_backend->origin().toUtf8()}});
    QCOMPARE(pressed.status, 303);
    QCOMPARE(pressed.header("Location"), QStringLiteral("/pair/%1").arg(code).toUtf8());
    QVERIFY(
        m_http->get(QStringLiteral("/pair/") + code).body.contains("Approved for <b>phone@velotta.test</b>"));

    // The page's form must lead to the same result as the /_dev route: the poll with the secret
    // now returns the session of the chosen rider.
    const HttpReply poll = m_http->api(
        pairPath, {{QStringLiteral("action"), QStringLiteral("poll")},
                   {QStringLiteral("code"), code},
                   {QStringLiteral("secret"), pairing.value(QStringLiteral("secret")).toString()}});
    QCOMPARE(poll.json().value(QStringLiteral("status")).toString(), QStringLiteral("approved"));
    QCOMPARE(poll.json().value(QStringLiteral("user")).toObject().value(QStringLiteral("email")).toString(),
             QStringLiteral("phone@velotta.test"));

    // A form posted from another site is refused.
    const QString other = startPairing().value(QStringLiteral("code")).toString();
    // Sends the same form fields as the accepted post, but with a foreign Origin header. Besides
    // the 403, the pairing must still be waiting, which shows that the refusal came before any
    // change.
    const HttpReply foreign = m_http->postForm(QStringLiteral("/pair/%1/approve").arg(other), form,
                                               {{"Origin", "http://evil.example"}});
    QCOMPARE(foreign.status, 403);
    QCOMPARE(m_http->get(QStringLiteral("/_dev/pairings"))
                 .array()
                 .first()
                 .toObject()
                 .value(QStringLiteral("status"))
                 .toString(),
             QStringLiteral("waiting"));
}

// A wrong secret and an unknown code both get status 200 with the same body as an expired pairing,
// so a poller cannot find out which codes exist. The pairing is approved first, because only then
// could a wrong guess use up the session.
void FunctionsTest::pairingPollWithWrongSecretLooksExpired() {
    const QJsonObject pairing = startPairing();
    const QString code = pairing.value(QStringLiteral("code")).toString();
    QVERIFY(m_http->postForm(QStringLiteral("/_dev/pairings/%1/approve").arg(code), {}).status == 200);
    const HttpReply wrong = m_http->api(pairPath, {{QStringLiteral("action"), QStringLiteral("poll")},
                                                   {QStringLiteral("code"), code},
                                                   {QStringLiteral("secret"), QStringLiteral("guess")}});
    QCOMPARE(wrong.status, 200);
    QCOMPARE(wrong.json(), QJsonObject({{QStringLiteral("status"), QStringLiteral("expired")}}));
    // The reverse case: a genuine secret with a code that was never issued.
    const HttpReply unknown = m_http->api(
        pairPath, {{QStringLiteral("action"), QStringLiteral("poll")},
                   {QStringLiteral("code"), QStringLiteral("NOPE2345")},
                   {QStringLiteral("secret"), pairing.value(QStringLiteral("secret")).toString()}});
    QCOMPARE(unknown.json(), QJsonObject({{QStringLiteral("status"), QStringLiteral("expired")}}));
    // The wrong guesses did not spend the approval (approved without an e-mail: the demo rider).
    const HttpReply right = m_http->api(
        pairPath, {{QStringLiteral("action"), QStringLiteral("poll")},
                   {QStringLiteral("code"), code},
                   {QStringLiteral("secret"), pairing.value(QStringLiteral("secret")).toString()}});
    QCOMPARE(right.json().value(QStringLiteral("status")).toString(), QStringLiteral("approved"));
    QCOMPARE(right.json().value(QStringLiteral("user")).toObject().value(QStringLiteral("email")).toString(),
             QStringLiteral("rider@velotta.test"));
}

void FunctionsTest::pairingExpires() {
    const QJsonObject pairing = startPairing();
    const QString code = pairing.value(QStringLiteral("code")).toString();
    // One second past the 600 s lifetime. The server's clock is moved, so the test does not have
    // to wait.
    QCOMPARE(m_http->postJson(QStringLiteral("/_dev/clock"), {{QStringLiteral("advance"), 601}}).status, 200);
    const HttpReply poll = m_http->api(
        pairPath, {{QStringLiteral("action"), QStringLiteral("poll")},
                   {QStringLiteral("code"), code},
                   {QStringLiteral("secret"), pairing.value(QStringLiteral("secret")).toString()}});
    QCOMPARE(poll.json(), QJsonObject({{QStringLiteral("status"), QStringLiteral("expired")}}));
    // Approval does tell the two cases apart, unlike poll: 410 for a code that existed and ran
    // out, 404 for one that is unknown.
    QCOMPARE(m_http->postForm(QStringLiteral("/_dev/pairings/%1/approve").arg(code), {}).status, 410);
    QCOMPARE(m_http->postForm(QStringLiteral("/_dev/pairings/NOPE2345/approve"), {}).status, 404);
}

void FunctionsTest::pairingBadRequests_data() {
    // Rows hold raw bytes because some of them, such as the array and the form text, could not be
    // expressed as a QJsonObject.
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("no action") << QByteArray("{}");
    QTest::newRow("unknown action") << QByteArray(R"({"action":"stop"})");
    // The code is present, so it is the missing secret that must give 400. It must not be treated
    // as a wrong secret, which would give 200 with expired.
    QTest::newRow("poll without secret") << QByteArray(R"({"action":"poll","code":"ABCD2345"})");
    QTest::newRow("not JSON") << QByteArray("action=start");
    QTest::newRow("array") << QByteArray(R"(["start"])");
}

void FunctionsTest::pairingBadRequests() {
    QFETCH(QByteArray, body);
    // Uses send() to pass the bytes through unchanged; api() would build the JSON itself.
    // apiHeaders() supplies the headers, so that the request is turned down for its body.
    const HttpReply reply = m_http->send("POST", QLatin1Char('/') + pairPath, body, HttpClient::apiHeaders());
    QCOMPARE(reply.status, 400);
    QVERIFY(reply.json().value(QStringLiteral("error")).isString());
}

void FunctionsTest::functionsCheckTheBearer_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<QJsonObject>("expected");
    // Refusals of the token itself have the form code plus message, for both functions alike. The
    // upload function's own refusal, in the last row, has a single error field.
    const QJsonObject missing{{QStringLiteral("code"), 401},
                              {QStringLiteral("message"), QStringLiteral("Missing authorization header")}};
    const QJsonObject invalid{{QStringLiteral("code"), 401},
                              {QStringLiteral("message"), QStringLiteral("Invalid JWT")}};
    for (const QString& path : {pairPath, uploadPath}) {
        // An empty value means the header is left out altogether, which gives the "missing"
        // answer. "Bearer " with nothing after it is sent as a header and counts as invalid.
        QTest::addRow("%s without Authorization", qPrintable(path)) << path << QByteArray() << missing;
        QTest::addRow("%s with an unknown token", qPrintable(path))
            << path << QByteArray("Bearer not-a-token") << invalid;
        QTest::addRow("%s with an empty bearer", qPrintable(path))
            << path << QByteArray("Bearer ") << invalid;
        QTest::addRow("%s with another scheme", qPrintable(path))
            << path << QByteArray("Basic abc") << invalid;
    }
    // This key gets past the token check but stands for no rider, so the upload function itself
    // refuses it. Pairing has no such row because starting one needs no signed-in rider.
    QTest::newRow("upload with the publishable key")
        << uploadPath << QByteArray("Bearer ") + DevBackendProcess::anonKey
        << QJsonObject{{QStringLiteral("error"), QStringLiteral("Sign in to upload rides")}};
}

void FunctionsTest::functionsCheckTheBearer() {
    QFETCH(QString, path);
    QFETCH(QByteArray, authorization);
    QFETCH(QJsonObject, expected);
    HeaderList headers = {{"Content-Type", "application/json"}, {"apikey", DevBackendProcess::anonKey}};
    if (!authorization.isEmpty()) {
        headers.append(qMakePair(QByteArray("Authorization"), authorization));
    }
    // The upload body goes to the pairing path too, where it has no action and would give 400.
    // Expecting 401 there shows that the bearer is checked before the body.
    const QByteArray body = QJsonDocument(uploadBody(FitWriter::patterned())).toJson(QJsonDocument::Compact);
    const HttpReply reply = m_http->send("POST", QLatin1Char('/') + path, body, headers);
    QCOMPARE(reply.status, 401);
    QCOMPARE(reply.json(), expected);
}

void FunctionsTest::uploadStoresEachFileOnce() {
    const QString token = accessToken();
    // Only the last argument differs from the file uploaded as "other" below. Both are 216 bytes,
    // 14 + 200 + 2, so the ids must depend on the content and not on the size.
    const QByteArray file = FitWriter::patterned(14, 200, 3);
    const HttpReply first =
        m_http->api(uploadPath, uploadBody(file, QStringLiteral("Morning <b>ride</b>")), token);
    QCOMPARE(first.status, 200);
    QCOMPARE(first.json().value(QStringLiteral("ok")), QJsonValue(true));
    const QString id = first.json().value(QStringLiteral("id")).toString();
    QVERIFY(!id.isEmpty());

    // Sends the same bytes under the default name. The first id must come back, and the listing
    // below shows that the first name is kept.
    const HttpReply again = m_http->api(uploadPath, uploadBody(file), token);
    QCOMPARE(again.status, 200);
    QCOMPARE(again.json().value(QStringLiteral("id")).toString(), id);
    const HttpReply other = m_http->api(uploadPath, uploadBody(FitWriter::patterned(14, 200, 4)), token);
    QVERIFY(other.json().value(QStringLiteral("id")).toString() != id);

    // Counts the entries with this id, since rides of other tests may be listed as well. The final
    // comparison with 1 fails on a duplicate and also when the ride is absent, in which case the
    // checks inside the loop would never run.
    int listed = 0;
    for (const QJsonValue& value : m_http->get(QStringLiteral("/_dev/rides")).array()) {
        const QJsonObject ride = value.toObject();
        if (ride.value(QStringLiteral("id")).toString() != id) {
            continue;
        }
        ++listed;
        QCOMPARE(ride.value(QStringLiteral("name")).toString(), QStringLiteral("Morning <b>ride</b>"));
        QCOMPARE(ride.value(QStringLiteral("size")).toInteger(), file.size());
        QCOMPARE(ride.value(QStringLiteral("rider")).toString(), QStringLiteral("review@velotta.test"));
        QCOMPARE(ride.value(QStringLiteral("sha256")).toString(),
                 QString::fromLatin1(QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex()));
    }
    QCOMPARE(listed, 1);
    // Stored files are named after the ride id inside the state directory, and must match the
    // upload byte for byte.
    QFile stored(QDir(m_state.path()).filePath(QStringLiteral("rides/%1.fit").arg(id)));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), file);

    // The page lists the ride with its name escaped.
    const QByteArray page = m_http->get(QStringLiteral("/")).body;
    QVERIFY(page.contains("Morning &lt;b&gt;ride&lt;/b&gt;"));
    QVERIFY(!page.contains("Morning <b>ride</b>"));
}

void FunctionsTest::uploadChecksTheFile_data() {
    QTest::addColumn<QString>("base64");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    const auto b64 = [](const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); };
    // The base for most damaged rows: 14 header bytes, 100 record bytes and a 2-byte CRC, 116 in
    // all.
    const QByteArray good = FitWriter::patterned(14, 100, 5);

    QTest::newRow("14-byte header") << b64(good) << 200 << QString();
    QTest::newRow("12-byte header") << b64(FitWriter::patterned(12, 100, 6)) << 200 << QString();
    // A header CRC of zero means that none was computed, and the server has to accept that. The
    // old file CRC is chopped off first and withFileCrc() appends a new one, because zeroing bytes
    // 12 and 13 changes what it covers.
    QByteArray noHeaderCrc = FitWriter::patterned(14, 50, 7).chopped(2);
    noHeaderCrc[12] = 0;
    noHeaderCrc[13] = 0;
    QTest::newRow("header CRC left out") << b64(FitWriter::withFileCrc(noHeaderCrc)) << 200 << QString();
    // A FIT upload may hold several complete files in a row. Here a file of 56 bytes is followed
    // directly by one of 44, with its own header and CRC.
    QTest::newRow("two chained files")
        << b64(FitWriter::patterned(14, 40, 8) + FitWriter::patterned(12, 30, 9)) << 200 << QString();

    QTest::newRow("not Base64") << QStringLiteral("this is not base64!") << 422
                                << QStringLiteral("The file is not valid Base64");
    // Four characters are a valid Base64 length, so the row can fail only because of the - and _
    // characters.
    QTest::newRow("Base64url alphabet")
        << QStringLiteral("-_-_") << 422 << QStringLiteral("The file is not valid Base64");
    // Empty text is valid Base64 for zero bytes, so the complaint has to be about the file and not
    // about the encoding.
    QTest::newRow("empty") << QString() << 422 << QStringLiteral("Not a FIT file: the file is empty");
    QTest::newRow("too short") << b64(good.left(8)) << 422
                               << QStringLiteral("Not a FIT file: 8 bytes is too short for a FIT header");
    QByteArray badSize = good;
    // Byte 0 holds the header size. The CRCs are left stale on purpose: the expected message shows
    // that the size is checked before them.
    badSize[0] = 13;
    QTest::newRow("header size") << b64(badSize) << 422
                                 << QStringLiteral("Not a FIT file: header size 13, expected 12 or 14");
    QByteArray badSignature = good;
    // The signature occupies bytes 8 to 11. As with the size, it must be reported ahead of the CRC
    // that no longer matches.
    badSignature[9] = 'X';
    QTest::newRow("signature") << b64(badSignature) << 422
                               << QStringLiteral("Not a FIT file: the header lacks the \".FIT\" signature");
    QByteArray badHeaderCrc = good.chopped(2);
    // Damages the header CRC and then recomputes the file CRC over the result, so that the header
    // CRC is the only thing wrong.
    badHeaderCrc[12] = static_cast<char>(badHeaderCrc[12] ^ 0x55);
    QTest::newRow("header CRC") << b64(FitWriter::withFileCrc(badHeaderCrc)) << 422
                                << QStringLiteral("Damaged FIT file: the header CRC does not match");
    // Dropping 10 of the 116 bytes leaves 106. The message must name both the length received and
    // the length that the header promises.
    QTest::newRow("cut off") << b64(good.left(good.size() - 10)) << 422
                             << QStringLiteral("Damaged FIT file: cut off after 106 of 116 bytes");
    QByteArray badData = good;
    // Byte 40 lies among the records, which span bytes 14 to 113, so the header stays intact and
    // only the file CRC can reveal the flipped bit.
    badData[40] = static_cast<char>(badData[40] ^ 1);
    QTest::newRow("file CRC") << b64(badData) << 422
                              << QStringLiteral("Damaged FIT file: the file CRC does not match");
    // Three bytes cannot begin another chained file, so they have to be reported as left over.
    QTest::newRow("trailing bytes") << b64(good + QByteArray(3, '\0')) << 422
                                    << QStringLiteral(
                                           "Damaged FIT file: 3 unexpected bytes after the end of the data");
    // At 33 bytes the text is long enough for a header, so its first letter is read as the size: h
    // is 104.
    QTest::newRow("a text file") << b64(QByteArray("hello, this is not a ride at all\n")) << 422
                                 << QStringLiteral("Not a FIT file: header size 104, expected 12 or 14");
}

void FunctionsTest::uploadChecksTheFile() {
    QFETCH(QString, base64);
    QFETCH(int, status);
    QFETCH(QString, reason);
    const HttpReply reply = m_http->api(
        uploadPath,
        {{QStringLiteral("file"), base64}, {QStringLiteral("name"), QStringLiteral("Zwift ride")}},
        accessToken());
    QCOMPARE(reply.status, status);
    if (status == 200) {
        QCOMPARE(reply.json().value(QStringLiteral("ok")), QJsonValue(true));
    } else {
        // The error must be the whole reply, word for word. A changed message on the server has to
        // be changed in the rows too.
        QCOMPARE(reply.json(), QJsonObject({{QStringLiteral("error"), reason}}));
    }
}

void FunctionsTest::uploadOverTheLimitIs413_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("status");
    // Header 14 + records + CRC 2.
    QTest::newRow("at the limit") << maxUpload - 16 << 200;
    QTest::newRow("one byte over") << maxUpload - 15 << 413;
    QTest::newRow("far over") << 40 * maxUpload << 413;
    // Makes a file of 2097168 bytes, about 2.8 million characters in Base64. It must get the same
    // kind of answer as a file slightly over: a 413 with a JSON error, not a dropped connection.
    QTest::newRow("over the transport limit") << 2 * 1024 * 1024 << 413;
}

void FunctionsTest::uploadOverTheLimitIs413() {
    QFETCH(int, records);
    QFETCH(int, status);
    const HttpReply reply =
        m_http->api(uploadPath, uploadBody(FitWriter::patterned(14, records, 11)), accessToken());
    QCOMPARE(reply.status, status);
    if (status == 413) {
        // Only the type is checked, so the two limits may word their errors differently.
        QVERIFY(reply.json().value(QStringLiteral("error")).isString());
    }
}

void FunctionsTest::uploadWithExpiredTokenIs401() {
    const QString token = accessToken();
    // Shows that the token works before the clock moves, so the later 401 can be put down to its
    // age.
    QCOMPARE(m_http->api(uploadPath, uploadBody(FitWriter::patterned(14, 20, 12)), token).status, 200);
    // Advancing by 3600 s must be enough to end the token's life. The second upload uses different
    // bytes, so it cannot be answered as a repeat of the first.
    QCOMPARE(m_http->postJson(QStringLiteral("/_dev/clock"), {{QStringLiteral("advance"), 3600}}).status,
             200);
    const HttpReply reply = m_http->api(uploadPath, uploadBody(FitWriter::patterned(14, 20, 13)), token);
    QCOMPARE(reply.status, 401);
    // An expired token gets the same answer as one that was never issued.
    QCOMPARE(reply.json(), QJsonObject({{QStringLiteral("code"), 401},
                                        {QStringLiteral("message"), QStringLiteral("Invalid JWT")}}));
}

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// the moc output, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(FunctionsTest)
#include "tst_devbackend_functions.moc"
