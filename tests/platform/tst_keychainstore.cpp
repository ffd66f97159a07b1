// The stored form of the session; the secret-store helper's request and answer, and a helper that
// is missing, fails or hangs; a store that cannot be reached: no session bus, or a Secret Service
// that never answers. The real keyring is tst_keychainstore_keyring.
#include "keyring/keyringrequest.h"
#include "platform/keychainstore.h"
#include "platform/logging.h"
#include "support/dbus/privatebus.h"

#include <velotta/config.h>

#include <QAtomicInteger>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <csignal>
#include <limits>

using namespace velotta;
using namespace std::chrono_literals;

// Lets the decoding test keep an optional session in a data column. The macro has to stand at
// global scope, ahead of the first use of the type as a column.
Q_DECLARE_METATYPE(std::optional<RiderSession>)

namespace {

// Fixed tokens, so callers vary only the expiry and the e-mail. Passing std::nullopt gives a
// session without an e-mail, while QString() gives one whose e-mail is present but empty. Both
// token values contain the word "token", which the command line test searches for.
RiderSession session(double expiresAt, std::optional<QString> email = QStringLiteral("rider@example.com")) {
    return {QStringLiteral("access-token-1"), QStringLiteral("refresh-token-1"),
            Instant::fromReferenceSeconds(expiresAt), std::move(email)};
}

// Owns the Secret Service's name and takes every call without ever answering.
class SilentService : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Returning true tells Qt D-Bus that the message was dealt with, so it sends no error reply of
    // its own. With false the caller would get an error at once and its time-out would never be
    // tested.
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override {
        calls.fetchAndAddRelaxed(1);
        return true;
    }
    QAtomicInteger<int> calls{0};
};

} // namespace

class KeychainStoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void encodesTheStoredForm_data();
    void encodesTheStoredForm();
    void roundTripsExactly_data();
    void roundTripsExactly();
    void refusesANonFiniteExpiry();
    void decodes_data();
    void decodes();
    void defaultsToTheBundleId();
    void keyNamesTheIssuingBackend_data();
    void keyNamesTheIssuingBackend();
    void logsAreQuietByDefault();
    void helperSpeaksWholeMessagesOnly_data();
    void helperSpeaksWholeMessagesOnly();
    void aHelperThatFailsMakesTheStoreUnavailable_data();
    void aHelperThatFailsMakesTheStoreUnavailable();
    void theSecretReachesTheHelperOnItsInputOnly();
    void theHelperIsFoundBesideTheProgram();

    // These two change the session bus of the process; the silent store comes last because its
    // unanswered job stays queued in the secret-store library until the process ends.
    void noSessionBusIsUnavailable();
    void silentServiceIsUnavailableWithinTheTimeout();

private:
    QTemporaryDir m_dir;
};

void KeychainStoreTest::initTestCase() {
    // Qt Test runs initTestCase before the other tests and skips them if it fails, so they use the
    // directory without checking it again.
    QVERIFY(m_dir.isValid());
    // Keep the secret-store library on the Secret Service whatever desktop runs the tests.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "DISPLAY", "WAYLAND_DISPLAY"})
        qunsetenv(name);
}

