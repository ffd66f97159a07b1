// The real program's wake-up wiring: velotta-sync --headless against the stand-in, with a fake
// logind on a private bus that the program takes for the system bus (DBUS_SYSTEM_BUS_ADDRESS, the
// variable libdbus itself reads). A ride that became due while the program ran, with no folder
// event and long before the five-minute timer, is sent once logind announces the wake-up.

#include "appprocess.h"
#include "core/instant.h"
#include "platform/keychainstore.h"
#include "privatebus.h"
#include "support/ridefolder.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <signal.h>

using velotta::Instant;
using velotta::KeychainStore;
using velotta::SessionStore;
using velotta::test::AppProcess;
using velotta::test::PrivateBus;
using velotta::test::RideFolder;
using namespace std::chrono_literals;

namespace {

const QString anonKey = QStringLiteral("e2e-publishable-key");
const QString rider = QStringLiteral("rider@velotta.test");
const QString logindConnection = QStringLiteral("e2e-fake-logind");

// How long a ride file must stay unchanged before it is sent (ReadyFiles::settle).
constexpr double rideSettleSeconds = 60.0;

QDBusMessage prepareForSleep(bool start) {
    auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                             QStringLiteral("org.freedesktop.login1.Manager"),
                                             QStringLiteral("PrepareForSleep"));
    signal << start;
    return signal;
}

} // namespace

class WakeEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wakeUpSendsTheRideThatBecameDue();

private:
    QProcessEnvironment appEnvironment() const;
    std::unique_ptr<AppProcess> app(const QStringList& arguments) const;
    QByteArray http(const QByteArray& method, const QString& path, const QByteArray& form = {},
                    int* status = nullptr);
    bool signIn();
    // A round trip to each of the program's connections on the bus: once each has answered, the
    // bus has applied every match rule it asked for before.
    bool programListens();

    QTemporaryDir m_home;
    QTemporaryDir m_backendState;
    std::unique_ptr<PrivateBus> m_systemBus;
    std::unique_ptr<AppProcess> m_backend;
    QString m_origin;
    RideFolder m_rides;
    QNetworkAccessManager m_network;
};

void WakeEndToEnd::initTestCase() {
    if (qEnvironmentVariable("VELOTTA_TEST_SESSION") != u"1") {
        QSKIP("needs the private session of scripts/with-test-session (D-Bus and an unlocked keyring)");
    }
    QVERIFY(m_home.isValid());
    for (const char* folder : {".config", ".local/share", ".cache", ".local/state", "runtime"}) {
        QVERIFY(QDir(m_home.path()).mkpath(QString::fromLatin1(folder)));
    }
    QVERIFY(QFile::setPermissions(m_home.filePath(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    m_systemBus = std::make_unique<PrivateBus>();
    QVERIFY2(!m_systemBus->address().isEmpty(), "dbus-daemon could not be started");
    // logind owns its name before the program starts, as on a real system.
    QDBusConnection logind = QDBusConnection::connectToBus(m_systemBus->address(), logindConnection);
    QVERIFY(logind.isConnected());
    QVERIFY(logind.registerService(QStringLiteral("org.freedesktop.login1")));

    KeychainStore().save(std::nullopt);
    QCOMPARE(KeychainStore().lookup().state, SessionStore::Lookup::State::empty);

    m_backend = std::make_unique<AppProcess>(QStringLiteral(VELOTTA_DEVBACKEND_PROGRAM),
                                             QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                                         QStringLiteral("--anon-key"), anonKey,
                                                         QStringLiteral("--state"), m_backendState.path()},
                                             QProcessEnvironment::systemEnvironment());
    QVERIFY(m_backend->start());
    const auto listening =
        m_backend->waitForLine(QStringLiteral("^listening on (http://127\\.0\\.0\\.1:\\d+)$"));
    QVERIFY2(listening, qPrintable(m_backend->errors()));
    m_origin = listening->captured(1);
}

void WakeEndToEnd::cleanupTestCase() {
    if (m_backend) {
        QCOMPARE(m_backend->stop(SIGTERM), std::optional(0));
    }
    QDBusConnection::disconnectFromBus(logindConnection);
    KeychainStore().save(std::nullopt);
}

QProcessEnvironment WakeEndToEnd::appEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), m_home.filePath(QStringLiteral(".local/state")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("VELOTTA_BASE_URL"), m_origin);
    environment.insert(QStringLiteral("VELOTTA_ANON_KEY"), anonKey);
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_systemBus->address());
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

