// The stand-in as a process and as a developer tool: start-up line and options, shutdown on signals,
// state kept across runs, injected faults, the masked request log, the page, and requests that are
// malformed on purpose.

#include "support/fitwriter.h"
#include "support/standin/devbackendprocess.h"
#include "support/standin/httpclient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using velotta::test::FitWriter;

namespace {
// Kept without a leading slash because HttpClient::api() is called with such paths; the tests that
// go through start() or send() put the slash in front themselves.
const QString uploadPath = QStringLiteral("functions/v1/fit-upload");
const QString otpPath = QStringLiteral("auth/v1/otp");

// Builds the JSON form of an upload, with the file as Base64 text. The ride name is fixed, and
// pageShowsEverything() looks for it on the page. The shared backend keeps its rides from test to
// test and recognises a file it has seen, so each test passes different numbers to
// FitWriter::patterned().
QJsonObject uploadBody(const QByteArray& file) {
    return {{QStringLiteral("file"), QString::fromLatin1(file.toBase64())},
            {QStringLiteral("name"), QStringLiteral("Zwift ride")}};
}

// A sign-in code request for an address without an account. Since create_user is false, the
// backend's normal answer is 422, and the tests use that status as the sign that a request was
// really handled and not caught by an injected fault.
QJsonObject otpBody() {
    return {{QStringLiteral("email"), QStringLiteral("nobody@velotta.test")},
            {QStringLiteral("create_user"), false}};
}

// Sends raw bytes on a fresh connection and returns what came back before the server closed it (or the
// wait ended).
QByteArray rawExchange(int port, const QByteArray& request, bool* closed = nullptr) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    if (!socket.waitForConnected(5000)) {
        // This marker is neither empty nor the start of a status line, so a failed connect can't
        // pass for a cut connection or for a reply in the tests that compare the result.
        return "<no connection>";
    }
    socket.write(request);
    QByteArray received;
    // Ends when the server closes the connection or sends nothing for five seconds. The break
    // below is a shortcut for replies that announce their length, so that an open connection
    // doesn't cost the full wait.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000)) {
        received += socket.readAll();
        if (received.contains("\r\n\r\n") && !request.contains("Connection: keep-alive")) {
            // Read what the reply announces, then stop.
            const auto headerEnd = received.indexOf("\r\n\r\n") + 4;
            // Header names are case-insensitive in HTTP, hence the option. With a header block of
            // 120 bytes and Content-Length: 30, reading stops once 150 bytes are there. A reply
            // without this header is read until the connection closes or the wait runs out.
            const auto match = QRegularExpression(QStringLiteral("Content-Length: (\\d+)"),
                                                  QRegularExpression::CaseInsensitiveOption)
                                   .match(QString::fromLatin1(received.left(headerEnd)));
            if (match.hasMatch() && received.size() >= headerEnd + match.captured(1).toInt()) {
                break;
            }
        }
    }
    // Picks up bytes that arrived together with the close: the loop checks the connection state
    // first and would leave them unread.
    received += socket.readAll();
    // Tells an empty result caused by a closed connection from one caused by five seconds of
    // silence.
    if (closed) {
        *closed = socket.state() != QAbstractSocket::ConnectedState;
    }
    return received;
}
} // namespace

// Most tests share one backend process and one client, made once in initTestCase(). Tests that
// need their own options, stop the process or look at its whole output start a second one. Faults
// are cleared between tests, but the shared backend's rides, request log and clock carry over, so
// tests compare against a value read beforehand or clear the log first.
class DevTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls this before each test function and, for those with a _data function, before
    // each row.
    void init();

    void firstLineNamesThePort();
    void generatedReviewPasswordIsPrinted();
    void reviewPasswordFromFile();
    void badOptionsStop_data();
    void badOptionsStop();
    void busyPortIsAnError();
    void signalsStopCleanly_data();
    void signalsStopCleanly();
    void stateIsKeptAcrossRuns();

    void failShareAnswers5xx_data();
    void failShareAnswers5xx();
    void failNextForOneEndpoint();
    void unauthorizedUploads();
    void addedLatency();
    void hangingRequestGoesOnWhenCleared();
    void cutConnectionGetsNoReply();
    void badFaultsAreRefused_data();
    void badFaultsAreRefused();

    void requestLogMasksSecrets();
    void pageShowsEverything();
    void developerSurfacesCheckTheHost();
    void malformedRequestsAreAnswered_data();
    void malformedRequestsAreAnswered();
    void unknownPaths_data();
    void unknownPaths();
    void clockMovesOnlyForward();