void KeychainStoreTest::encodesTheStoredForm_data() {
    QTest::addColumn<RiderSession>("session");
    QTest::addColumn<QByteArray>("json");

    // A quarter is exact in binary, so the expected text needs no rounding.
    QTest::newRow("with e-mail") << session(760000000.25)
                                 << QByteArray(
                                        R"({"accessToken":"access-token-1","refreshToken":"refresh-token-1",)"
                                        R"("expiresAt":760000000.25,"email":"rider@example.com"})");
    // Without an e-mail the key is left out, not written as null, and whole seconds carry no
    // decimal point.
    QTest::newRow("no e-mail, whole seconds")
        << session(760000000, std::nullopt)
        << QByteArray(
               R"({"accessToken":"access-token-1","refreshToken":"refresh-token-1","expiresAt":760000000})");
    // The expected text is a raw string, so each backslash in it is a byte of the JSON. The row
    // also covers an expiry before the reference instant.
    QTest::newRow("quotes and backslashes")
        << RiderSession{QStringLiteral("a\"b\\c"),
                        QStringLiteral("r\n"),
                        Instant::fromReferenceSeconds(-0.5),
                        {}}
        << QByteArray(R"({"accessToken":"a\"b\\c","refreshToken":"r\n","expiresAt":-0.5})");
    RiderSession local = session(760000000, std::nullopt);
    // Lies 7200.5 seconds after expiresAt, so the two stored times cannot be mistaken for each
    // other.
    local.localExpiresAt = Instant::fromReferenceSeconds(760007200.5);
    local.lifetime = 3600;                                   // not stored
    local.steadyExpiresAt = std::chrono::milliseconds(1234); // not stored
    QTest::newRow("expiry by the local clock")
        << local
        << QByteArray(
               R"({"accessToken":"access-token-1","refreshToken":"refresh-token-1","expiresAt":760000000,)"
               R"("localExpiresAt":760007200.5})");
    // A low surrogate without its partner has no UTF-8 form. The three bytes EF BF BD expected in
    // its place are U+FFFD, the replacement character.
    QTest::newRow("lone surrogate")
        << RiderSession{QStringLiteral("a"), QStringLiteral("r"), Instant::fromReferenceSeconds(1),
                        QStringLiteral("x") + QChar(0xdc00)}
        << QByteArray(
               "{\"accessToken\":\"a\",\"refreshToken\":\"r\",\"expiresAt\":1,\"email\":\"x\xef\xbf\xbd\"}");
}

void KeychainStoreTest::encodesTheStoredForm() {
    QFETCH(RiderSession, session);
    QFETCH(QByteArray, json);
    // A refused session shows up as the text "(nothing)" in the failure message, where
    // dereferencing an empty optional would be undefined.
    QCOMPARE(KeychainStore::encode(session).value_or("(nothing)"), json);
}

void KeychainStoreTest::roundTripsExactly_data() {
    QTest::addColumn<RiderSession>("session");

    QTest::newRow("fraction") << session(760000000.123456789);
    QTest::newRow("a third") << session(762190000.0 + 1.0 / 3.0);
    // 760000000.1 lies between 2^29 and 2^30, where doubles are 2^-23 apart, so this value is
    // about 1.2e-7 seconds later.
    QTest::newRow("next double up") << session(std::nextafter(760000000.1, 1e12));
    QTest::newRow("tiny") << session(1e-9);
    // 31536000 is 365 times 86400, so this is 365 days and 0.75 seconds before the reference
    // instant.
    QTest::newRow("before 2001") << session(-31536000.75);
    // The largest finite double, which encode must still accept; only NaN and infinity are
    // refused.
    QTest::newRow("huge") << session(1.7976931348623157e308);
    QTest::newRow("no e-mail") << session(760000000.5, std::nullopt);
    // An e-mail that is present but empty has to come back as a value, not as a missing one.
    QTest::newRow("empty e-mail") << session(760000000.5, QString());
    // The bicycle lies outside the 16-bit range and is a proper surrogate pair in a QString, so
    // unlike a lone surrogate it must survive unchanged.
    QTest::newRow("unicode and controls")
        << RiderSession{QStringLiteral("tök\u00e9n\u2028\u0001"), QStringLiteral("\U0001F6B4 refresh\t"),
                        Instant::fromReferenceSeconds(1.5), QStringLiteral("rïder@example.com")};
}

void KeychainStoreTest::roundTripsExactly() {
    QFETCH(RiderSession, session);
    const auto json = KeychainStore::encode(session);
    QVERIFY(json);
    const auto back = KeychainStore::decode(*json);
    QVERIFY(back);
    QCOMPARE(back->accessToken, session.accessToken);
    QCOMPARE(back->refreshToken, session.refreshToken);
    QCOMPARE(back->expiresAt.referenceSeconds(), session.expiresAt.referenceSeconds());
    QCOMPARE(back->email, session.email);
    // Other readers see plain JSON with the e-mail key only when there is one.
    const QJsonObject object = QJsonDocument::fromJson(*json).object();
    // In the empty e-mail row has_value() is true, so the key must be there although its text is
    // empty.
    QCOMPARE(object.contains(QLatin1String("email")), session.email.has_value());
    QCOMPARE(object.value(QLatin1String("expiresAt")).toDouble(), session.expiresAt.referenceSeconds());
}