std::unique_ptr<AppProcess> WakeEndToEnd::app(const QStringList& arguments) const {
    auto process =
        std::make_unique<AppProcess>(QStringLiteral(VELOTTA_SYNC_PROGRAM), arguments, appEnvironment());
    if (!process->start()) {
        return nullptr;
    }
    return process;
}

QByteArray WakeEndToEnd::http(const QByteArray& method, const QString& path, const QByteArray& form,
                              int* status) {
    QNetworkRequest request(QUrl(m_origin + path));
    if (!form.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
    }
    QNetworkReply* reply = m_network.sendCustomRequest(request, method, form);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(10000)) {
        reply->abort();
    }
    if (status) {
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

bool WakeEndToEnd::signIn() {
    // Paired through the stand-in as a phone would; the session then waits in the keyring.
    auto first = app({QStringLiteral("--headless"), QStringLiteral("--sign-in"), QStringLiteral("--folder"),
                      m_rides.path()});
    if (!first) {
        return false;
    }
    const auto code = first->waitForLine(QStringLiteral("^Pairing code: (\\w+) "));
    if (!code) {
        qWarning("no pairing shown:\n%s\n%s", qPrintable(first->output()), qPrintable(first->errors()));
        return false;
    }
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("email"), rider);
    int status = 0;
    http("POST", QStringLiteral("/_dev/pairings/%1/approve").arg(code->captured(1)),
         form.toString(QUrl::FullyEncoded).toUtf8(), &status);
    if (status != 200 ||
        !first->waitForLine(QStringLiteral("^Pass finished: sent 0 skipped 0 failed 0 waiting 0$"))) {
        qWarning("not signed in:\n%s\n%s", qPrintable(first->output()), qPrintable(first->errors()));
        return false;
    }
    return first->stop(SIGTERM) == std::optional(0);
}

bool WakeEndToEnd::programListens() {
    QDBusConnection logind(logindConnection);
    const auto names = logind.interface()->registeredServiceNames();
    if (!names.isValid()) {
        return false;
    }
    int answered = 0;
    for (const QString& name : names.value()) {
        if (!name.startsWith(u':') || name == logind.baseService()) {
            continue;
        }
        const auto ping = QDBusMessage::createMethodCall(
            name, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
        if (logind.call(ping, QDBus::Block, 10000).type() != QDBusMessage::ReplyMessage) {
            return false;
        }
        ++answered;
    }
    return answered > 0;
}

void WakeEndToEnd::wakeUpSendsTheRideThatBecameDue() {
    QVERIFY(signIn());
    QCOMPARE(QJsonDocument::fromJson(http("GET", QStringLiteral("/_dev/rides"))).array().size(), 0);

    // Zwift finished this ride moments ago: the start-up pass finds it still settling, and it
    // becomes due while the program runs, with no folder event to start a pass for it.
    const Instant modified = Instant::now() + -(rideSettleSeconds - 20.0);
    m_rides.write(QStringLiteral("2024-07-01-06-30-00.fit"), 40000, modified);

    auto running = app({QStringLiteral("--headless")});
    QVERIFY(running);
    const auto startPass = running->waitForLine(QStringLiteral("^Pass finished: .*$"));
    QVERIFY2(startPass, qPrintable(running->output() + running->errors()));
    QVERIFY2(startPass->captured(0).startsWith(QStringLiteral("Pass finished: sent 0 ")),
             "the start-up pass came too late: the ride was already due");

    // The wall clock the program reads: wait until the ride is due by its rules.
    QTRY_VERIFY_WITH_TIMEOUT(Instant::now().unixSeconds() > modified.unixSeconds() + rideSettleSeconds + 1.0,
                             int(rideSettleSeconds * 1000));
    QVERIFY(programListens());

    QDBusConnection logind(logindConnection);
    QVERIFY(logind.send(prepareForSleep(true)));
    QVERIFY(logind.send(prepareForSleep(false)));

    // Well before the five-minute timer; the wake pass may first wait up to a minute for the network.
    const auto wakePass = running->waitForLine(QStringLiteral("^Pass finished: .*$"), 120s);
    QVERIFY2(wakePass, qPrintable(QStringLiteral("no pass after the wake-up:\n") + running->output()));
    QCOMPARE(wakePass->captured(0), QStringLiteral("Pass finished: sent 1 skipped 0 failed 0 waiting 0"));
    const QJsonArray received = QJsonDocument::fromJson(http("GET", QStringLiteral("/_dev/rides"))).array();
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.at(0)[QStringLiteral("size")].toInt(), 40000);

    QCOMPARE(running->stop(SIGTERM), std::optional(0));
}

QTEST_GUILESS_MAIN(WakeEndToEnd)
#include "tst_wake_e2e.moc"