private:
    // Signs in as the review rider on the shared backend and returns the access token. The string
    // is empty if the sign-in failed, so the caller's next request is the one that shows the
    // failure. Each call adds a sign-in to the request log.
    QString accessToken();

    // Declared before the client, so it is destroyed after it.
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<HttpClient> m_http;
};

void DevTest::initTestCase() {
    m_backend = std::make_unique<DevBackendProcess>();
    QString error;
    QVERIFY2(m_backend->start(&error), qPrintable(error));
    // The origin holds the port the process chose, so the client can't be made until start() has
    // succeeded.
    m_http = std::make_unique<HttpClient>(m_backend->origin());
}

void DevTest::cleanupTestCase() {
    QCOMPARE(m_backend->stop(SIGTERM), 0);
}

void DevTest::init() {
    // Besides resetting the fault settings, this lets go of any request still held by hang_next,
    // so a test that failed halfway doesn't affect the next one.
    QCOMPARE(m_http->del(QStringLiteral("/_dev/faults")).status, 200);
}

QString DevTest::accessToken() {
    const HttpReply reply = m_http->api(QStringLiteral("auth/v1/token?grant_type=password"),
                                        {{QStringLiteral("email"), QStringLiteral("review@velotta.test")},
                                         {QStringLiteral("password"), QStringLiteral("review-pass-123")}});
    return reply.json().value(QStringLiteral("access_token")).toString();
}

void DevTest::firstLineNamesThePort() {
    // The pattern is anchored at both ends: the line must hold the address and nothing else, so
    // that a program can read the port from it.
    QVERIFY(QRegularExpression(QStringLiteral(R"(^listening on http://127\.0\.0\.1:\d+$)"))
                .match(m_backend->firstLine())
                .hasMatch());
    QVERIFY(m_backend->port() > 0);
    // A fixed port is used as given.
    DevBackendProcess fixed({QStringLiteral("--port"), QString::number(m_backend->port() + 1)});
    QString error;
    // Another program may already hold the neighbouring port. A failed start therefore skips the
    // check and doesn't fail the test.
    if (fixed.start(&error)) {
        QCOMPARE(fixed.port(), m_backend->port() + 1);
        QCOMPARE(fixed.stop(SIGTERM), 0);
    }
}

// Starts a backend without the password the other tests use, reads the generated one from its
// output and signs in with it. This proves that the printed password is the one in force.
void DevTest::generatedReviewPasswordIsPrinted() {
    DevBackendProcess backend({}, QString());
    QString error;
    QVERIFY2(backend.start(&error), qPrintable(error));
    HttpClient http(backend.origin());
    // The lines after the first come at once; wait for the page line that follows them.
    QTRY_VERIFY(backend.output().contains(QStringLiteral("review password")));
    const auto match =
        QRegularExpression(QStringLiteral(R"(review password \(generated for this run\): (\S+))"))
            .match(backend.output());
    QVERIFY(match.hasMatch());
    const QString password = match.captured(1);
    // Sets a lower bound for the generated password, so that a very short one fails even though it
    // would sign in.
    QVERIFY(password.size() >= 16);
    const HttpReply reply = http.api(QStringLiteral("auth/v1/token?grant_type=password"),
                                     {{QStringLiteral("email"), QStringLiteral("review@velotta.test")},
                                      {QStringLiteral("password"), password}});
    QCOMPARE(reply.status, 200);
    QCOMPARE(backend.stop(SIGTERM), 0);
}

void DevTest::reviewPasswordFromFile() {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("password")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The line end is written on purpose: the sign-in below uses the text without it, so the
    // backend has to strip it.
    file.write("from-a-file-42\n");
    // Closing flushes the text to disk before the backend process reads the file.
    file.close();
    DevBackendProcess backend({QStringLiteral("--review-password-file"), file.fileName()}, QString());
    QString error;
    QVERIFY2(backend.start(&error), qPrintable(error));
    HttpClient http(backend.origin());
    const HttpReply reply = http.api(QStringLiteral("auth/v1/token?grant_type=password"),
                                     {{QStringLiteral("email"), QStringLiteral("review@velotta.test")},
                                      {QStringLiteral("password"), QStringLiteral("from-a-file-42")}});
    QCOMPARE(reply.status, 200);
    QCOMPARE(backend.stop(SIGTERM), 0);
    // Checked after the process has stopped, so that the output up to its last line is covered.
    // Unlike a generated password, one supplied in a file must not be printed.
    QVERIFY(!backend.output().contains(QStringLiteral("from-a-file-42")));
}