void KeychainStoreTest::refusesANonFiniteExpiry() {
    // JSON has no notation for NaN or infinity, so encode returns nothing instead of text that no
    // reader could parse.
    QVERIFY(!KeychainStore::encode(session(std::numeric_limits<double>::quiet_NaN())));
    QVERIFY(!KeychainStore::encode(session(std::numeric_limits<double>::infinity())));
}

void KeychainStoreTest::decodes_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<std::optional<RiderSession>>("expected");

    const std::optional<RiderSession> none;
    QTest::newRow("all keys")
        << QByteArray(R"({"accessToken":"a","refreshToken":"r","expiresAt":1.5,"email":"e"})")
        << std::optional(RiderSession{"a", "r", Instant::fromReferenceSeconds(1.5), "e"});
    // Keys are found by name, whatever their order, and an unknown key is skipped even when its
    // value is nested.
    QTest::newRow("other order, extra keys")
        << QByteArray(R"({"x":[1],"expiresAt":2,"refreshToken":"r","accessToken":"a"})")
        << std::optional(RiderSession{"a", "r", Instant::fromReferenceSeconds(2), {}});
    // Null counts as no e-mail, whereas an e-mail of another type, as in the number row below,
    // makes the whole session unreadable.
    QTest::newRow("null e-mail")
        << QByteArray(R"({"accessToken":"a","refreshToken":"r","expiresAt":2,"email":null})")
        << std::optional(RiderSession{"a", "r", Instant::fromReferenceSeconds(2), {}});
    QTest::newRow("exponent") << QByteArray(R"({"accessToken":"a","refreshToken":"r","expiresAt":7.6e8})")
                              << std::optional(
                                     RiderSession{"a", "r", Instant::fromReferenceSeconds(7.6e8), {}});
    // Qt's writer, which stored sessions before, wrote a lone surrogate as an escape; today's
    // writes U+FFFD. A session stored then still loads as it was.
    QTest::newRow("earlier writer: escaped lone surrogate")
        << QByteArray(R"({"accessToken":"a\b","refreshToken":"r\u0001","expiresAt":1.5,"email":"x\ud800"})")
        << std::optional(RiderSession{"a\b", QStringLiteral("r\u0001"), Instant::fromReferenceSeconds(1.5),
                                      QStringLiteral("x") + QChar(0xd800)});
    RiderSession withLocal{"a", "r", Instant::fromReferenceSeconds(2), "e"};
    withLocal.localExpiresAt = Instant::fromReferenceSeconds(7202.25);
    QTest::newRow("local expiry")
        << QByteArray(
               R"({"accessToken":"a","refreshToken":"r","expiresAt":2,"email":"e","localExpiresAt":7202.25})")
        << std::optional(withLocal);
    // A local expiry that is not a number is ignored: the session still loads, judged by expiresAt.
    QTest::newRow("local expiry as text")
        << QByteArray(R"({"accessToken":"a","refreshToken":"r","expiresAt":2,"localExpiresAt":"soon"})")
        << std::optional(RiderSession{"a", "r", Instant::fromReferenceSeconds(2), {}});
    // A number in quotes is refused here, unlike for localExpiresAt, because without expiresAt
    // there is no session to load.
    QTest::newRow("expiresAt as text")
        << QByteArray(R"({"accessToken":"a","refreshToken":"r","expiresAt":"1.5"})") << none;
    QTest::newRow("no refreshToken") << QByteArray(R"({"accessToken":"a","expiresAt":1.5})") << none;
    QTest::newRow("no accessToken") << QByteArray(R"({"refreshToken":"r","expiresAt":1.5})") << none;
    QTest::newRow("no expiresAt") << QByteArray(R"({"accessToken":"a","refreshToken":"r"})") << none;
    QTest::newRow("token as number") << QByteArray(R"({"accessToken":1,"refreshToken":"r","expiresAt":1.5})")
                                     << none;
    QTest::newRow("e-mail as number")
        << QByteArray(R"({"accessToken":"a","refreshToken":"r","expiresAt":1.5,"email":5})") << none;
    // The object inside would decode by itself; the outermost value has to be the object.
    QTest::newRow("array") << QByteArray(R"([{"accessToken":"a","refreshToken":"r","expiresAt":1.5}])")
                           << none;
    // Only the closing brace is missing: every needed key has been read by then, and the text is
    // still refused.
    QTest::newRow("cut off") << QByteArray(R"({"accessToken":"a","refreshToken":"r","expiresAt":1.5)")
                             << none;
    QTest::newRow("empty") << QByteArray() << none;
}

