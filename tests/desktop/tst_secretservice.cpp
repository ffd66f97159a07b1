#include "platform/secretservice.h"
#include "support/dbus/privatebus.h"

#include <QDBusConnection>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace velotta;

namespace {

SecretService::Presence presenceOn(const QString& address) {
    return QCoro::waitFor(SecretService::presence(address));
}

} // namespace

class TestSecretService : public QObject {
    Q_OBJECT
private slots:
    // A bus on which nothing owns or can start the Secret Service has none; one that has a keyring
    // running has one; no bus at all is said as such.
    void presence() {
        test::PrivateBus daemon;
        QVERIFY(!daemon.address().isEmpty());
        QCOMPARE(presenceOn(daemon.address()), SecretService::Presence::missing);

        auto keyring = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("keyring"));
        QVERIFY(keyring.registerService(QStringLiteral("org.freedesktop.secrets")));
        QCOMPARE(presenceOn(daemon.address()), SecretService::Presence::present);
        QDBusConnection::disconnectFromBus(QStringLiteral("keyring"));

        QTemporaryDir nowhere;
        QCOMPARE(presenceOn(QStringLiteral("unix:path=") + nowhere.filePath(QStringLiteral("no-bus"))),
                 SecretService::Presence::noBus);
    }
};

QTEST_GUILESS_MAIN(TestSecretService)
#include "tst_secretservice.moc"