void DevTest::badOptionsStop_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("port not a number") << QStringList{QStringLiteral("--port"), QStringLiteral("abc")};
    // Port numbers are 16 bits wide, so 65535 is the highest.
    QTest::newRow("port too large") << QStringList{QStringLiteral("--port"), QStringLiteral("70000")};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--verbose")};
    QTest::newRow("missing value") << QStringList{QStringLiteral("--rider")};
    QTest::newRow("rider not an address") << QStringList{QStringLiteral("--rider"), QStringLiteral("nobody")};
    QTest::newRow("zero token lifetime")
        << QStringList{QStringLiteral("--token-lifetime"), QStringLiteral("0")};
    // Joined with an equals sign so that -1 can't be taken for an option of its own.
    QTest::newRow("negative upload limit") << QStringList{QStringLiteral("--max-upload-bytes=-1")};
    QTest::newRow("missing password file")
        << QStringList{QStringLiteral("--review-password-file"), QStringLiteral("/nonexistent/pw")};
}

// Runs the program directly, as it is expected to end by itself. If it accepted the options and
// went on serving, waitForFinished() would give up after ten seconds and fail the test.
void DevTest::badOptionsStop() {
    QFETCH(QStringList, arguments);
    QProcess process;
    process.start(DevBackendProcess::program(), arguments);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // Exit code 2 stands for wrong usage; a port that can't be opened gives 1, see
    // busyPortIsAnError().
    QCOMPARE(process.exitCode(), 2);
    // Standard output must stay empty because a caller waits there for the listening line. Errors
    // and the usage text go to standard error.
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QVERIFY(process.readAllStandardError().contains("Usage: velotta-devbackend"));
}

void DevTest::busyPortIsAnError() {
    QProcess process;
    // The shared backend is listening on this port for the whole run, so the second process is
    // certain to find it taken.
    process.start(DevBackendProcess::program(),
                  {QStringLiteral("--port"), QString::number(m_backend->port())});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QVERIFY(process.readAllStandardError().contains("cannot listen on 127.0.0.1:"));
}

void DevTest::signalsStopCleanly_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// Stops a backend that has two connections open, one idle and one with a request that is being
// held, and checks the exit code, the time taken, the last line of output and what the waiting
// client sees.
void DevTest::signalsStopCleanly() {
    QFETCH(int, signal);
    DevBackendProcess backend;
    QString error;
    QVERIFY2(backend.start(&error), qPrintable(error));
    // An idle keep-alive connection and a hanging request must not hold the shutdown up.
    HttpClient http(backend.origin());
    QCOMPARE(http.get(QStringLiteral("/_dev/faults")).status, 200);
    QCOMPARE(http.postJson(QStringLiteral("/_dev/faults"), {{QStringLiteral("hang_next"), 1}}).status, 200);
    HttpClient other(backend.origin());
    QNetworkReply* hanging = other.start("POST", QLatin1Char('/') + otpPath, "{}", HttpClient::apiHeaders());
    // Waits until the backend reports the request as held. Without this the signal could arrive
    // before the request, and the test would no longer cover a hanging one. Developer endpoints
    // aren't held, so polling them doesn't use up hang_next.
    QTRY_COMPARE(http.get(QStringLiteral("/_dev/faults")).json().value(QStringLiteral("hanging")).toInt(), 1);

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(backend.stop(signal), 0);
    QVERIFY2(timer.elapsed() < 3000, "shutdown waited for idle connections");
    QVERIFY(backend.output().endsWith(QStringLiteral("stopped\n")));
    // The held request must end with a network error when the process goes away, and not leave the
    // client waiting.
    const HttpReply dropped = HttpClient::wait(hanging);
    QVERIFY(dropped.finished);
    QVERIFY(dropped.error != QNetworkReply::NoError);
}