void KeychainStoreTest::decodes() {
    QFETCH(QByteArray, json);
    QFETCH(std::optional<RiderSession>, expected);
    const auto decoded = KeychainStore::decode(json);
    QCOMPARE(decoded, expected);
    if (decoded) {
        // Compared separately, so the check holds whatever the equality of RiderSession covers.
        // Reading expected is valid here: QCOMPARE leaves the function on a mismatch, so a decoded
        // session means an expected one.
        QCOMPARE(decoded->localExpiresAt, expected->localExpiresAt);
    }
}

void KeychainStoreTest::defaultsToTheBundleId() {
    const KeychainStore store;
    QCOMPARE(store.service(), QString::fromUtf8(config::bundleId));
    QCOMPARE(store.timeout(), 5000ms);
}

void KeychainStoreTest::logsAreQuietByDefault() {
    for (const QLoggingCategory* category : {&logStore(), &logWatch()}) {
        QVERIFY2(!category->isDebugEnabled() && !category->isInfoEnabled(), category->categoryName());
        QVERIFY(category->isWarningEnabled());
    }
    // Logging filter rules select categories by these names, so renaming one would silently
    // disable the rules written for it.
    QCOMPARE(QByteArray(logStore().categoryName()), QByteArray("velotta.store"));
    QCOMPARE(QByteArray(logWatch().categoryName()), QByteArray("velotta.watch"));
}

// A session is kept under the backend that issued it, so it is never sent to another: the build's
// own backend keeps the key earlier versions used, any other origin gets one of its own.
void KeychainStoreTest::keyNamesTheIssuingBackend_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("key");
    const QString own = QString::fromUtf8(config::baseUrl);
    QUrl ownWithPort(own);
    // Writes out the port that the scheme implies: an https address gets :443 and any other gets
    // :80. Both spellings name the same origin and must give the same key.
    ownWithPort.setPort(ownWithPort.scheme() == u"https" ? 443 : 80);
    QTest::newRow("the build's backend") << own << "session";
    QTest::newRow("the build's backend, port written out") << ownWithPort.toString() << "session";
    // A trailing slash belongs to the path, which plays no part in the key.
    QTest::newRow("the build's backend, with a slash") << own + u'/' << "session";
    // Any other origin is appended to the word session after a space, as scheme, host and port.
    QTest::newRow("a stand-in on loopback") << "http://127.0.0.1:4321"
                                            << "session http://127.0.0.1:4321";
    // Differs from the row above in the port alone, which is enough for a separate key.
    QTest::newRow("the same stand-in, another port") << "http://127.0.0.1:4322"
                                                     << "session http://127.0.0.1:4322";
    // The host is put in lower case and the implied port 443 is written out, so different
    // spellings of one origin share one key.
    QTest::newRow("another host, default port") << "https://Staging.Example.org"
                                                << "session https://staging.example.org:443";
    // The scheme counts too: the same host over plain http gets port 80 and its own key. The row
    // relies on the build's own address not being http on port 80.
    QTest::newRow("plain http to the build's host")
        << QStringLiteral("http://") + QUrl(own).host()
        << QStringLiteral("session http://") + QUrl(own).host() + QStringLiteral(":80");
}

void KeychainStoreTest::keyNamesTheIssuingBackend() {
    QFETCH(QString, backend);
    QFETCH(QString, key);
    QCOMPARE(KeychainStore::keyFor(QUrl(backend)), key);
    QCOMPARE(KeychainStore(QUrl(backend)).key(), key);
    // The service stays the same for every backend, so the key alone keeps their sessions apart.
    QCOMPARE(KeychainStore(QUrl(backend)).service(), QString::fromUtf8(config::bundleId));
}

