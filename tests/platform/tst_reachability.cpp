// Waiting for the network: the seam's waiting rules (driven through the fake the app's tests use),
// the reading of the kernel's route messages, and the real source on this machine. The real source
// against routes added and removed is tst_reachability_routes.
#include "platform/linux/routetable.h"
#include "platform/reachability.h"
#include "support/awaiting.h"
#include "support/fakereachability.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <optional>
#include <sys/socket.h>

using namespace velotta;
using namespace std::chrono_literals;

class ReachabilityTest : public QObject {
    Q_OBJECT

private slots:
    void waitOnline_data();
    void waitOnline();
    void waitEndsWhenTheSourceGoesAway();
    void cameOnlineOnlyWhenTheNetworkComesBack();
    void routeMessagesSayWhetherADefaultRouteIsLeft_data();
    void routeMessagesSayWhetherADefaultRouteIsLeft();
    void aDumpReadInPiecesGivesTheSame();
    void realSourceFollowsTheRoutingTable();
};

namespace {

// One netlink message: its header, then the body.
QByteArray message(quint16 type, const QByteArray& body) {
    nlmsghdr header{};
    // The length covers header and body but not the padding added below: a 4-byte body gives 16 +
    // 4 = 20. A reader has to round it up itself to find the next message.
    header.nlmsg_len = NLMSG_LENGTH(body.size());
    header.nlmsg_type = type;
    // Marks a part of a multi-part answer, the kind that goes on until NLMSG_DONE.
    header.nlmsg_flags = NLM_F_MULTI;
    QByteArray bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes += body;
    bytes.resize(NLMSG_ALIGN(bytes.size()), '\0');
    return bytes;
}

// A route as the kernel describes it; its table also as an attribute when given.
QByteArray route(quint8 family, quint8 prefix, quint8 type = RTN_UNICAST, quint8 table = RT_TABLE_MAIN,
                 std::optional<quint32> tableAttribute = std::nullopt) {
    rtmsg header{};
    header.rtm_family = family;
    // A prefix length of 0 matches every address, which is what makes a route a default route; 24
    // or 64 describes a network.
    header.rtm_dst_len = prefix;
    header.rtm_type = type;
    // This field has only 8 bits. A table number above 255 has to travel in the RTA_TABLE
    // attribute, which is why the tests can pass one beside RT_TABLE_COMPAT.
    header.rtm_table = table;
    header.rtm_protocol = RTPROT_BOOT;
    QByteArray body(reinterpret_cast<const char*>(&header), sizeof header);
    body.resize(NLMSG_ALIGN(body.size()), '\0');
    // Another attribute first (the output interface), so the table is found among several.
    rtattr oif{};
    // An attribute's length counts its own 4-byte header, so a quint32 payload gives 8. Both
    // attributes here are a multiple of 4 long and can follow each other without padding.
    oif.rta_len = RTA_LENGTH(sizeof(quint32));
    oif.rta_type = RTA_OIF;
    const quint32 index = 2;
    body += QByteArray(reinterpret_cast<const char*>(&oif), sizeof oif) +
            QByteArray(reinterpret_cast<const char*>(&index), sizeof index);
    if (tableAttribute) {
        rtattr attribute{};
        attribute.rta_len = RTA_LENGTH(sizeof(quint32));
        attribute.rta_type = RTA_TABLE;
        body += QByteArray(reinterpret_cast<const char*>(&attribute), sizeof attribute) +
                QByteArray(reinterpret_cast<const char*>(&*tableAttribute), sizeof(quint32));
    }
    return message(RTM_NEWROUTE, body);
}

QByteArray done() {
    return message(NLMSG_DONE, QByteArray(4, '\0'));
}

} // namespace

void ReachabilityTest::waitOnline_data() {
    QTest::addColumn<bool>("onlineAtStart");
    QTest::addColumn<int>("comesBackAfterMs"); // -1: never
    QTest::addColumn<int>("boundMs");
    QTest::addColumn<bool>("expected");

    // A bound of 0 shows that the state is looked at before the time: a source already online
    // answers true without waiting.
    QTest::newRow("online: at once, even with no time to wait") << true << -1 << 0 << true;
    QTest::newRow("offline, back before the bound") << false << 20 << 60000 << true;
    QTest::newRow("offline until the bound") << false << -1 << 50 << false;
    // The 2000 ms lie far beyond the 50 ms bound, so a slow machine still sees the bound pass
    // first.
    QTest::newRow("offline, back only after the bound") << false << 2000 << 50 << false;
}

void ReachabilityTest::waitOnline() {
    QFETCH(bool, onlineAtStart);
    QFETCH(int, comesBackAfterMs);
    QFETCH(int, boundMs);
    QFETCH(bool, expected);

    test::FakeReachability network(onlineAtStart);
    // The network is also the timer's context object. In the row with 2000 ms it is destroyed soon
    // after the 50 ms bound, and Qt then drops the pending call instead of running it on a dead
    // object.
    if (comesBackAfterMs >= 0)
        QTimer::singleShot(comesBackAfterMs, &network, [&network] { network.setOnline(true); });
    QCOMPARE(test::awaitTask(network.waitOnline(std::chrono::milliseconds(boundMs))), expected);
}

void ReachabilityTest::waitEndsWhenTheSourceGoesAway() {
    auto* network = new test::FakeReachability(false);
    // The timer can fire only once an event loop runs, so the delete comes after waitOnline() has
    // been called below. The wait must then end with false, long before its 60 s are over.
    QTimer::singleShot(0, network, [network] { delete network; });
    QCOMPARE(test::awaitTask(network->waitOnline(60s)), false);
}