// Runs two backends one after the other on the same state folder. The first signs in and uploads a
// ride; the second must know the ride, the access token and the refresh token without a new
// sign-in.
void DevTest::stateIsKeptAcrossRuns() {
    QTemporaryDir state;
    QString rideId;
    QString refreshToken;
    QString accessTokenText;
    {
        // The inner block ends the first process and destroys its objects before the second one
        // opens the same folder.
        DevBackendProcess backend({QStringLiteral("--state"), state.path()});
        QString error;
        QVERIFY2(backend.start(&error), qPrintable(error));
        HttpClient http(backend.origin());
        const QJsonObject session =
            http.api(QStringLiteral("auth/v1/token?grant_type=password"),
                     {{QStringLiteral("email"), QStringLiteral("review@velotta.test")},
                      {QStringLiteral("password"), QStringLiteral("review-pass-123")}})
                .json();
        refreshToken = session.value(QStringLiteral("refresh_token")).toString();
        accessTokenText = session.value(QStringLiteral("access_token")).toString();
        const HttpReply upload =
            http.api(uploadPath, uploadBody(FitWriter::patterned(14, 77, 21)), accessTokenText);
        QCOMPARE(upload.status, 200);
        rideId = upload.json().value(QStringLiteral("id")).toString();
        QCOMPARE(backend.stop(SIGTERM), 0);
    }
    // Tokens are kept only as digests.
    QFile sessions(QDir(state.path()).filePath(QStringLiteral("sessions.json")));
    QVERIFY(sessions.open(QIODevice::ReadOnly));
    const QByteArray kept = sessions.readAll();
    // Without this check an empty file would pass the two below it.
    QVERIFY(!kept.isEmpty());
    QVERIFY(!kept.contains(refreshToken.toUtf8()));
    QVERIFY(!kept.contains(accessTokenText.toUtf8()));

    DevBackendProcess again({QStringLiteral("--state"), state.path()});
    QString error;
    QVERIFY2(again.start(&error), qPrintable(error));
    HttpClient http(again.origin());
    const QJsonArray rides = http.get(QStringLiteral("/_dev/rides")).array();
    // One ride with the old id shows that the upload was read back from disk, since nothing has
    // been uploaded to the second process yet.
    QCOMPARE(rides.size(), 1);
    QCOMPARE(rides.first().toObject().value(QStringLiteral("id")).toString(), rideId);
    // The same file again is still recognised, and the session still works.
    QCOMPARE(http.api(uploadPath, uploadBody(FitWriter::patterned(14, 77, 21)), accessTokenText)
                 .json()
                 .value(QStringLiteral("id"))
                 .toString(),
             rideId);
    QCOMPARE(http.api(QStringLiteral("auth/v1/token?grant_type=refresh_token"),
                      {{QStringLiteral("refresh_token"), refreshToken}})
                 .status,
             200);
    QCOMPARE(again.stop(SIGTERM), 0);
}

void DevTest::failShareAnswers5xx_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("500") << 500;
    QTest::newRow("503") << 503;
}

// A share of 1.0 fails each backend call, so the result doesn't depend on chance.
void DevTest::failShareAnswers5xx() {
    QFETCH(int, status);
    QCOMPARE(m_http
                 ->postJson(QStringLiteral("/_dev/faults"),
                            {{QStringLiteral("fail_share"), 1.0}, {QStringLiteral("fail_status"), status}})
                 .status,
             200);
    const HttpReply auth = m_http->api(otpPath, otpBody());
    QCOMPARE(auth.status, status);
    // The two areas report errors in different shapes: auth calls give the status as a number in
    // code plus an error code header, while functions give a text in error. An injected failure
    // has to keep the shape of the area it hits.
    QCOMPARE(auth.json().value(QStringLiteral("code")).toInt(), status);
    QVERIFY(!auth.header("x-sb-error-code").isEmpty());
    const HttpReply function = m_http->api(QStringLiteral("functions/v1/mac-pair"),
                                           {{QStringLiteral("action"), QStringLiteral("start")}});
    QCOMPARE(function.status, status);
    QVERIFY(function.json().value(QStringLiteral("error")).isString());
    // Developer endpoints are never failed.
    QCOMPARE(m_http->get(QStringLiteral("/_dev/rides")).status, 200);

    QCOMPARE(m_http->postJson(QStringLiteral("/_dev/faults"), {{QStringLiteral("fail_share"), 0}}).status,
             200);
    // Back to the normal answer for an unknown address, which shows that a share of 0 switches the
    // fault off.
    QCOMPARE(m_http->api(otpPath, otpBody()).status, 422);
}

