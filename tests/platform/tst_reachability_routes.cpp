// The real reachability source in a network namespace of its own, whose routes the test changes
// with ip(8): no route at first, then default routes added and removed, IPv4 and IPv6, and an
// unreachable default left behind; the source follows each change as the kernel reports it.
#include "platform/reachability.h"
#include "support/awaiting.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <sched.h>

using namespace velotta;
using namespace std::chrono_literals;

namespace {

bool ip(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("ip"), arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        qWarning() << "ip" << arguments << tool.errorString() << tool.readAllStandardError();
        return false;
    }
    return true;
}

} // namespace

class ReachabilityRoutesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The whole test process moves to a namespace with nothing but a loopback device.
        if (::unshare(CLONE_NEWNET) != 0)
            QSKIP("cannot make a network namespace (needs root or CAP_SYS_ADMIN)");
        QVERIFY(
            ip({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}));
    }

    void followsTheDefaultRoutes() {
        NetworkReachability network;
        QVERIFY(network.isActive());
        QVERIFY(!network.isOnline()); // a loopback device is no way out
        QSignalSpy back(&network, &Reachability::cameOnline);

        const QStringList v4{QStringLiteral("route")};
        const QStringList v6{QStringLiteral("-6"), QStringLiteral("route")};
        const QStringList viaLoopback{QStringLiteral("default"), QStringLiteral("dev"), QStringLiteral("lo")};
        auto waiting = network.waitOnline(20s);
        QVERIFY(ip(v4 + QStringList{QStringLiteral("add")} + viaLoopback));
        QCOMPARE(test::awaitTask(std::move(waiting)), true);
        QCOMPARE(back.size(), 1);

        QVERIFY(ip(v4 + QStringList{QStringLiteral("del")} + viaLoopback));
        QTRY_VERIFY(!network.isOnline());
        QVERIFY(ip(v6 + QStringList{QStringLiteral("add")} + viaLoopback));
        QTRY_VERIFY(network.isOnline());
        QCOMPARE(back.size(), 2);
        QVERIFY(ip(v6 + QStringList{QStringLiteral("del")} + viaLoopback));
        QTRY_VERIFY(!network.isOnline());

        // An unreachable default stays behind when the real one goes: still no way out.
        QVERIFY(
            ip(v4 + QStringList{QStringLiteral("add"), QStringLiteral("unreachable"),
                                QStringLiteral("default"), QStringLiteral("metric"), QStringLiteral("10")}));
        QVERIFY(ip(v4 + QStringList{QStringLiteral("add")} + viaLoopback +
                   QStringList{QStringLiteral("metric"), QStringLiteral("20")}));
        QTRY_VERIFY(network.isOnline());
        QVERIFY(ip(v4 + QStringList{QStringLiteral("del")} + viaLoopback +
                   QStringList{QStringLiteral("metric"), QStringLiteral("20")}));
        QTRY_VERIFY(!network.isOnline());
        QCOMPARE(back.size(), 3);

        // A new source in this state starts offline, read at once.
        QVERIFY(!NetworkReachability().isOnline());
    }
};

QTEST_GUILESS_MAIN(ReachabilityRoutesTest)
#include "tst_reachability_routes.moc"
