// Waiting for the network: the seam's waiting rules (driven through the fake the app's tests use)
// and the real reachability source on this machine.
#include "platform/reachability.h"
#include "support/awaiting.h"
#include "support/fakereachability.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace velotta;
using namespace std::chrono_literals;

class ReachabilityTest : public QObject {
    Q_OBJECT

private slots:
    void waitOnline_data();
    void waitOnline();
    void waitEndsWhenTheSourceGoesAway();
    void cameOnlineOnlyWhenTheNetworkComesBack();
    void realSourceLoadsOrAssumesOnline();
};

void ReachabilityTest::waitOnline_data() {
    QTest::addColumn<bool>("onlineAtStart");
    QTest::addColumn<int>("comesBackAfterMs"); // -1: never
    QTest::addColumn<int>("boundMs");
    QTest::addColumn<bool>("expected");

    QTest::newRow("online: at once, even with no time to wait") << true << -1 << 0 << true;
    QTest::newRow("offline, back before the bound") << false << 20 << 60000 << true;
    QTest::newRow("offline until the bound") << false << -1 << 50 << false;
    QTest::newRow("offline, back only after the bound") << false << 2000 << 50 << false;
}

void ReachabilityTest::waitOnline() {
    QFETCH(bool, onlineAtStart);
    QFETCH(int, comesBackAfterMs);
    QFETCH(int, boundMs);
    QFETCH(bool, expected);

    test::FakeReachability network(onlineAtStart);
    if (comesBackAfterMs >= 0)
        QTimer::singleShot(comesBackAfterMs, &network, [&network] { network.setOnline(true); });
    QCOMPARE(test::awaitTask(network.waitOnline(std::chrono::milliseconds(boundMs))), expected);
}

void ReachabilityTest::waitEndsWhenTheSourceGoesAway() {
    auto* network = new test::FakeReachability(false);
    QTimer::singleShot(0, network, [network] { delete network; });
    QCOMPARE(test::awaitTask(network->waitOnline(60s)), false);
}

void ReachabilityTest::cameOnlineOnlyWhenTheNetworkComesBack() {
    test::FakeReachability network(true);
    QSignalSpy back(&network, &Reachability::cameOnline);
    QSignalSpy changed(&network, &Reachability::onlineChanged);
    network.setOnline(true);
    QCOMPARE(back.count(), 0);
    network.setOnline(false);
    QCOMPARE(back.count(), 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), false);
    network.setOnline(true);
    QCOMPARE(back.count(), 1);
    QCOMPARE(changed.count(), 2);
    QVERIFY(network.isOnline());
}

void ReachabilityTest::realSourceLoadsOrAssumesOnline() {
    NetworkReachability network;
    qInfo() << "reachability backend:"
            << (network.isActive() ? network.backendName() : QStringLiteral("none"))
            << "online:" << network.isOnline();
    if (!network.isActive()) {
        QVERIFY(network.isOnline());
        QVERIFY(network.backendName().isEmpty());
        QCOMPARE(test::awaitTask(network.waitOnline(0ms)), true);
    } else {
        QVERIFY(!network.backendName().isEmpty());
    }
}

QTEST_GUILESS_MAIN(ReachabilityTest)
#include "tst_reachability.moc"