// Limits a single failure to the upload endpoint: a call elsewhere passes, the first upload gets
// 503 and the second succeeds.
void DevTest::failNextForOneEndpoint() {
    const QString token = accessToken();
    QCOMPARE(m_http
                 ->postJson(QStringLiteral("/_dev/faults"),
                            {{QStringLiteral("fail_next"), 1},
                             {QStringLiteral("fail_status"), 503},
                             {QStringLiteral("endpoint"), QStringLiteral("fit-upload")}})
                 .status,
             200);
    // Other endpoints are left alone and do not use up the fault.
    QCOMPARE(m_http->api(otpPath, otpBody()).status, 422);
    const QJsonObject body = uploadBody(FitWriter::patterned(14, 10, 31));
    const HttpReply failed = m_http->api(uploadPath, body, token);
    QCOMPARE(failed.status, 503);
    QVERIFY(failed.json().value(QStringLiteral("error")).isString());
    // Sends the same body again, as a client would on a retry. The failed attempt must not get in
    // the way of the second.
    const HttpReply retried = m_http->api(uploadPath, body, token);
    QCOMPARE(retried.status, 200);
    QCOMPARE(retried.json().value(QStringLiteral("ok")), QJsonValue(true));
}

// With a count of 2, the first two uploads are refused although the token is valid, and the third
// goes through with the same token. A client can thus be tested on a 401 that a repeat cures.
void DevTest::unauthorizedUploads() {
    const QString token = accessToken();
    QCOMPARE(m_http->postJson(QStringLiteral("/_dev/faults"), {{QStringLiteral("unauthorized_uploads"), 2}})
                 .status,
             200);
    const QJsonObject body = uploadBody(FitWriter::patterned(14, 10, 32));
    for (int i = 0; i < 2; ++i) {
        const HttpReply refused = m_http->api(uploadPath, body, token);
        QCOMPARE(refused.status, 401);
        QCOMPARE(refused.json().value(QStringLiteral("message")).toString(), QStringLiteral("Invalid JWT"));
    }
    QCOMPARE(m_http->api(uploadPath, body, token).status, 200);
}

void DevTest::addedLatency() {
    QCOMPARE(m_http->postJson(QStringLiteral("/_dev/faults"), {{QStringLiteral("latency_ms"), 300}}).status,
             200);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(m_http->api(otpPath, otpBody()).status, 422);
    // Only the lower bound is checked, since a slow machine may add any amount of time on top.
    QVERIFY(timer.elapsed() >= 300);
}

// Follows one request through the log: it is held, shows as hanging, and is then handled normally
// once the faults are cleared.
void DevTest::hangingRequestGoesOnWhenCleared() {
    QCOMPARE(m_http->postJson(QStringLiteral("/_dev/faults"), {{QStringLiteral("hang_next"), 1}}).status,
             200);
    // Remembers the newest log entry, or 0 for an empty log, so that the since queries below
    // return just what this test adds. Calls to developer endpoints aren't logged, so the first
    // entry after it is the held request.
    const qint64 lastSeq = [&] {
        const QJsonArray all = m_http->get(QStringLiteral("/_dev/requests")).array();
        return all.isEmpty() ? qint64(0) : all.last().toObject().value(QStringLiteral("seq")).toInteger();
    }();
    HttpClient other(m_backend->origin());
    QNetworkReply* reply = other.start("POST", QLatin1Char('/') + otpPath, QJsonDocument(otpBody()).toJson(),
                                       HttpClient::apiHeaders());
    // Until the request has been logged, the array is empty and first() gives an undefined value,
    // which reads as an empty string. The macro then simply tries again.
    QTRY_COMPARE(m_http->get(QStringLiteral("/_dev/requests?since=%1").arg(lastSeq))
                     .array()
                     .first()
                     .toObject()
                     .value(QStringLiteral("outcome"))
                     .toString(),
                 QStringLiteral("hanging"));
    QVERIFY(!reply->isFinished());
    QCOMPARE(m_http->get(QStringLiteral("/_dev/faults")).json().value(QStringLiteral("hanging")).toInt(), 1);

    QCOMPARE(m_http->del(QStringLiteral("/_dev/faults")).status, 200);
    const HttpReply answered = HttpClient::wait(reply);
    QCOMPARE(answered.status, 422);
    const QJsonObject logged =
        m_http->get(QStringLiteral("/_dev/requests?since=%1").arg(lastSeq)).array().first().toObject();
    // The entry is updated in place: the one that said hanging now carries the final status and
    // outcome, under the same sequence number.
    QCOMPARE(logged.value(QStringLiteral("status")).toInt(), 422);
    QCOMPARE(logged.value(QStringLiteral("outcome")).toString(), QStringLiteral("answered"));
}