void KeychainStoreTest::helperSpeaksWholeMessagesOnly_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("request"); // a request, else an answer
    QTest::addColumn<bool>("sound");

    // The secret contains é, which takes two bytes in UTF-8, so a length counted in characters
    // would not match the bytes.
    const KeyringRequest write{KeyringRequest::Operation::write, QStringLiteral("app.velotta.sync"),
                               QStringLiteral("session https://velotta.test:443"), "{\"accessToken\":\"é\"}",
                               1500ms};
    const QByteArray request = write.encode();
    const QByteArray answer = KeyringAnswer{KeyringAnswer::Kind::done, "secret"}.encode();
    QTest::newRow("request") << request << true << true;
    QTest::newRow("answer") << answer << false << true;
    QTest::newRow("empty request") << QByteArray() << true << false;
    QTest::newRow("empty answer") << QByteArray() << false << false;
    QTest::newRow("request cut by a byte") << request.chopped(1) << true << false;
    QTest::newRow("answer cut by a byte") << answer.chopped(1) << false << false;
    // A message has to end exactly where its contents end; surplus bytes are refused, not ignored.
    QTest::newRow("request with a byte after it") << request + 'x' << true << false;
    // Both kinds of message are well formed here, but neither may be accepted in place of the
    // other.
    QTest::newRow("an answer for a request") << answer << true << false;
    QTest::newRow("a request for an answer") << request << false << false;
    // Each case from here on starts from a sound message and spoils one thing, so a refusal can be
    // traced to that thing.
    KeyringRequest noTime = write;
    noTime.timeout = 0ms;
    QTest::newRow("request without a time-out") << noTime.encode() << true << false;
    KeyringRequest noKey = write;
    noKey.key.clear();
    QTest::newRow("request without a key") << noKey.encode() << true << false;
    QByteArray strange = request;
    strange[4] = 9; // the operation, after the magic
    QTest::newRow("unknown operation") << strange << true << false;
    QByteArray strangeAnswer = answer;
    // The kind of an answer sits at the same offset as the operation of a request, and 0 is not a
    // kind that decode accepts.
    strangeAnswer[4] = 0;
    QTest::newRow("unknown answer") << strangeAnswer << false << false;
    KeyringRequest huge = write;
    // The secret alone already fills the limit, so the other fields push the message beyond it.
    huge.secret = QByteArray(KeyringRequest::maxBytes, 'x');
    QTest::newRow("request beyond the limit") << huge.encode() << true << false;
}

void KeychainStoreTest::helperSpeaksWholeMessagesOnly() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, request);
    QFETCH(bool, sound);
    if (request) {
        const auto decoded = KeyringRequest::decode(bytes);
        QCOMPARE(decoded.has_value(), sound);
        // Encoding the decoded message again must give the same bytes, which shows that no field
        // was lost or altered.
        if (sound)
            QCOMPARE(decoded->encode(), bytes);
    } else {
        const auto decoded = KeyringAnswer::decode(bytes);
        QCOMPARE(decoded.has_value(), sound);
        if (sound)
            QCOMPARE(decoded->encode(), bytes);
    }
}