void ReachabilityTest::cameOnlineOnlyWhenTheNetworkComesBack() {
    test::FakeReachability network(true);
    QSignalSpy back(&network, &Reachability::cameOnline);
    QSignalSpy changed(&network, &Reachability::onlineChanged);
    // Already online, so nothing may be reported. The count of 1 for onlineChanged after the next
    // step proves that this call did not emit that signal either.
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

// The three results are separate: a default route may be known before the dump is done, and broken
// input sets failed without setting done.
void ReachabilityTest::routeMessagesSayWhetherADefaultRouteIsLeft_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("defaultRoute");
    QTest::addColumn<bool>("done");
    QTest::addColumn<bool>("failed");

    const QByteArray network = route(AF_INET, 24);
    QTest::newRow("IPv4 default") << route(AF_INET, 0) + done() << true << true << false;
    QTest::newRow("IPv6 default") << route(AF_INET6, 0) + done() << true << true << false;
    QTest::newRow("networks only") << network + route(AF_INET6, 64) + done() << false << true << false;
    QTest::newRow("nothing at all") << done() << false << true << false;
    QTest::newRow("default among networks")
        << network + route(AF_INET, 0) + network + done() << true << true << false;
    QTest::newRow("default of the local table")
        << route(AF_INET, 0, RTN_UNICAST, RT_TABLE_LOCAL) + done() << false << true << false;
    // 1000 does not fit the 8-bit field, so only the attribute tells that this route belongs to
    // another table than the main one.
    QTest::newRow("default of table 1000 (attribute)")
        << route(AF_INET, 0, RTN_UNICAST, RT_TABLE_COMPAT, 1000) + done() << false << true << false;
    // The reverse case: the header field alone would rule the route out, and the attribute brings
    // it back into the main table.
    QTest::newRow("main table named by attribute")
        << route(AF_INET, 0, RTN_UNICAST, RT_TABLE_COMPAT, RT_TABLE_MAIN) + done() << true << true << false;
    QTest::newRow("unreachable default")
        << route(AF_INET, 0, RTN_UNREACHABLE) + done() << false << true << false;
    QTest::newRow("blackhole default")
        << route(AF_INET6, 0, RTN_BLACKHOLE) + done() << false << true << false;
    QTest::newRow("more to come") << route(AF_INET, 0) << true << false << false;
    QTest::newRow("nothing after the end is read") << done() + route(AF_INET, 0) << false << true << false;
    // 20 bytes are the size of nlmsgerr, a 4-byte code and a 16-byte header. The code here is 0,
    // and the message still has to count as a failure.
    QTest::newRow("the kernel's error")
        << message(NLMSG_ERROR, QByteArray(20, '\0')) << false << false << true;
    // A route without a table attribute is 16 + 12 + 8 = 36 bytes. Only 30 are left of the second
    // one while its header still announces 36; the whole route before it does not hide the
    // failure.
    QTest::newRow("cut inside a route") << network + route(AF_INET, 0).chopped(6) << false << false << true;
    QTest::newRow("cut inside a header") << network + done().left(7) << false << false << true;
    QByteArray beyond = route(AF_INET, 0);
    // Overwrites the first byte of the length, the lowest one on a little-endian machine: the
    // message then claims 36 + 40 = 76 bytes where 36 came.
    beyond[0] = char(beyond.size() + 40);
    QTest::newRow("longer than what came") << beyond << false << false << true;
    QTest::newRow("a route too short for its header")
        << message(RTM_NEWROUTE, QByteArray(4, '\0')) << false << false << true;
    QByteArray zero = done();
    // With its first byte cleared the length of 20 becomes 0 on a little-endian machine. A reader
    // that moved on by that length would stay on the same message forever, so it has to fail
    // instead.
    zero[0] = 0;
    QTest::newRow("a length of nothing") << zero << false << false << true;
}

void ReachabilityTest::routeMessagesSayWhetherADefaultRouteIsLeft() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, defaultRoute);
    QFETCH(bool, done);
    QFETCH(bool, failed);
    RouteTable table;
    table.read(bytes);
    QCOMPARE(table.defaultRoute, defaultRoute);
    QCOMPARE(table.done, done);
    QCOMPARE(table.failed, failed);
}

void ReachabilityTest::aDumpReadInPiecesGivesTheSame() {
    // A dump comes in several receives; what one found stays found. Read from an odd address too.
    const QByteArray first = route(AF_INET, 24) + route(AF_INET6, 0);
    // No default route in this piece: the one found in the first must survive the second read.
    const QByteArray second = route(AF_INET, 16) + done();
    RouteTable table;
    table.read(first);
    QVERIFY(!table.done && !table.failed && table.defaultRoute);
    // The extra byte in front moves each header off its 4-byte alignment, so read() cannot count
    // on aligned input. The array has to stay alive while the view below points into it.
    const QByteArray shifted = 'x' + second;
    table.read(QByteArrayView(shifted).sliced(1));
    QVERIFY(table.done && !table.failed && table.defaultRoute);
}

void ReachabilityTest::realSourceFollowsTheRoutingTable() {
    // This machine's own routes: whatever they say, the source reads them and reports them.
    NetworkReachability network;
    QVERIFY(network.isActive());
    QCOMPARE(network.backendName(), QStringLiteral("netlink"));
    // The answer is only logged, since a build machine may well have no default route. The checks
    // stop at the source being active and using netlink.
    qInfo() << "online by this machine's routing table:" << network.isOnline();
}

QTEST_GUILESS_MAIN(ReachabilityTest)
#include "tst_reachability.moc"