// Uses a raw socket to see that not a single byte comes back, which a client that reports just a
// network error couldn't show.
void DevTest::cutConnectionGetsNoReply() {
    QCOMPARE(m_http->postJson(QStringLiteral("/_dev/faults"), {{QStringLiteral("cut_next"), 1}}).status, 200);
    const QByteArray body = QJsonDocument(otpBody()).toJson(QJsonDocument::Compact);
    const QByteArray request =
        "POST /auth/v1/otp HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + QByteArray(DevBackendProcess::anonKey) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\n\r\n" + body;
    bool closed = false;
    QCOMPARE(rawExchange(m_backend->port(), request, &closed), QByteArray());
    // Needed next to the empty result, which a server that stays silent would give as well.
    QVERIFY(closed);
    const QJsonArray log = m_http->get(QStringLiteral("/_dev/requests")).array();
    QCOMPARE(log.last().toObject().value(QStringLiteral("outcome")).toString(), QStringLiteral("cut"));
    // The next request is answered again.
    QVERIFY(rawExchange(m_backend->port(), request).startsWith("HTTP/1.1 422"));
}

void DevTest::badFaultsAreRefused_data() {
    QTest::addColumn<QJsonObject>("faults");
    QTest::newRow("unknown") << QJsonObject{{QStringLiteral("explode"), true}};
    QTest::newRow("share over one") << QJsonObject{{QStringLiteral("fail_share"), 2}};
    QTest::newRow("status not 5xx") << QJsonObject{{QStringLiteral("fail_status"), 404}};
    QTest::newRow("negative count") << QJsonObject{{QStringLiteral("hang_next"), -1}};
    QTest::newRow("unknown endpoint")
        << QJsonObject{{QStringLiteral("endpoint"), QStringLiteral("everything")}};
    QTest::newRow("quota not a Boolean")
        << QJsonObject{{QStringLiteral("email_quota"), QStringLiteral("maybe")}};
}

// Adds a valid field to each bad one and expects the whole request to be refused. init() has
// cleared the faults before the row, so cut_next must still read 0 and not 3.
void DevTest::badFaultsAreRefused() {
    QFETCH(QJsonObject, faults);
    QJsonObject mixed = faults;
    mixed.insert(QStringLiteral("cut_next"), 3);
    const HttpReply reply = m_http->postJson(QStringLiteral("/_dev/faults"), mixed);
    QCOMPARE(reply.status, 400);
    QVERIFY(reply.json().value(QStringLiteral("error")).isString());
    // Nothing was applied, not even the valid field.
    QCOMPARE(m_http->get(QStringLiteral("/_dev/faults")).json().value(QStringLiteral("cut_next")).toInt(), 0);
}