namespace {

// A stand-in for the helper: a shell script with the given body.
QString fakeHelper(const QTemporaryDir& dir, const QString& name, const QByteArray& body) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\n" + body + "\n");
    // Closed before anyone runs it: Linux refuses to execute a file that is still open for
    // writing, and buffered text might not be on disk yet.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

void KeychainStoreTest::aHelperThatFailsMakesTheStoreUnavailable_data() {
    QTest::addColumn<QByteArray>("body"); // empty: no helper there at all
    QTest::newRow("missing") << QByteArray();
    // Reads its input to the end first, so the failure seen is the exit code and not a broken pipe
    // while the request is being written.
    QTest::newRow("fails") << QByteArray("cat >/dev/null; exit 1");
    // The shell sends the signal to itself, so the process ends by a signal instead of with an
    // exit code.
    QTest::newRow("crashes") << QByteArray("cat >/dev/null; kill -SEGV $$");
    // Ends with exit code 0, so only decoding the output can reveal the failure.
    QTest::newRow("answers nonsense") << QByteArray("cat >/dev/null; echo nonsense");
    // Prints four bytes and no newline. The kind of an answer is the byte at offset 4, so this one
    // stops just before it.
    QTest::newRow("answers half") << QByteArray("cat >/dev/null; printf 'VKAN'");
    // Notes its process id, then exec puts sleep in place of the shell under that same id. The id
    // on file is therefore that of the process that hangs. Lines are appended because the script
    // is started several times, and its input is never read.
    QTest::newRow("hangs") << QByteArray("echo $$ >> \"$0.pids\"; exec sleep 30");
}

void KeychainStoreTest::aHelperThatFailsMakesTheStoreUnavailable() {
    QFETCH(QByteArray, body);
    // The script is named after the data row, so each row has its own script and its own file of
    // process ids.
    const QString helper = body.isEmpty()
                               ? m_dir.filePath(QStringLiteral("no-helper-here"))
                               : fakeHelper(m_dir, QString::fromLatin1(QTest::currentDataTag()), body);
    KeychainStore store(QStringLiteral("app.velotta.sync.test"), 300ms, QStringLiteral("session"), helper);
    QCOMPARE(store.helper(), helper);

    // Three calls are timed, each with a time-out of 300 ms. That makes 900 ms of waiting against
    // a bound of 9000 ms, which leaves room for starting and stopping processes on a slow machine.
    QElapsedTimer clock;
    clock.start();
    // Never "empty": a store that could not be asked must not read as a rider who signed out.
    const auto lookup = store.lookup();
    QCOMPARE(lookup.state, SessionStore::Lookup::State::unavailable);
    QVERIFY(!lookup.session);
    QVERIFY(!store.write(session(760000000.5)));
    // Writing no session has to report the failure as well, or the caller would believe the stored
    // one was gone.
    QVERIFY(!store.write(std::nullopt));
    // Each call ends with its time-out at the latest, a hanging helper or not.
    QVERIFY2(clock.elapsed() < 3 * 3000, qPrintable(QString::number(clock.elapsed())));

    // And a helper that hangs does not outlive its job by long: it is stopped.
    QFile pids(helper + QStringLiteral(".pids"));
    // Only the hanging script writes this file; for the other rows it does not open and the block
    // is skipped.
    if (pids.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> started = pids.readAll().split('\n');
        int count = 0;
        for (const QByteArray& line : started) {
            // The text after the last newline is empty and converts to 0. It must be skipped,
            // since kill() with 0 addresses the whole process group of the test.
            if (const pid_t pid = pid_t(line.trimmed().toInt()); pid > 0) {
                ++count;
                // Signal 0 delivers nothing and only tests whether the process exists. A process
                // that has ended but was not yet reaped still counts as existing, so the helper
                // must be both stopped and waited for.
                QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) != 0, 15000);
            }
        }
        // One helper process for the lookup and one for each of the two writes.
        QCOMPARE(count, 3);
    }
}

void KeychainStoreTest::theSecretReachesTheHelperOnItsInputOnly() {
    // The helper notes its command line and its input, then answers that it stored the secret.
    const QString helper = fakeHelper(m_dir, QStringLiteral("noting"),
                                      "printf '%s\\n' \"$0\" \"$@\" > \"$0.arguments\"; cat > \"$0.input\"; "
                                      "cat \"$0.answer\"");
    // The script prints this file as its answer, so it has to be complete before write() starts
    // the script. The script first copies its input until end of file, so no answer comes until
    // the store closes that input.
    QFile answer(helper + QStringLiteral(".answer"));
    QVERIFY(answer.open(QIODevice::WriteOnly));
    answer.write(KeyringAnswer{KeyringAnswer::Kind::done, {}}.encode());
    answer.close();
    KeychainStore store(QStringLiteral("app.velotta.sync.test"), 5000ms, QStringLiteral("session"), helper);
    const RiderSession saved = session(760000000.5);
    QVERIFY(store.write(saved));

    QFile arguments(helper + QStringLiteral(".arguments"));
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    const QByteArray commandLine = arguments.readAll();
    // The noted line holds the script's path and all arguments. Both token values of the session
    // contain this word, so either of them would be found here.
    QVERIFY2(!commandLine.contains("token"), commandLine.constData());
    QFile input(helper + QStringLiteral(".input"));
    QVERIFY(input.open(QIODevice::ReadOnly));
    const auto request = KeyringRequest::decode(input.readAll());
    QVERIFY(request);
    QCOMPARE(request->operation, KeyringRequest::Operation::write);
    QCOMPARE(request->service, QStringLiteral("app.velotta.sync.test"));
    QCOMPARE(request->key, QStringLiteral("session"));
    // The helper receives the stored form byte for byte, as encode produces it.
    QCOMPARE(request->secret, *KeychainStore::encode(saved));
    QCOMPARE(request->timeout, 5000ms);
}

