// The real program's wake-up wiring: velotta-sync --headless against the stand-in, with a fake
// logind on a private bus that the program takes for the system bus (DBUS_SYSTEM_BUS_ADDRESS, the
// variable libdbus itself reads). A ride that became due while the program ran, with no folder
// event and long before the five-minute timer, is sent once logind announces the wake-up.

#include "core/instant.h"
#include "support/apprig/apprig.h"
#include "support/dbus/fakelogind.h"
#include "support/dbus/privatebus.h"
#include "support/ridefolder.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <signal.h>

using namespace velotta;
using namespace velotta::test;
using namespace std::chrono_literals;

namespace {

const QString logindConnection = QStringLiteral("e2e-fake-logind");

// How long a ride file must stay unchanged before it is sent (ReadyFiles::settle).
constexpr double rideSettleSeconds = 60.0;

} // namespace

class WakeEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wakeUpSendsTheRideThatBecameDue();

private:
    bool signIn();
    // A round trip to each of the program's connections on the bus: once each has answered, the
    // bus has applied every match rule it asked for before.
    bool programListens();

    std::unique_ptr<PrivateBus> m_systemBus;
    AppRig m_rig;
    RideFolder m_rides;
};

void WakeEndToEnd::initTestCase() {
    VELOTTA_START_APP_RIG(m_rig);
    m_systemBus = std::make_unique<PrivateBus>();
    QVERIFY2(!m_systemBus->address().isEmpty(), "dbus-daemon could not be started");
    // logind owns its name before the program starts, as on a real system.
    QDBusConnection logind = QDBusConnection::connectToBus(m_systemBus->address(), logindConnection);
    QVERIFY(logind.isConnected());
    QVERIFY(logind.registerService(QStringLiteral("org.freedesktop.login1")));

    // The program takes the private bus for the system bus.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_systemBus->address());
    m_rig.setBaseEnvironment(environment);
}

void WakeEndToEnd::cleanupTestCase() {
    QDBusConnection::disconnectFromBus(logindConnection);
    QCOMPARE(m_rig.stop(), std::optional(0));
}

bool WakeEndToEnd::signIn() {
    // Paired through the stand-in as a phone would; the session then waits in the keyring.
    QString pass;
    auto first = m_rig.signInByPairing({QStringLiteral("--headless"), QStringLiteral("--sign-in"),
                                        QStringLiteral("--folder"), m_rides.path()},
                                       &pass);
    if (!first || pass != QStringLiteral("Pass finished: sent 0 skipped 0 failed 0 waiting 0")) {
        qWarning("not signed in: %s", qPrintable(pass));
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
    QCOMPARE(m_rig.rides().size(), 0);

    // Zwift finished this ride moments ago: the start-up pass finds it still settling, and it
    // becomes due while the program runs, with no folder event to start a pass for it.
    const Instant modified = Instant::now() + -(rideSettleSeconds - 20.0);
    m_rides.write(QStringLiteral("2024-07-01-06-30-00.fit"), 40000, modified);

    auto running = m_rig.app({QStringLiteral("--headless")});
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
    QVERIFY(logind.send(logindPrepareForSleep(true)));
    QVERIFY(logind.send(logindPrepareForSleep(false)));

    // Well before the five-minute timer; the wake pass may first wait up to a minute for the network.
    const auto wakePass = running->waitForLine(QStringLiteral("^Pass finished: .*$"), 120s);
    QVERIFY2(wakePass, qPrintable(QStringLiteral("no pass after the wake-up:\n") + running->output()));
    QCOMPARE(wakePass->captured(0), QStringLiteral("Pass finished: sent 1 skipped 0 failed 0 waiting 0"));
    const QJsonArray received = m_rig.rides();
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.at(0)[QStringLiteral("size")].toInt(), 40000);

    QCOMPARE(running->stop(SIGTERM), std::optional(0));
}

QTEST_GUILESS_MAIN(WakeEndToEnd)
#include "tst_wake_e2e.moc"