void DevTest::requestLogMasksSecrets() {
    // Starts from an empty log, so that the sign-in and the upload are its two entries, in that
    // order.
    QCOMPARE(m_http->del(QStringLiteral("/_dev/requests")).status, 200);
    const QString token = accessToken();
    const QJsonObject body = uploadBody(FitWriter::patterned(14, 10, 33));
    QCOMPARE(m_http->api(uploadPath, body, token).status, 200);

    const HttpReply log = m_http->get(QStringLiteral("/_dev/requests"));
    QVERIFY(!log.body.contains(token.toUtf8()));
    QVERIFY(!log.body.contains("review-pass-123"));
    const QJsonArray entries = log.array();
    QCOMPARE(entries.size(), 2);
    const QJsonObject upload = entries.last().toObject();
    QCOMPARE(upload.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    QCOMPARE(upload.value(QStringLiteral("path")).toString(), QStringLiteral("/functions/v1/fit-upload"));
    QCOMPARE(upload.value(QStringLiteral("status")).toInt(), 200);
    // The size is that of the compact JSON, the form in which api() sends the body.
    QCOMPARE(upload.value(QStringLiteral("body_size")).toInteger(),
             QJsonDocument(body).toJson(QJsonDocument::Compact).size());
    const QJsonObject headers = upload.value(QStringLiteral("headers")).toObject();
    QCOMPARE(headers.value(QStringLiteral("apikey")).toString(), QStringLiteral("[publishable key]"));
    // The log gives the length of the token in place of its text, so a 200-character token reads
    // as "Bearer [hidden, 200 characters]".
    QCOMPARE(headers.value(QStringLiteral("authorization")).toString(),
             QStringLiteral("Bearer [hidden, %1 characters]").arg(token.size()));
    QCOMPARE(headers.value(QStringLiteral("content-type")).toString(), QStringLiteral("application/json"));
    QVERIFY(!headers.contains(QStringLiteral("remote_addr")));
    const QJsonObject signIn = entries.first().toObject();
    QCOMPARE(signIn.value(QStringLiteral("path")).toString(),
             QStringLiteral("/auth/v1/token?grant_type=password"));
    // Before the sign-in there is no user token, so the Authorization header holds the publishable
    // key. That one is named in the log and not hidden like a user token.
    QCOMPARE(
        signIn.value(QStringLiteral("headers")).toObject().value(QStringLiteral("authorization")).toString(),
        QStringLiteral("Bearer [publishable key]"));

    // Entries after a sequence number only.
    const qint64 seq = signIn.value(QStringLiteral("seq")).toInteger();
    // The number given is itself left out: asking since the sign-in returns the upload alone.
    QCOMPARE(m_http->get(QStringLiteral("/_dev/requests?since=%1").arg(seq)).array().size(), 1);
    QVERIFY(!m_http->get(QStringLiteral("/")).body.contains(token.toUtf8()));
}

// Puts something into each section before fetching the page: a rider, a sign-in code, a pairing
// and a ride. The requests made on the way fill the log section.
void DevTest::pageShowsEverything() {
    // The rider has to exist first, because the code request below has create_user set to false
    // and would otherwise get 422.
    QCOMPARE(m_http
                 ->postJson(QStringLiteral("/_dev/riders"),
                            {{QStringLiteral("email"), QStringLiteral("page@velotta.test")}})
                 .status,
             200);
    QCOMPARE(m_http
                 ->api(otpPath, {{QStringLiteral("email"), QStringLiteral("page@velotta.test")},
                                 {QStringLiteral("create_user"), false}})
                 .status,
             200);
    // The newest message is the last one in the list.
    const QString code = m_http->get(QStringLiteral("/_dev/inbox?email=page@velotta.test"))
                             .array()
                             .last()
                             .toObject()
                             .value(QStringLiteral("code"))
                             .toString();
    const QString pairing = m_http
                                ->api(QStringLiteral("functions/v1/mac-pair"),
                                      {{QStringLiteral("action"), QStringLiteral("start")}})
                                .json()
                                .value(QStringLiteral("code"))
                                .toString();
    QCOMPARE(m_http->api(uploadPath, uploadBody(FitWriter::patterned(14, 10, 34)), accessToken()).status,
             200);

    const HttpReply page = m_http->get(QStringLiteral("/"));
    QCOMPARE(page.status, 200);
    QVERIFY(page.header("Content-Type").startsWith("text/html"));
    const QByteArray html = page.body;
    for (const char* part :
         {"id=\"riders\"", "id=\"inbox\"", "id=\"pairings\"", "id=\"rides\"", "id=\"requests\"",
          "page@velotta.test", "review@velotta.test", "Zwift ride", "/functions/v1/fit-upload"}) {
        QVERIFY2(html.contains(part), part);
    }
    QVERIFY(html.contains(code.toUtf8()));
    // The pairing code is part of the form's target, so approving from the page needs no further
    // input.
    QVERIFY(html.contains(QStringLiteral("action=\"/pair/%1/approve\"").arg(pairing).toUtf8()));
    QVERIFY(!html.contains("<script"));
}

// The page and the /_dev endpoints show sign-in codes and change state, so they refuse foreign
// names in the Host header and foreign origins with 403. This keeps a web page open in the
// developer's browser from using them under its own host name.
void DevTest::developerSurfacesCheckTheHost() {
    QCOMPARE(m_http->get(QStringLiteral("/"), {{"Host", "rebound.example:80"}}).status, 403);
    QCOMPARE(m_http->get(QStringLiteral("/_dev/inbox"), {{"Host", "rebound.example"}}).status, 403);
    QCOMPARE(m_http
                 ->get(QStringLiteral("/_dev/inbox"),
                       {{"Host", QStringLiteral("localhost:%1").arg(m_backend->port()).toUtf8()}})
                 .status,
             200);
    // The Host header is the normal one here, so it is the Origin header alone that leads to the
    // refusal.
    QCOMPARE(m_http->send("DELETE", QStringLiteral("/_dev/faults"), {}, {{"Origin", "http://evil.example"}})
                 .status,
             403);
    // The backend calls themselves answer whatever name the client used.
    QCOMPARE(m_http
                 ->send("POST", QLatin1Char('/') + otpPath, QJsonDocument(otpBody()).toJson(),
                        HttpClient::apiHeaders() + HeaderList{{"Host", "api.velotta.test"}})
                 .status,
             422);
}

void DevTest::malformedRequestsAreAnswered_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("statusLine");
    QTest::newRow("garbage") << QByteArray("HELLO\r\n\r\n") << QByteArray("HTTP/1.1 400");
    // The length counts five binary bytes and the four bytes of the two line ends.
    QTest::newRow("binary") << QByteArray("\x01\x02\x03\xff\xfe\r\n\r\n", 9) << QByteArray("HTTP/1.1 400");
    QTest::newRow("huge request line")
        << QByteArray("GET /" + QByteArray(20000, 'a') + " HTTP/1.1\r\n\r\n") << QByteArray("HTTP/1.1 414");
    // The number doesn't fit into 32 bits, and just two bytes of body follow. The answer has to
    // come from the header alone, without waiting for the rest.
    QTest::newRow("huge body announced")
        << QByteArray("POST /auth/v1/otp HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999\r\n\r\n{}")
        << QByteArray("HTTP/1.1 413");
    // No particular status is asked for: the prefix fits any reply, and the test also accepts a
    // connection that ends without one.
    QTest::newRow("bad content length")
        << QByteArray("POST /auth/v1/otp HTTP/1.1\r\nHost: x\r\nContent-Length: lots\r\n\r\n{}")
        << QByteArray("HTTP/1.1 ");
    // Chunk sizes are hexadecimal, and zz is not a number in that form.
    QTest::newRow("bad chunking")
        << QByteArray("POST /auth/v1/otp HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")
        << QByteArray("HTTP/1.1 400");
}