void KeychainStoreTest::theHelperIsFoundBesideTheProgram() {
    // A test program in the build tree finds the one the build made; it is a program that runs.
    const QString helper = KeychainStore().helper();
    // Also fails when nothing exists at the path, since isExecutable() is false for a missing
    // file.
    QVERIFY2(QFileInfo(helper).isExecutable(), qPrintable(helper));
    QCOMPARE(QFileInfo(helper).fileName(), QStringLiteral("velotta-sync-keyring"));
}

void KeychainStoreTest::noSessionBusIsUnavailable() {
    // Names a socket that does not exist, so connecting fails. The variable stays changed for the
    // rest of the process, which is why the tests that touch it run last.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_dir.filePath("no-bus-here")));
    KeychainStore store(QStringLiteral("app.velotta.sync.test"), 3000ms);

    QElapsedTimer clock;
    clock.start();
    const auto lookup = store.lookup();
    QCOMPARE(lookup.state, SessionStore::Lookup::State::unavailable);
    QVERIFY(!lookup.session);
    // load() yields just a session or nothing; only lookup() tells an unreachable store from an
    // empty one.
    QVERIFY(!store.load());
    store.save(session(760000000.5));
    store.save(std::nullopt);
    // Asked again after the saves: a session that could not be stored must not make the store look
    // reachable.
    QCOMPARE(store.lookup().state, SessionStore::Lookup::State::unavailable);
    // Each call ends at the latest with its time-out; four calls, never the D-Bus default of 25 s.
    QVERIFY2(clock.elapsed() < 4 * 3000, qPrintable(QString::number(clock.elapsed())));
}

void KeychainStoreTest::silentServiceIsUnavailableWithinTheTimeout() {
    // GLib ends a process whose session bus goes away, so this bus stays until the process ends.
    const QString address = test::PrivateBus::forProcess();
    if (address.isEmpty())
        QSKIP("dbus-daemon is not available");
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

    // Declared outside the block below, because the connection goes on using the object after the
    // block ends.
    SilentService service;
    {
        // Qt keeps a named connection open until disconnectFromBus() is called with its name, so
        // the service stays on the bus when this local handle goes away.
        QDBusConnection fake = QDBusConnection::connectToBus(address, QStringLiteral("silent-secrets"));
        QVERIFY(fake.isConnected());
        // SubPath makes the object receive calls for every path below the root, so no path is
        // answered with an unknown object error.
        QVERIFY(fake.registerVirtualObject(QStringLiteral("/"), &service, QDBusConnection::SubPath));
        // Claimed last: once the name is on the bus calls may arrive, and the object that swallows
        // them must be in place by then.
        QVERIFY(fake.registerService(QStringLiteral("org.freedesktop.secrets")));
    }

    KeychainStore store(QStringLiteral("app.velotta.sync.test"), 300ms);
    QElapsedTimer clock;
    clock.start();
    const auto lookup = store.lookup();
    // Taken before the other calls, so the limit of a single call can be checked apart from the
    // total of all three.
    const qint64 lookupTook = clock.elapsed();
    QCOMPARE(lookup.state, SessionStore::Lookup::State::unavailable);
    QVERIFY(!store.load());
    store.save(session(760000000.5));
    // Bounded by the store's own time-out, not by the 25 s of D-Bus.
    QVERIFY2(lookupTook < 3000, qPrintable(QString::number(lookupTook)));
    QVERIFY2(clock.elapsed() < 3 * 3000, qPrintable(QString::number(clock.elapsed())));
    // The store really asked the silent service (and was not turned away by something else).
    QTRY_VERIFY(service.calls.loadRelaxed() > 0);

    // Closes the connection while the service object registered on it still exists.
    QDBusConnection::disconnectFromBus(QStringLiteral("silent-secrets"));
}

// The tests need a QCoreApplication for D-Bus and event handling but no GUI, so they also run
// without a display.
QTEST_GUILESS_MAIN(KeychainStoreTest)
#include "tst_keychainstore.moc"
