// The wake trigger against a stand-in for logind on a private bus, and without any system bus.
#include "platform/wakemonitor.h"
#include "support/dbus/fakelogind.h"
#include "support/dbus/privatebus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velotta;

namespace {

// Lives outside the test because a Qt message handler is a plain function and cannot capture a
// local list.
QStringList warnings;
void collectMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings << text;
}

using test::logindPrepareForSleep;

} // namespace

class WakeMonitorTest : public QObject {
    Q_OBJECT

private slots:
    void noSystemBusIsSilent();
    void wakesOnPrepareForSleepFalse();
};

void WakeMonitorTest::noSystemBusIsSilent() {
    QTemporaryDir dir;
    // Nothing listens at this path, so connecting to the system bus fails. The variable has to be
    // set before the monitor is built.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(dir.filePath("no-bus")));
    qInstallMessageHandler(collectMessage);
    {
        WakeMonitor monitor;
        QVERIFY(!monitor.isActive());
    }
    // The handler covers the monitor's construction and destruction. The default one is put back
    // before the check, so that a failure is printed and not collected.
    qInstallMessageHandler(nullptr);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
}

void WakeMonitorTest::wakesOnPrepareForSleepFalse() {
    test::PrivateBus bus;
    if (bus.address().isEmpty())
        QSKIP("dbus-daemon is not available");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8());

    QDBusConnection logind = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake-logind"));
    QDBusConnection impostor = QDBusConnection::connectToBus(bus.address(), QStringLiteral("impostor"));
    // Destroyed in reverse order of declaration: the monitor goes first, then these connections
    // are closed, and the private bus stops last.
    auto disconnect = qScopeGuard([] {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
        QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
    });
    QVERIFY(logind.isConnected() && impostor.isConnected());
    // Only this connection owns logind's name. Both senders emit the same signal below, so the
    // owner of the name is what tells them apart.
    QVERIFY(logind.registerService(QStringLiteral("org.freedesktop.login1")));

    WakeMonitor monitor;
    QVERIFY(monitor.isActive());
    QSignalSpy woke(&monitor, &WakeMonitor::woke);

    // A round trip from each sender to the monitor's connection: once the monitor has answered,
    // it has read every earlier message of that sender, and handing out its posted events
    // delivers them.
    const QStringList senders{logind.baseService(), impostor.baseService()};
    QStringList monitors;
    // The bus lists well-known names and unique ones, which start with a colon. Without the two
    // senders, one unique name must remain, the monitor's; the check below stops the test if
    // another client is there.
    for (const QString& name : logind.interface()->registeredServiceNames().value())
        if (name.startsWith(u':') && !senders.contains(name))
            monitors << name;
    QCOMPARE(monitors.size(), 1);
    const auto flush = [&] {
        for (QDBusConnection* sender : {&logind, &impostor}) {
            // Ping belongs to the standard Peer interface, which the D-Bus library answers itself,
            // so the monitor needs no code for it.
            const auto ping = QDBusMessage::createMethodCall(monitors.first(), QStringLiteral("/"),
                                                             QStringLiteral("org.freedesktop.DBus.Peer"),
                                                             QStringLiteral("Ping"));
            if (sender->call(ping).type() != QDBusMessage::ReplyMessage)
                return false;
        }
        QCoreApplication::sendPostedEvents();
        return true;
    };

    // Going to sleep, and a wake-up claimed by someone who is not logind: neither counts.
    QVERIFY(logind.send(logindPrepareForSleep(true)));
    QVERIFY(impostor.send(logindPrepareForSleep(false)));
    QVERIFY(flush());
    // A count of zero means something only after the flush; without it the signals could still be
    // on their way.
    QCOMPARE(woke.count(), 0);

    QVERIFY(logind.send(logindPrepareForSleep(false)));
    QVERIFY(woke.wait(30'000));
    QVERIFY(logind.send(logindPrepareForSleep(true)));
    QVERIFY(logind.send(logindPrepareForSleep(false)));
    QVERIFY(flush());
    // One wake from before and one from the last pair: the sleep signal between them adds nothing.
    QCOMPARE(woke.count(), 2);
}

QTEST_GUILESS_MAIN(WakeMonitorTest)
#include "tst_wakemonitor.moc"