// Sends each broken request on its own connection, compares the start of the reply, and then makes
// a normal call to show that the backend survived.
void DevTest::malformedRequestsAreAnswered() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, statusLine);
    const QByteArray reply = rawExchange(m_backend->port(), request);
    QVERIFY2(reply.startsWith(statusLine) || (statusLine == "HTTP/1.1 " && reply.isEmpty()),
             reply.left(80).constData());
    // Still serving.
    QCOMPARE(m_http->get(QStringLiteral("/_dev/faults")).status, 200);
    QCOMPARE(m_backend->process().state(), QProcess::Running);
}

// The key column names the field that holds the text, since it differs by area: message for
// unknown routes and functions, error_code for auth, error for developer endpoints.
void DevTest::unknownPaths_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown route") << QByteArray("GET") << QStringLiteral("/rest/v1/rides") << 404
                                   << QStringLiteral("message")
                                   << QStringLiteral("no Route matched with those values");
    QTest::newRow("unknown function")
        << QByteArray("POST") << QStringLiteral("/functions/v1/nope") << 404 << QStringLiteral("message")
        << QStringLiteral("Requested function was not found");
    QTest::newRow("wrong method") << QByteArray("GET") << QStringLiteral("/auth/v1/otp") << 405
                                  << QStringLiteral("error_code") << QStringLiteral("method_not_allowed");
    QTest::newRow("unknown developer endpoint")
        << QByteArray("GET") << QStringLiteral("/_dev/nothing") << 404 << QStringLiteral("error")
        << QStringLiteral("No such developer endpoint; GET /_dev lists them");
}

void DevTest::unknownPaths() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, key);
    QFETCH(QString, text);
    // The usual API headers are sent along, so a missing key can't be the reason for the refusal.
    const HttpReply reply = m_http->send(method, path, {}, HttpClient::apiHeaders());
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.json().value(key).toString(), text);
}

// Reads the offset first and compares against it, because the clock is shared and needn't stand at
// 0. The refused calls come in between, so a change made by one of them would show up in the last
// comparison too.
void DevTest::clockMovesOnlyForward() {
    const HttpReply before = m_http->get(QStringLiteral("/_dev/clock"));
    QCOMPARE(m_http->postJson(QStringLiteral("/_dev/clock"), {{QStringLiteral("advance"), -5}}).status, 400);
    QCOMPARE(
        m_http->postJson(QStringLiteral("/_dev/clock"), {{QStringLiteral("advance"), QStringLiteral("soon")}})
            .status,
        400);
    const HttpReply moved =
        m_http->postJson(QStringLiteral("/_dev/clock"), {{QStringLiteral("advance"), 1.5}});
    QCOMPARE(moved.status, 200);
    // advance is in seconds and may have a fraction, while the offset is in milliseconds: 1.5
    // moves an offset of 0 to 1500.
    QCOMPARE(moved.json().value(QStringLiteral("offset_ms")).toInteger(),
             before.json().value(QStringLiteral("offset_ms")).toInteger() + 1500);
}

QTEST_GUILESS_MAIN(DevTest)
#include "tst_devbackend_dev.moc"
